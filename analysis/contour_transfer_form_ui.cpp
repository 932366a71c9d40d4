// The transfer-function window: point lists, "Вывести", the drawn formula and its copies.
#include "analysis/contour_transfer_form.h"

#include <algorithm>

#include "analysis/circuit_clipboard.h"
#include "analysis/contour_transfer.h"
#include "analysis/plot_clipboard.h"
#include "app/commands.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/stream.h"
#include "model/transfer_function_text.h"
#include "ui/buttons.h"
#include "ui/framework.h"
#include "ui/group_boxes.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"

namespace {

// Lets the user pick two points, computes W(s) between them and draws it as polynomials or
// factors. Calculate reads the names from the lists, gets W(s) from
// CalculateContourTransferFunction and stores it; the factored form is derived from it only when
// that form is chosen. hasResult and factoredReady govern painting, copying and the copy commands,
// so a change to either or to the chosen form is followed by UpdateCopyCommands and a repaint.
// Paint also records the formula's size, which CopyAsPicture uses for its picture.
constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kMargin = 4;
constexpr int kPaintHeight = 100;
constexpr int kLabelY = 108;
constexpr int kListY = 126;
constexpr int kListWidth = 180;
constexpr int kListHeightReserve = 122;
constexpr int kSecondListX = 188;
constexpr int kChoiceX = 372;
constexpr int kChoiceY = 122;
constexpr int kChoiceWidthReserve = 364;
constexpr int kChoiceHeight = 70;
constexpr int kCalculateWidth = 120;
constexpr int kCalculateHeight = 35;
constexpr int kCalculateY = 200;
constexpr int kLabelHeight = 18;
constexpr int kColumnInset = 25;
constexpr int kPointImage = 157;
constexpr int kShowPointImage = 156;
constexpr int kRefreshImage = 155;
constexpr int kCopyTextImage = 103;
constexpr int kCopyPictureImage = 151;
constexpr int kFormulaRoom = 20;  // a formula larger than the box keeps 10 pixels to its edges
constexpr int kFactoredChoice = 1;
// WS_VISIBLE, WS_BORDER, WS_TABSTOP, LVS_NOCOLUMNHEADER, LVS_SHOWSELALWAYS, LVS_SINGLESEL, LVS_REPORT
constexpr DWORD kListStyle = 0x1081400D;

// Each list gets its own show command, so WndProc knows which list is meant, while both share one
// refresh command.
CQelListView* MakeList(CQelContainer* parent, int x, int height, int showCommand) {
  CQelListView* list = CreateReportList(parent, MakePosition(x, kListY), kListWidth, height, kListStyle, kPointImage);
  list->InsertColumn(0, nullptr, kListWidth - kColumnInset);
  CQelMenuItem2* menu = AddListMenu(list, u"Показать точку на схеме", kShowPointImage, showCommand);
  new CQelMenuItem2(menu, u"Обновить\tF5", kRefreshImage, kWsRefreshCommand, VK_F5, 0);
  return list;
}

// An empty text alone does not prove that nothing is selected, so Calculate asks the list itself
// as well.
std::u16string SelectedName(CQelListView* list) {
  const int selected = GetSelectedItem(list);
  return selected >= 0 ? GetItemSubText(list, selected, 0) : std::u16string();
}

}  // namespace

WSForm::WSForm(Scheme* root) {
  created = false;
  scheme = root;
  Create(u"Передаточная функция", kWidth, kHeight);
  // Notifications from the controls built below must still bypass the handlers, which use pointers
  // that are not set yet.
  created = false;
  if (g_mainForm && g_mainForm->helpTopic) SetHelpTopic(g_mainForm->helpTopic);
  padding = {kMargin, kMargin, kMargin, kMargin};
  paintBox = new CQelPaintBox(this, 0, QEL_POS_TOP, kWidth, kPaintHeight);
  paintMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(paintMenu, u"Копировать как текст\tCtrl+C", kCopyTextImage, CMD_COPY, 'C', kShortcutCtrl);
  new CQelMenuItem2(paintMenu, u"Копировать как картинку", kCopyPictureImage, kWsCopyPictureCommand, 0, 0);
  paintBox->contextMenu = paintMenu;
  // The paint box's context menu also serves as the window's shortcut menu, so its Ctrl+C is
  // declared once.
  shortcutMenu = paintMenu;
  const int listHeight = GetClientHeight() - kListHeightReserve;
  new CQelLabel(this, u"От точки:", MakePosition(kMargin, kLabelY), false, kListWidth, kLabelHeight, -1);
  fromList = MakeList(this, kMargin, listHeight, kWsShowFromPointCommand);
  new CQelLabel(this, u"До точки:", MakePosition(kSecondListX, kLabelY), false, kListWidth, kLabelHeight, -1);
  toList = MakeList(this, kSecondListX, listHeight, kWsShowToPointCommand);
  formChoice = new CQelRadioGroupBox(this, kWsFormChoiceId, u"Форма представления", MakePosition(kChoiceX, kChoiceY),
                                     GetClientWidth() - kChoiceWidthReserve, kChoiceHeight);
  formChoice->AddItem(u"Степенные полиномы");
  formChoice->AddItem(u"Разложение на множетели");
  // BM_SETCHECK sends no click notification, so this choice does not run the handler of the form
  // choice.
  formChoice->items[0]->Send(BM_SETCHECK, BST_CHECKED);
  calculateButton = new CQelButton(this, u"Вывести", BS_DEFPUSHBUTTON, kWsCalculateCommand,
                                   MakePosition(GetClientWidth() - kCalculateWidth, kCalculateY), kCalculateWidth,
                                   kCalculateHeight, nullptr, 0);
  // Comes after the lists, their menus and the button, since it uses all of them.
  FillPointLists();
  if (MainForm* main = GetMainForm()) {
    // Preselects the contour last used in the program. A name that this scheme does not have
    // leaves its list without a selection.
    for (auto [list, name] : {std::pair{fromList, &main->lastFromPoint}, std::pair{toList, &main->lastToPoint}}) {
      const int count = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
      for (int i = 0; i < count && !name->empty(); ++i) {
        if (GetItemSubText(list, i, 0) != *name) continue;
        list->SelectItem(i);
        break;
      }
    }
  }
  UpdateCopyCommands();
  created = true;
  // While `created` was false, the preselection above did not reach the handler that normally sets
  // this button, so its state is worked out here.
  calculateButton->Enable(GetSelectedItem(fromList) >= 0 && GetSelectedItem(toList) >= 0);
}

