// The transient-process setup dialog: the grid of curves, the step and the period.
#include "analysis/ht_setup_dialog.h"

#include "analysis/transient_run.h"
#include "app/main_form.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/font.h"
#include "ui/grid.h"
#include "ui/image.h"
#include "ui/labels.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

namespace {

// Lets the user pick which curves of a transient run are shown, in what colour and on which scale,
// and set the step and, for a positive period, the period as well. The constructor lays the
// controls out from top to bottom; after that WndProc hands the grid's notifications to
// OnGridNotify, which paints, reads and changes cells. Cell contents are read from the HtPlot
// objects on request, and edits go straight back into them. Row 0 holds the headings, so the grid
// has one row more than there are curves.
constexpr int kDialogWidth = 450;
constexpr int kDialogHeight = 500;
constexpr int kGridSideMargin = 16;
constexpr int kGridHeightReserve = 100;
constexpr int kColourColumnWidth = 80;
constexpr int kScaleColumnWidth = 120;
constexpr int kStepTextHeight = 21;
constexpr int kSpinWidth = 120;
constexpr double kLeastStep = 1e-12;
constexpr double kLargestPeriod = 1e10;
constexpr double kLeastPeriodSteps = 5.0;
constexpr double kStepArrowFactor = 2.0;
constexpr double kPeriodArrowFactor = 1.5;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kCellInset = 2;
constexpr int kNameGap = 6;
constexpr int kShowOnSchemeImage = 156;
constexpr int kUncheckedImage = 142;
constexpr int kCheckedImage = 143;
constexpr int kLabelRowHeight = 22;
constexpr int kNoEditor = 99;  // an editor kind the grid does not know: it opens nothing

constexpr char16_t kHint[] = u"Отметьте интересующие точки и задайте параметры графиков сигналов в них";
// The index is the value kept in scaleMode: 0 absolute, 1 percent. The constructor's pick list has
// to repeat these texts exactly, since kGridSetText finds the mode by comparing strings.
const char16_t* const kScaleNames[] = {u"Абсолютный", u"В процентах"};
const char16_t* const kHeaders[] = {u"Точка", u"Цвет", u"Масштаб"};

// A mode other than 1 reads as absolute, so a stray value such as 7 can't index past the two
// names.
const char16_t* ScaleName(int mode) { return kScaleNames[mode == 1 ? 1 : 0]; }

}  // namespace

