// The language dialog: it moves texts and focus; the checks and the remembered choices are
// codegen/generation_choices.
#include "codegen/select_language_dialog.h"

#include <commctrl.h>

#include <memory>

#include "app/block_help.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "codegen/code_viewer.h"
#include "codegen/driver.h"
#include "codegen/generation_choices.h"
#include "codegen/language.h"
#include "app/custom_mdi_child.h"
#include "model/points.h"
#include "model/scheme_busy.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

namespace {

// Shows the generation dialog for one scheme and carries a request from the controls to a code
// window. The constructor fills the lists from the scheme and the remembered choices; WndProc
// routes commands and list notifications; Generate gathers the choices, has them checked, asks for
// the language's options, runs the generator and opens the viewer. Each stage can stop with the
// dialog still open. MainForm::GenerateCode owns the dialog and reads openedText from it after the
// modal loop.
constexpr int kDialogSize = 400;
constexpr int kLanguageListWidth = 200;
constexpr int kRowHeight = 21;
constexpr int kListHeight = 210;
constexpr int kListGap = 8;        // client width less the two lists' share, and each list's inset
constexpr int kColumnInset = 28;   // the list's one column is this much narrower than the list
constexpr int kPeriodWidth = 150;
constexpr int kButtonGap = 8;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kPointImage = 157;
constexpr int kShowImage = 156;
// WS_VISIBLE, WS_BORDER, WS_TABSTOP, LVS_NOCOLUMNHEADER, LVS_SHOWSELALWAYS, LVS_SINGLESEL, LVS_REPORT:
// the remembered points stay visible as selected while another control has the focus.
constexpr DWORD kListStyle = 0x1081410D;

}  // namespace