void WSForm::FillPointLists() {
  ArrayOf<blk::Point*> points;
  if (scheme) scheme->CollectPoints(points);
  for (CQelListView* list : {fromList, toList}) {
    // Drawing is off while the rows are replaced, so the list does not repaint for each one.
    // Turning it on again paints nothing by itself, hence the invalidation after it.
    list->Send(WM_SETREDRAW, FALSE);
    list->Send(LVM_DELETEALLITEMS);
    // The item data stays 0: the rows hold names only, and each use looks the point up again, so a
    // point removed from the scheme is never reached through an old address.
    for (int64_t i = 0; i < points.count; ++i) list->AddItem(points.items[i]->name, 0, 0);
    list->Send(WM_SETREDRAW, TRUE);
    ::InvalidateRect(list->hwnd, nullptr, TRUE);
  }
  fromList->contextMenu->EnableCommand(kWsShowFromPointCommand, false);
  toList->contextMenu->EnableCommand(kWsShowToPointCommand, false);
  // The refill dropped both selections, so there is no contour to compute.
  calculateButton->Enable(false);
}

bool WSForm::Factored() { return formChoice->GetItemIndex() == kFactoredChoice; }

void WSForm::UpdateCopyCommands() {
  // With factors chosen, a result alone is not enough: the factored form has to be ready too.
  const bool textReady = Factored() ? factoredReady && hasResult : hasResult;
  paintMenu->EnableCommand(CMD_COPY, textReady);
  paintMenu->EnableCommand(kWsCopyPictureCommand, textReady);
  // The main form's copy command is kept in step with the window's own menu.
  if (MainForm* main = GetMainForm()) main->EnableCommand(CMD_COPY, textReady);
}

void WSForm::Calculate() {
  if (IsSchemeBusy(scheme)) return;  // a run owns the blocks the computation checks
  // The names are copied out of the lists, so they can be remembered below whatever happens to the
  // rows.
  const std::u16string from = SelectedName(fromList);
  const std::u16string to = SelectedName(toList);
  TransferFunction w(0.0);
  // The old result is gone whatever this one gives.
  hasResult = false;
  factoredReady = false;
  UpdateCopyCommands();
  // A null name stands for "nothing selected" and brings up the request to choose a point; a name
  // that is passed but not found gives a different message.
  const ContourAnswer answer = CalculateContourTransferFunction(
      scheme, GetSelectedItem(fromList) >= 0 ? from.c_str() : nullptr,
      GetSelectedItem(toList) >= 0 ? to.c_str() : nullptr, w);
  if (answer == ContourAnswer::kFocusFromList) ::SetFocus(fromList->hwnd);
  if (answer == ContourAnswer::kFocusToList) ::SetFocus(toList->hwnd);
  if (answer != ContourAnswer::kAccepted) {
    // Wipes the old formula, whose result was already dropped above.
    paintBox->Repaint(false);
    return;
  }
  if (MainForm* main = GetMainForm()) {
    // Remembered only after success; a new window of this kind preselects these names.
    main->lastFromPoint = from;
    main->lastToPoint = to;
  }
  transferFunction = w;
  hasResult = true;
  // With polynomials chosen the factoring is put off until the user switches the form.
  if (Factored()) PrepareFactoredForm();
  UpdateCopyCommands();
  paintBox->Repaint(false);
}

// Overwrites the factors with those of the current transferFunction, so it may be called only
// while there is a result.
void WSForm::PrepareFactoredForm() {
  ::PrepareFactoredForm(transferFunction, factored);
  factoredReady = true;
}