HtSetupDialog::HtSetupDialog(Scheme* scheme, ArrayOf<HtPlot*>& list, double step, double largestStep, double period)
    : root(scheme), curves(list) {
  created = false;
  Create(nullptr, u"Настройка параметров переходного процесса", QEL_POS_CENTERSCREEN, kDialogWidth, kDialogHeight, 0,
         false, false, true, true);
  // Cleared a second time after Create, so WndProc keeps handing messages to the base class until
  // the grid and the fields exist.
  created = false;
  uncheckedImage = CreateImageFromResource(kUncheckedImage);
  checkedImage = CreateImageFromResource(kCheckedImage);
  // Has to precede the label and the grid, because the grid's width is taken from the client width
  // at that moment.
  WidenToHint();
  auto* label = new CQelLabel(this, kHint, QEL_POS_AUTO, false, kMeasureFromText, kMeasureFromText, -1);
  int labelHeight = label->GetClientHeight();
  GetFlowCursor()->NewLine();
  grid = new CQelGrid(this, true, QEL_POS_AUTO, GetClientWidth() - kGridSideMargin,
                      GetClientHeight() - labelHeight - kGridHeightReserve);
  grid->SetSize(3, static_cast<int>(curves.count) + 1);
  grid->SetColumnWidth(1, kColourColumnWidth);
  grid->SetColumnWidth(2, kScaleColumnWidth);
  grid->fitColumn = 0;
  grid->editorKind = {kEditorToggle, kEditorText, kEditorList};
  grid->SetColumnPickList(2, u"Абсолютный\nВ процентах");
  grid->readOnly = false;
  grid->rangeSelection = false;
  grid->UpdateScrollBars();
  grid->contextMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(grid->contextMenu, u"Показать на схеме", kShowOnSchemeImage, kShowOnSchemeCommand, 0, 0);
  GetFlowCursor()->NewLine();
  new CQelLabel(this, u"Шаг расчета:", QEL_POS_AUTO, false, kMeasureFromText, kLabelRowHeight, -1);
  // A period of 0 or less selects the short form: the step goes into a plain text field and
  // neither spin field is created, so code that reads stepEdit or periodEdit has to tell the two
  // forms apart.
  if (period <= 0) {
    char16_t text[kNumberBufferSize];
    // As wide as the step's field of a first run: a step written with its exponent shows whole.
    stepText = new CQelEdit(this, 0, QEL_POS_AUTO, kSpinWidth, kStepTextHeight, true, 0);
    stepText->SetBackColor(backColor);
    SetWindowTextW(stepText->hwnd, AsWide(FormatDouble(step, text, 0)));
  } else {
    stepEdit = new CQelSpinEdit(this, 0, false, kLeastStep, largestStep, kStepArrowFactor, 0, kSpinWidth);
    stepEdit->multiplicative = true;
    stepEdit->notPositiveMessage = kCalcStepNotPositive;
    stepEdit->SetValue(step);
    new CQelLabel(this, u"Период:", QEL_POS_AUTO, false, kMeasureFromText, kLabelRowHeight, -1);
    // The lower bound comes from the step handed to the dialog: a step of 0.01 gives a least
    // period of 0.05.
    periodEdit = new CQelSpinEdit(this, 0, false, kLeastPeriodSteps * step, kLargestPeriod, kPeriodArrowFactor, 0,
                                  kSpinWidth);
    periodEdit->multiplicative = true;
    periodEdit->notPositiveMessage = kCalcPeriodNotPositive;
    periodEdit->SetValue(period);
  }
  GetFlowCursor()->NewLine();
  GetFlowCursor()->BeginCenteredRows();
  new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalOk);
  new CQelButton(this, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  GetFlowCursor()->CenterRows();
  created = true;
}