SelectCodeLanguageDialog::SelectCodeLanguageDialog(Scheme* shown) : scheme(shown) {
  Create(GetMainForm(), u"Генератор кода программ", QEL_POS_CENTERSCREEN, kDialogSize, kDialogSize, 0, false, false,
         true, true);
  // Keeps WndProc on the base handling while the controls are built: notifications caused by
  // filling the lists would otherwise reach code that uses startList and endList while they may
  // still be null.
  created = false;
  const codegen::GenerationChoices& remembered = codegen::RememberedGenerationChoices();
  CQelFlowCursor* flow = GetFlowCursor();
  flow->BeginCenteredRows();
  new CQelLabel(this, u"Язык программирования:", QEL_POS_AUTO, false, kMeasureFromText, kRowHeight, -1);
  languageList = new CQelComboBox(this, 0, false, QEL_POS_AUTO, kLanguageListWidth, kRowHeight);
  // The chosen index goes into the request as languageIndex, so the entries must keep the order of
  // kLanguageNames.
  for (const char16_t* name : codegen::kLanguageNames) languageList->AddItem(name, 0);
  languageList->Send(CB_SETCURSEL, static_cast<WPARAM>(remembered.languageIndex));

  ArrayOf<blk::Point*> points;
  // Without a scheme the array stays empty and both lists are shown with no points.
  if (scheme) scheme->CollectPoints(points);
  // For a client width of 384, half is 188, which gives lists 180 wide and columns 160 wide.
  const int half = (GetClientWidth() - kListGap) / 2;
  flow->NewLine();
  new CQelLabel(this, u"Точка начала контура:", QEL_POS_AUTO, false, half - kListGap, kRowHeight, -1);
  new CQelLabel(this, u"Точка конца контура:", QEL_POS_AUTO, false, half - kListGap, kRowHeight, -1);
  flow->NewLine();
  startList = AddPointList(half, points, remembered.startName, kShowStartPointCommand);
  endList = AddPointList(half, points, remembered.endName, kShowEndPointCommand);

  flow->NewLine();
  new CQelLabel(this, u"Шаг расчета (сек):", QEL_POS_AUTO, false, kMeasureFromText, kRowHeight, -1);
  periodEdit = new CQelSpinEdit(this, 0, false, codegen::limits::kLeastPeriod, codegen::limits::kLargestPeriod,
                                codegen::limits::kPeriodStepFactor, 0, kPeriodWidth);
  periodEdit->multiplicative = true;
  // Checked as typed: a period of 0 or below is refused, not limited to the field's least.
  periodEdit->notPositiveMessage = codegen::kPeriodNotPositive;
  periodEdit->SetValue(remembered.period);

  flow->NewLine();
  flow->Place(0, kButtonGap);
  flow->NewLine();
  // Carries a command and a modal result of 0, unlike the cancel button, so the dialog stays open
  // until Generate itself closes it.
  new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, kGenerateCommand, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr,
                 0);
  new CQelButton(this, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  new CQelButton(this, u"Помощь", 0, kGenerationHelpCommand, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  flow->CenterRows();
  // From here on WndProc uses the controls, so all of them must exist by this line.
  created = true;
}

CQelListView* SelectCodeLanguageDialog::AddPointList(int width, ArrayOf<blk::Point*>& points,
                                                     const std::u16string& selectedName, int showCommand) {
  // The points are shown in the order CollectPoints gave them, and the same array serves both
  // lists.
  CQelListView* list = CreateReportList(this, QEL_POS_AUTO, width - kListGap, kListHeight, kListStyle, kPointImage);
  list->InsertColumn(0, nullptr, width - kColumnInset);
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  auto* show = new CQelMenuItem2(menu, u"Показать точку на схеме", kShowImage, showCommand, 0, 0);
  // There is nothing to show until a point is selected; afterwards WndProc keeps this command in
  // step with the selection.
  show->enabled = false;
  list->contextMenu = menu;
  for (int64_t i = 0; i < points.count; ++i) {
    blk::Point* point = points.items[i];
    // The item carries the point's address, not its name, so SelectedPoint returns the very point
    // even when names repeat. The list does not own it: the point must live as long as the dialog
    // uses it. A nameless point gets an empty row.
    const int item = list->AddItem(point->name ? point->name : u"", 0, reinterpret_cast<LPARAM>(point));
    if (point->name && selectedName == point->name) {
      list->SelectItem(item);
      // Enabled by hand because selection notifications skip the dialog's own handling while
      // created is false.
      show->enabled = true;
    }
  }
  return list;
}

// Turns the selected row back into the pointer AddPointList stored in it; a negative index means
// no selection and gives null.
blk::Point* SelectCodeLanguageDialog::SelectedPoint(CQelListView* list) {
  const int selected = GetSelectedItem(list);
  return selected >= 0 ? reinterpret_cast<blk::Point*>(list->GetItemData(selected)) : nullptr;
}

void SelectCodeLanguageDialog::ShowSelectedPoint(CQelListView* list) {
  blk::Point* point = SelectedPoint(list);
  MainForm* main = GetMainForm();
  if (point && main) main->ShowBlock(point);
}

// The focus is set after the message box has closed, because the box takes it while open. A null
// focus leaves it where it is.
void SelectCodeLanguageDialog::Refuse(const char16_t* message, HWND focus) {
  GetUserDialogs().ShowMessage(hwnd, message, u"Ошибка", MB_ICONERROR);
  if (focus) SetFocus(focus);
}

void SelectCodeLanguageDialog::Generate() {
  // Takes over text still being typed, so that GetValue below returns what the user sees in the
  // field.
  if (!periodEdit->CommitTyped()) return;  // the field has said what it did with the text
  codegen::GenerationRequest request;
  request.languageIndex = static_cast<int32_t>(languageList->Send(CB_GETCURSEL));
  // Either point may be null here when nothing is selected; the request goes on to
  // AcceptGenerationRequest as it is.
  request.start = SelectedPoint(startList);
  request.end = SelectedPoint(endList);
  // The value the field took, not its text read again: a period typed in full is used in full.
  request.period = periodEdit->GetValue();
  codegen::ChoiceRefusal refusal;
  // Yields the generator object, or null with the message and the control to return to filled into
  // refusal.
  std::unique_ptr<codegen::Language> language = codegen::AcceptGenerationRequest(request, refusal);
  if (!language) {
    HWND focus = nullptr;
    switch (refusal.focus) {
      case codegen::ChoiceControl::LanguageList: focus = languageList->hwnd; break;
      case codegen::ChoiceControl::StartList: focus = startList->hwnd; break;
      case codegen::ChoiceControl::EndList: focus = endList->hwnd; break;
      case codegen::ChoiceControl::PeriodField: focus = periodEdit->hwnd; break;
      default: break;
    }
    Refuse(refusal.message, focus);
    return;
  }
  // Asked before any code is generated; a false answer returns to the open dialog with the choices
  // untouched.
  if (!language->ShowOptions()) return;
  std::unique_ptr<CMemoryStream> program(codegen::GenerateContourCode(request.start, request.end, language.get()));
  // Appends one zero byte, since the viewer is given the data as a C string and the stream holds
  // only the program's characters.
  if (!program || !program->WriteAll("", 1)) return;  // the driver has shown why
  auto* window = new CodeViewerForm(reinterpret_cast<const char*>(program->GetData()), language->GetFileExtension());
  // Kept for MainForm::GenerateCode, which moves the focus there once the modal loop is over.
  openedText = window->text->hwnd;
  // Posted rather than sent, so the close is handled only after Generate and the command handler
  // calling it have returned.
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

LRESULT SelectCodeLanguageDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelForm::WndProc(message, wParam, lParam);
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  switch (message) {
    case QM_NOTIFY:
      // The list is asked for its present selection instead of reading the change itself, as the
      // notification also arrives when a row loses its selection. Each list enables its own
      // command in its own menu.
      if (header && header->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
        for (CQelListView* list : {startList, endList})
          if (header->hwndFrom == list->hwnd)
            list->contextMenu->EnableCommand(list == startList ? kShowStartPointCommand : kShowEndPointCommand,
                                             GetSelectedItem(list) >= 0);
        return 0;
      }
      break;
    case WM_NOTIFY:
      // A double click does the same as the menu command; with no row selected ShowSelectedPoint
      // does nothing.
      if (header && header->code == static_cast<UINT>(NM_DBLCLK)) {
        if (header->hwndFrom == startList->hwnd) ShowSelectedPoint(startList);
        if (header->hwndFrom == endList->hwnd) ShowSelectedPoint(endList);
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kGenerateCommand:
          Generate();
          return 0;
        case kGenerationHelpCommand:
          OpenHelpPage(hwnd, u"codegenerator");
          return 0;
        case kShowStartPointCommand:
          ShowSelectedPoint(startList);
          return 0;
        case kShowEndPointCommand:
          ShowSelectedPoint(endList);
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

void MainForm::GenerateCode(CustomMDIChild* child) {
  // A missing scheme or one that is busy gets no dialog at all.
  if (!child || !child->scheme || child->IsBusy() || IsSchemeBusy(child->scheme)) return;
  auto* dialog = new SelectCodeLanguageDialog(child->scheme);
  dialog->ShowModal();
  // Copied out before the dialog is deleted. It stays null when no code window was opened, and
  // IsWindow below then rejects it.
  const HWND text = dialog->openedText;
  delete dialog;
  // The end of the modal loop gives the focus back to the window active before it.
  if (IsWindow(text)) SetFocus(text);
}