bool WSForm::WriteCopyText(CStream* stream) {
  if (!hasResult) return false;
  // False tells the caller that there is no text to copy, as well as that a write failed.
  if (Factored()) return factoredReady && WriteFactoredCopyText(stream, factored);
  return WriteTransferFunctionCopyText(stream, transferFunction);
}

void WSForm::Copy() {
  if (!hasResult || (Factored() && !factoredReady)) return;
  CopyUnicodeText(hwnd, [this](CStream& stream) { return WriteCopyText(&stream); });
}

void WSForm::Paint(HDC dc, int w, int h) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The frame and the white ground are drawn before the result is tested, so a window without one
  // shows an empty box instead of stale pixels.
  Rectangle(dc, 0, 0, w, h);
  // The former objects go back into the DC; the stock brush and pen need no deleting.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  if (!hasResult) return;
  const bool factoredForm = Factored();
  if (factoredForm && !factoredReady) return;
  // The first pass only measures; the position depends on the size, so the drawing needs a second
  // pass.
  const SIZE size = factoredForm ? DrawFactoredTransferFunction(dc, factored, 0, 0, TF_MEASURE_ONLY)
                                 : DrawTransferFunction(dc, transferFunction, 0, 0, TF_MEASURE_ONLY);
  formulaWidth = size.cx;
  formulaHeight = size.cy;
  // Centres the formula, or starts it 10 pixels from the edge when it is too wide. In a box of
  // 600, a width of 200 gives x = 200, and a width of 700 gives (720 - 700) / 2 = 10.
  const int x = (std::max(w, formulaWidth + kFormulaRoom) - formulaWidth) / 2;
  const int y = (std::max(h, formulaHeight + kFormulaRoom) - formulaHeight) / 2;
  if (factoredForm) DrawFactoredTransferFunction(dc, factored, x, y, 0);
  else DrawTransferFunction(dc, transferFunction, x, y, 0);
}

void WSForm::CopyAsPicture() {
  if (!hasResult || (Factored() && !factoredReady)) return;
  const bool factoredForm = Factored();
  // The size comes from the last Paint, and the formula is drawn from 0,0 so that the picture has
  // no margin.
  CopyPictureAsMetafile(hwnd, formulaWidth, formulaHeight, u"Передаточная функция", [&](HDC dc, int, int) {
    if (factoredForm) DrawFactoredTransferFunction(dc, factored, 0, 0, 0);
    else DrawTransferFunction(dc, transferFunction, 0, 0, 0);
  });
}

void WSForm::ShowSelectedPoint(CQelListView* list) {
  const int selected = GetSelectedItem(list);
  if (selected < 0 || !scheme) return;
  // Null when the point has been removed or renamed since the list was filled; then nothing is
  // shown.
  blk::Point* point = scheme->FindPoint(GetItemSubText(list, selected, 0).c_str(), nullptr);
  if (MainForm* main = GetMainForm(); main && point) main->ShowBlock(point);
}

LRESULT WSForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CustomMDIChild::WndProc(message, wParam, lParam);
  switch (message) {
    case QM_PAINT:
      // lParam names the child that asks to be painted; requests of other children go to the base
      // class.
      if (paintBox && reinterpret_cast<HWND>(lParam) == paintBox->hwnd) {
        RECT r;
        ::GetClientRect(paintBox->hwnd, &r);
        Paint(paintBox->GetDC(), r.right, r.bottom);
        // Pairs with the GetDC in the call above and must follow every paint.
        paintBox->ReleaseDC();
        return 1;
      }
      break;
    case QM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!header || header->code != static_cast<UINT>(LVN_ITEMCHANGED)) break;
      if (header->hwndFrom == fromList->hwnd)
        fromList->contextMenu->EnableCommand(kWsShowFromPointCommand, GetSelectedItem(fromList) >= 0);
      else if (header->hwndFrom == toList->hwnd)
        toList->contextMenu->EnableCommand(kWsShowToPointCommand, GetSelectedItem(toList) >= 0);
      else
        break;
      // A change in either list can complete or break the pair, so both are asked each time.
      calculateButton->Enable(GetSelectedItem(fromList) >= 0 && GetSelectedItem(toList) >= 0);
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kWsCalculateCommand:
          Calculate();
          return 0;
        case kWsFormChoiceId:
          // The factors are computed on the first switch after a result and kept, so later
          // switches only redraw. Without a result this still runs on the stored function, but
          // hasResult keeps the outcome from being drawn or copied.
          if (Factored() && !factoredReady) PrepareFactoredForm();
          UpdateCopyCommands();
          paintBox->Repaint(false);
          return 0;
        case CMD_COPY:
          Copy();
          return 0;
        case kWsCopyPictureCommand:
          CopyAsPicture();
          return 0;
        case kWsShowFromPointCommand:
          ShowSelectedPoint(fromList);
          return 0;
        case kWsShowToPointCommand:
          ShowSelectedPoint(toList);
          return 0;
        case kWsRefreshCommand:
          // Refreshing reads the points again and clears both choices, while the formula already
          // drawn stays.
          FillPointLists();
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return CustomMDIChild::WndProc(message, wParam, lParam);
}