// A font wider than the dialog was laid out for would cut the hint line: the dialog then grows
// to it, staying centred where it stands.
void HtSetupDialog::WidenToHint() {
  // A hint of 480 pixels in a client area of 434 gives 480 + 16 - 434 = 62: the window widens by
  // 62 and its left edge moves 31 to the left, which keeps the centre in place.
  const int shortBy = MeasureText(font, kHint, 0).cx + kGridSideMargin - GetClientWidth();
  if (shortBy <= 0) return;
  RECT frame;
  ::GetWindowRect(hwnd, &frame);
  SetWindowPos(hwnd, nullptr, frame.left - shortBy / 2, frame.top, frame.right - frame.left + shortBy,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

HtSetupDialog::~HtSetupDialog() {
  // Clearing the flag first sends messages that arrive during teardown to the base class, away
  // from the handlers that use the curves and images.
  created = false;
  delete uncheckedImage;
  delete checkedImage;
}

bool HtSetupDialog::DrawCell(const GridNotifyRecord& record) {
  RECT r = *record.rect;
  InflateRect(&r, -kCellInset, -kCellInset);
  HDC dc = record.dc;
  const UINT textFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  SetBkMode(dc, TRANSPARENT);
  if (record.row == 0) {
    if (record.column >= 0 && record.column < 3) DrawTextW(dc, AsWide(kHeaders[record.column]), -1, &r, textFormat);
    return true;
  }
  HtPlot* curve = RowCurve(record.row);
  if (!curve) return true;
  switch (record.column) {
    case 0: {
      int imageWidth = 0;
      CImage* image = curve->shown ? checkedImage : uncheckedImage;
      if (image && image->GetWidth() > 0) {
        imageWidth = image->GetWidth();
        image->Draw(dc, r.left, (r.top + r.bottom - image->GetHeight()) / 2);
      } else {  // a check box of the system when the picture is missing
        int side = r.bottom - r.top;
        RECT box = {r.left, r.top, r.left + side, r.bottom};
        DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (curve->shown ? DFCS_CHECKED : 0));
        imageWidth = side;
      }
      RECT text = r;
      text.left += imageWidth + kNameGap;
      DrawTextW(dc, AsWide(curve->name ? curve->name : u""), -1, &text, textFormat);
      break;
    }
    case 1: {
      // The brush is made for this one cell and freed again; otherwise repeated painting would use
      // up GDI handles.
      HBRUSH brush = CreateSolidBrush(curve->colour);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      break;
    }
    case 2:
      DrawTextW(dc, AsWide(ScaleName(curve->scaleMode)), -1, &r, textFormat);
      break;
    default:
      break;
  }
  return true;
}

LRESULT HtSetupDialog::OnGridNotify(int code, const GridNotifyRecord& record) {
  HtPlot* curve = RowCurve(record.row);
  switch (code) {
    case kGridDrawCell:
      return DrawCell(record) ? 1 : 0;
    case kGridEditorKind:
      // The colour opens its dialog when an edit starts (never for painting or copying).
      if (record.column != 1 || !curve) return 0;
      if (COLORREF chosen = grid->PickColor(curve->colour); chosen != kTransparentColor) {
        curve->colour = chosen;
        grid->InvalidateCell(record.column, record.row);
      }
      return kNoEditor;
    case kGridGetText:
      if (!curve) return 0;
      // The toggle column has no text of its own: a non-null pointer means checked and null means
      // unchecked, and kGridSetText reads the answer back by the same rule.
      if (record.column == 0) return reinterpret_cast<LRESULT>(curve->shown ? kToggleOnText : nullptr);
      if (record.column == 2) return reinterpret_cast<LRESULT>(ScaleName(curve->scaleMode));
      return 0;
    case kGridSetText:
      if (!curve) return 1;
      if (record.column == 0) {
        curve->shown = record.text != nullptr;
      } else if (record.column == 2 && record.text) {
        for (int mode = 0; mode < 2; ++mode)
          if (StringsEqual(record.text, kScaleNames[mode])) curve->scaleMode = mode;
      }
      grid->InvalidateCell(record.column, record.row);
      return 1;
    default:
      return 0;
  }
}

void HtSetupDialog::ShowOnScheme() {
  HtPlot* curve = RowCurve(grid->currentCell.row);
  if (!curve) {
    GetUserDialogs().ShowMessage(hwnd, u"Выберите точку!", u"Ошибка", MB_ICONERROR);
    return;
  }
  // The points are collected anew from root for this call and the curve's own is looked up among
  // them; a curve without a match ends in the message below.
  ArrayOf<blk::Point*> tree;
  root->CollectPoints(tree);
  blk::Point* point = CurvePoint(tree, *curve);
  if (!point) {
    GetUserDialogs().ShowMessage(hwnd, u"Точка не найдена!", u"Ошибка", MB_ICONERROR);
    return;
  }
  if (MainForm* main = GetMainForm()) main->ShowBlock(point);
}

LRESULT HtSetupDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages can arrive while the constructor is still creating children, before grid is assigned;
  // the flag keeps them from the handlers below.
  if (!created) return CQelForm::WndProc(message, wParam, lParam);
  switch (message) {
    case QM_GRIDNOTIFY: {
      auto* record = reinterpret_cast<const GridNotifyRecord*>(lParam);
      // wParam carries the notification code and lParam its record. A record from another grid
      // goes on to the base class.
      if (record && record->grid == grid) return OnGridNotify(static_cast<int>(wParam), *record);
      break;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kShowOnSchemeCommand) {
        ShowOnScheme();
        return 0;
      }
      break;
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}
