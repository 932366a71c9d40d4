// The contour dialog, the wait window of its "Авто" and the curve properties dialog.
#include "analysis/circuit_dialog.h"

#include <commctrl.h>

#include "app/main_form.h"
#include "app/report_list.h"
#include "model/nonlinearity.h"
#include "model/points.h"
#include "model/scheme.h"
#include "platform/layout_math.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/framework.h"
#include "ui/grid.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/loop_guard.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"

namespace {

// Runs three windows: a dialog that picks the two end points of a contour, a wait window shown
// while a steady value is computed, and a grid that renames and recolours curves. The contour
// dialog gathers its controls into a ContourRequest, passes it to AcceptContour or
// ComputeSteadyInput and holds the outcome in `result` until TakeResult hands it on. During a
// steady-value run DialogRunHost pumps messages, so the dialog's WndProc is entered again while
// ComputeSteadyValue is still on the stack; computing_, cancelRequested_ and closeAfterComputing_
// coordinate the two. Each window keeps `created` false while it is built, which sends its
// messages straight to the base class.
constexpr int kDialogWidth = 450;
constexpr int kDialogHeight = 400;
constexpr int kSpacing = layout::kFlowSpacing;  // the rows' flow gap: around and between them
// The only column is this much narrower than its list: a list 200 wide gets a column of 175.
constexpr int kColumnInset = 25;
constexpr int kLabelHeight = 18;
constexpr int kPointImage = 157;
constexpr int kShowPointImage = 156;
constexpr int kCheckWidth = 370;
constexpr int kCheckHeight = 18;
constexpr int kSteadyEditWidth = 110;
constexpr int kAutoWidth = 40;
constexpr int kAutoHeight = 22;
constexpr int kTimeEditWidth = 150;
constexpr double kLeastControllerTime = 1e-12;
constexpr double kLargestControllerTime = 1000.0;
constexpr double kControllerTimeFactor = 1.2;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
// WS_VISIBLE, WS_BORDER, WS_TABSTOP, LVS_NOCOLUMNHEADER, LVS_SHOWSELALWAYS, LVS_SINGLESEL, LVS_REPORT
constexpr DWORD kListStyle = 0x1081400D;

constexpr int kWaitWidth = 300;
constexpr int kWaitHeight = 100;
constexpr int kWaitLabelHeight = 40;
constexpr int kWaitButtonWidth = 100;

constexpr int kPropertiesWidth = 350;
constexpr int kPropertiesHeight = 300;
constexpr int kPropertiesMargin = 8;
constexpr int kPropertiesReserve = 40;
constexpr int kColourColumnWidth = 50;
constexpr int kCellInset = 4;
constexpr int kColourInset = 2;
constexpr int kNoEditor = 99;  // an editor kind the grid does not know: it opens nothing

// The steady-value run lets the program live through the dialog: the wait window appears with
// the first pump, and its "Отмена", a close of the dialog or a stop of every loop end the run.
class DialogRunHost : public SteadyRunHost {
 public:
  // Keeps a reference, not a copy, so a flag set by a message handler inside Pump is seen at once.
  // The flag must outlive the host.
  explicit DialogRunHost(const bool& stop) : stop_(stop) {}
  // Deleting the wait window also enables the other windows again and gives the focus back, so the
  // host's lifetime sets how long the program stays blocked.
  ~DialogRunHost() override { delete wait_; }
  // A true result asks the run to stop.
  bool Pump() override {
    if (!wait_) wait_ = new WaitingForm();
    PumpMessages();
    // Both flags are read after the pump, because the click or close that sets them is handled
    // inside it.
    return stop_ || wait_->cancelled;
  }

 private:
  const bool& stop_;
  WaitingForm* wait_ = nullptr;
};

// Each row carries its point's address as item data, so SelectedPoint gets the block without a
// search by name. The list only borrows the points: they must stay alive as long as the rows are
// used.
CQelListView* MakePointList(CQelContainer* parent, int width, int height, int showCommand,
                            const ArrayOf<blk::Point*>& points) {
  CQelListView* list = CreateReportList(parent, QEL_POS_AUTO, width, height, kListStyle, kPointImage);
  list->InsertColumn(0, nullptr, width - kColumnInset);
  AddListMenu(list, u"Показать точку", kShowPointImage, showCommand);
  for (int64_t i = 0; i < points.count; ++i)
    list->AddItem(points.items[i]->name, 0, reinterpret_cast<LPARAM>(points.items[i]));
  return list;
}

// Selects the first row whose text equals the name exactly. An empty or unknown name leaves the
// selection as it was.
void SelectByName(CQelListView* list, const std::u16string& name) {
  if (name.empty()) return;
  const int count = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
  for (int i = 0; i < count; ++i) {
    if (GetItemSubText(list, i, 0) == name) {
      list->SelectItem(i);
      return;
    }
  }
}

// Null means that no row is selected; callers have to test for it.
blk::Point* SelectedPoint(CQelListView* list) {
  const int selected = GetSelectedItem(list);
  return selected >= 0 ? reinterpret_cast<blk::Point*>(list->GetItemData(selected)) : nullptr;
}

}  // namespace

CircuitDialog::CircuitDialog(Scheme* root, const char16_t* title, bool harmonicBalance, bool controllerTime,
                             bool popovOption)
    : scheme(root), popov(popovOption) {
  // Messages that arrive during Create must not reach the handlers below, which use list pointers
  // that are not set yet.
  created = false;
  Create(g_mainForm, title, QEL_POS_CENTERSCREEN, kDialogWidth, kDialogHeight, 0, false, false, true, true);
  created = false;
  // Two equal lists share the width with three gaps: left, middle and right. A client width of 430
  // with a gap of 6 would give (430 - 18) / 2 = 206 each.
  const int listWidth = (GetClientWidth() - 3 * kSpacing) / 2;
  // The lists take what the other rows leave, so the buttons end one gap above the bottom.
  int rowsBelow = kButtonHeight;
  // The check box and the value row each bring one gap, so the rows below the lists come to 28 +
  // 18 + 22 = 68 pixels plus two gaps. The space is reserved even while the value row is hidden.
  if (harmonicBalance) rowsBelow += kCheckHeight + kSpacing + kAutoHeight + kSpacing;
  if (controllerTime) rowsBelow += kAutoHeight + kSpacing;
  // The four gaps lie above the labels, between labels and lists, below the lists and below the
  // buttons. Gaps of the optional rows are already in rowsBelow.
  const int listHeight = GetClientHeight() - kLabelHeight - rowsBelow - 4 * kSpacing;
  ArrayOf<blk::Point*> points;
  // Without a scheme the array stays empty and so do both lists.
  if (scheme) scheme->CollectPoints(points);
  new CQelLabel(this, u"От точки:", QEL_POS_AUTO, false, listWidth, kLabelHeight, -1);
  new CQelLabel(this, u"К точке:", QEL_POS_AUTO, false, listWidth, kLabelHeight, -1);
  GetFlowCursor()->NewLine();
  fromList = MakePointList(this, listWidth, listHeight, kShowFromPointCommand, points);
  toList = MakePointList(this, listWidth, listHeight, kShowToPointCommand, points);
  GetFlowCursor()->NewLine();
  if (harmonicBalance) {
    harmonicBalanceCheck = new CQelCheckBox(this, u"Исследование нелинейной системы методом гарбаланса",
                                            g_harmonicBalance, kHarmonicBalanceCheckId, QEL_POS_AUTO, kCheckWidth,
                                            kCheckHeight);
    GetFlowCursor()->NewLine();
    steadyLabel = new CQelLabel(this, u"Установив.значение на вх. нелин.части:", QEL_POS_AUTO, false,
                                kMeasureFromText, kAutoHeight, -1);
    steadyEdit = new CQelSpinEdit(this, 0, false, 0.0, 0.0, 1.0, 0, kSteadyEditWidth);
    steadyEdit->SetValue(g_steadyInputValue);
    autoButton = new CQelButton(this, u"Авто", 0, kCircuitAutoCommand, QEL_POS_AUTO, kAutoWidth, kAutoHeight,
                                u"Автоматически рассчитать значение параметра при текущих воздействиях на САУ", 0);
    // The row is built in either case and merely hidden when the option is off, so the check box
    // can bring it back without a new layout.
    ShowHarmonicRow(g_harmonicBalance);
    GetFlowCursor()->NewLine();
  } else if (controllerTime) {
    new CQelLabel(this, u"Желаемая постоянная времени (сек):", QEL_POS_AUTO, false, kMeasureFromText, kAutoHeight,
                  -1);
    controllerTimeEdit = new CQelSpinEdit(this, 0, false, kLeastControllerTime, kLargestControllerTime,
                                          kControllerTimeFactor, 0, kTimeEditWidth);
    // The edit steps by the factor 1.2 instead of adding an amount; its lower limit of 1e-12 keeps
    // the value above zero.
    controllerTimeEdit->multiplicative = true;
    controllerTimeEdit->notPositiveMessage = kControllerTimeNotPositive;
    controllerTimeEdit->SetValue(g_controllerTime);
    GetFlowCursor()->NewLine();
  }
  GetFlowCursor()->BeginCenteredRows();
  // OK carries a command and no modal result, because Accept may refuse the choice and must then
  // leave the dialog open. "Отмена" carries the modal result itself.
  new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, kCircuitOkCommand, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr,
                 0);
  new CQelButton(this, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  GetFlowCursor()->CenterRows();
  // Nothing is selected yet; the LVN_ITEMCHANGED branch of WndProc enables these commands once a
  // row is.
  fromList->contextMenu->EnableCommand(kShowFromPointCommand, false);
  toList->contextMenu->EnableCommand(kShowToPointCommand, false);
  ::SetFocus(fromList->hwnd);
  // Set last: from here on WndProc relies on both lists and their menus.
  created = true;
}

void CircuitDialog::SelectFromPoint(const std::u16string& name) { SelectByName(fromList, name); }
void CircuitDialog::SelectToPoint(const std::u16string& name) { SelectByName(toList, name); }
blk::Point* CircuitDialog::GetFromPoint() { return SelectedPoint(fromList); }
blk::Point* CircuitDialog::GetToPoint() { return SelectedPoint(toList); }

// Hands the last outcome to the caller. The nonlinear part moves by pointer while the other fields
// are copied, so a second call would pass on a null part.
void CircuitDialog::TakeResult(ContourResult& out) {
  out.transferFunction = result.transferFunction;
  out.SetNonlinearPart(result.nonlinearPart);
  // Leaves `out` as the one holder of the part.
  result.nonlinearPart = nullptr;
  out.steadyValue = result.steadyValue;
  out.popovBound = result.popovBound;
  out.lastFrom = result.lastFrom;
  out.lastTo = result.lastTo;
}

// Takes a snapshot of the controls. The optional ones may be absent: no check box counts as
// unchecked, and hasSteadyEdit tells an entered 0.0 from a missing edit.
ContourRequest CircuitDialog::Request() {
  ContourRequest request;
  request.scheme = scheme;
  request.from = GetFromPoint();
  request.to = GetToPoint();
  request.harmonicBalance = harmonicBalanceCheck && harmonicBalanceCheck->IsChecked();
  request.popov = popov;
  request.hasSteadyEdit = steadyEdit != nullptr;
  request.steadyEditValue = steadyEdit ? steadyEdit->GetValue() : 0.0;
  return request;
}

// Needs the three controls of the harmonic balance row, so it may be called only when that row was
// built.
void CircuitDialog::ShowHarmonicRow(bool shown) {
  steadyLabel->SetVisible(shown);
  steadyEdit->SetVisible(shown);
  autoButton->SetVisible(shown);
}

void CircuitDialog::Accept() {
  // A run in progress works on the same `result`, and its pump can deliver commands to this
  // dialog.
  if (computing_) return;
  const ContourAnswer answer = AcceptContour(Request(), result);
  // The names are remembered for the next dialog whatever the answer is, provided the call left a
  // start name in the result.
  if (MainForm* main = GetMainForm(); main && !result.lastFrom.empty()) {
    main->lastFromPoint = result.lastFrom;
    main->lastToPoint = result.lastTo;
  }
  switch (answer) {
    case ContourAnswer::kAccepted:
      // Posted, not sent, so this handler returns before the close is processed; wParam carries
      // the modal result.
      PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
      break;
    case ContourAnswer::kFocusFromList:
      ::SetFocus(fromList->hwnd);
      break;
    case ContourAnswer::kFocusToList:
      ::SetFocus(toList->hwnd);
      break;
    // The remaining answers keep the dialog open with the focus unchanged.
    default:
      break;
  }
}

// Runs the computation inside the command handler. A cancelled or refused run leaves the edit's
// value alone.
void CircuitDialog::ComputeSteadyValue() {
  if (computing_ || !steadyEdit) return;
  computing_ = true;
  // Clears a cancel left over from an earlier run, which would otherwise stop this one at its
  // first pump.
  cancelRequested_ = false;
  double value = 0.0;
  ContourAnswer answer;
  {
    // The inner block ends the host before the focus is set below. While the wait window lives,
    // the dialog is disabled, and a disabled window cannot take the focus.
    DialogRunHost host(cancelRequested_);
    // A stop of every loop (the main window closing) cancels the run like its "Отмена".
    LoopGuard loop(hwnd, [this] { cancelRequested_ = true; });
    // The request is built once before the run starts, so the run works with the values the
    // controls had at that moment.
    answer = ComputeSteadyInput(Request(), result, &host, &value);
  }
  computing_ = false;
  if (answer == ContourAnswer::kAccepted) steadyEdit->SetValue(value);
  else if (answer == ContourAnswer::kFocusFromList) ::SetFocus(fromList->hwnd);
  else if (answer == ContourAnswer::kFocusToList) ::SetFocus(toList->hwnd);
  // Both outcomes return the user to the value: to see the new one, or to type one after a cancel.
  if (answer == ContourAnswer::kAccepted || answer == ContourAnswer::kCancelled) ::SetFocus(steadyEdit->hwnd);
  // WndProc swallowed the close that came during the run; now that computing_ is false, the posted
  // one goes through.
  if (closeAfterComputing_) PostMessageW(hwnd, WM_CLOSE, kModalClosed, 0);
}

// Does nothing when no row is selected or there is no main form.
void CircuitDialog::ShowSelectedPoint(CQelListView* list) {
  blk::Point* point = SelectedPoint(list);
  if (MainForm* main = GetMainForm(); main && point) main->ShowBlock(point);
}

LRESULT CircuitDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelForm::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_CLOSE:
      // The run under "Авто" still uses this dialog: it ends first, the dialog closes after it.
      if (computing_) {
        // Only flags are set here: the run sees the cancel when the current Pump returns, and
        // ComputeSteadyValue posts the close again.
        cancelRequested_ = true;
        closeAfterComputing_ = true;
        return 0;
      }
      break;
    case QM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // The change notification also comes when a row loses its selection, so the menu command is
      // switched off as well as on. Other notifications go on to the base class.
      if (!header || header->code != static_cast<UINT>(LVN_ITEMCHANGED)) break;
      if (header->hwndFrom == fromList->hwnd)
        fromList->contextMenu->EnableCommand(kShowFromPointCommand, GetSelectedItem(fromList) >= 0);
      else if (header->hwndFrom == toList->hwnd)
        toList->contextMenu->EnableCommand(kShowToPointCommand, GetSelectedItem(toList) >= 0);
      break;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kCircuitOkCommand:
          Accept();
          return 0;
        case kCircuitAutoCommand:
          ComputeSteadyValue();
          return 0;
        case kHarmonicBalanceCheckId:
          if (harmonicBalanceCheck) {
            // The choice is global: the next dialog starts with the box and the row in the same
            // state.
            g_harmonicBalance = harmonicBalanceCheck->IsChecked();
            ShowHarmonicRow(g_harmonicBalance);
          }
          return 0;
        case kShowFromPointCommand:
          ShowSelectedPoint(fromList);
          return 0;
        case kShowToPointCommand:
          ShowSelectedPoint(toList);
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

// ---- The wait window.

WaitingForm::WaitingForm() {
  // Recorded before Create, so the wait window is not on its own list and stays enabled.
  for (int64_t i = 0; i < g_formList.count; ++i) {
    CQelCustomForm* form = g_formList.items[i];
    if (!form->hwnd) continue;
    // The former state is stored with the window, so one that was already disabled stays disabled
    // afterwards.
    disabled_.emplace_back(form->hwnd, IsWindowEnabled(form->hwnd) != FALSE);
  }
  // Must be read before the new window and the disabling below move the focus.
  focus_ = GetFocus();
  created = false;
  Create(g_mainForm, u"Расчет", QEL_POS_CENTERSCREEN, kWaitWidth, kWaitHeight, 0, false, false, false, true);
  created = false;
  // Blocks input to the program's other windows, which gives modal behaviour although the
  // computation runs no modal loop of its own.
  for (const auto& entry : disabled_) EnableWindow(entry.first, FALSE);
  new CQelLabel(this, u"Расчет устан.значения в входе н.ч. САУ...", QEL_POS_AUTO, false,
                GetClientWidth() - 2 * kSpacing, kWaitLabelHeight, -1);
  GetFlowCursor()->NewLine();
  GetFlowCursor()->BeginCenteredRows();
  cancelButton = new CQelButton(this, u"Отмена", BS_DEFPUSHBUTTON, IDCANCEL, QEL_POS_AUTO, kWaitButtonWidth,
                                kButtonHeight, nullptr, 0);
  GetFlowCursor()->CenterRows();
  ShowWindow(hwnd, SW_SHOW);
  ::SetFocus(cancelButton->hwnd);
  UpdateWindow(hwnd);
  created = true;
}

WaitingForm::~WaitingForm() {
  // Messages that arrive during the teardown go to the base class again.
  created = false;
  // The pump may have let some of these windows be destroyed, so each handle is tested before use.
  // They are enabled while the wait window still exists, which lets the system activate one of
  // them when it goes.
  for (const auto& entry : disabled_)
    if (IsWindow(entry.first)) EnableWindow(entry.first, entry.second ? TRUE : FALSE);
  if (focus_ && IsWindow(focus_)) ::SetFocus(focus_);
}

LRESULT WaitingForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelForm::WndProc(message, wParam, lParam);
  switch (message) {
    // A close is ignored: the host owns this window and reads `cancelled` from it after each pump,
    // so it must not vanish during the run.
    case WM_CLOSE:
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // Nothing stops here; the flag takes effect when Pump returns it to the run.
        cancelled = true;
        return 0;
      }
      break;
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

// ---- Curve properties.

CircuitPropertyDialog::CircuitPropertyDialog(CircuitPlot* first) : plots(first) {
  created = false;
  Create(g_mainForm, u"Свойства графиков", QEL_POS_CENTERSCREEN, kPropertiesWidth, kPropertiesHeight, 0, false, false,
         true, true);
  created = false;
  padding = {kPropertiesMargin, kPropertiesMargin, kPropertiesMargin, kPropertiesMargin};
  // Starts at 1 for the heading row: three curves give four rows.
  int rows = 1;
  for (CircuitPlot* p = plots; p; p = p->next) ++rows;
  grid = new CQelGrid(this, true, QEL_POS_AUTO, GetClientWidth() - 2 * kPropertiesMargin,
                      GetClientHeight() - kPropertiesReserve);
  grid->SetSize(2, rows);
  grid->SetColumnWidth(0, kColourColumnWidth);
  grid->fitColumn = 1;
  // Column 0 is declared as text too, but WndProc answers the start of an edit there with the
  // colour chooser.
  grid->editorKind = {kEditorText, kEditorText};
  grid->readOnly = false;
  grid->rangeSelection = false;
  grid->UpdateScrollBars();
  GetFlowCursor()->NewLine();
  GetFlowCursor()->BeginCenteredRows();
  // Edits go straight into the curves as they are made, so closing has nothing to commit and OK
  // can use the cancel result.
  new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  GetFlowCursor()->CenterRows();
  created = true;
}

// Row 1 is the first curve, row 3 is reached after two steps along the list. The heading row and
// rows past the last curve give null.
CircuitPlot* CircuitPropertyDialog::RowPlot(int row) {
  CircuitPlot* p = plots;
  for (int i = 1; p && i < row; ++i) p = p->next;
  // The loop does not run for row 0 and would leave the first curve in p, hence the test.
  return row >= 1 ? p : nullptr;
}

LRESULT CircuitPropertyDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created || message != QM_GRIDNOTIFY) return CQelForm::WndProc(message, wParam, lParam);
  auto* record = reinterpret_cast<const GridNotifyRecord*>(lParam);
  if (!record || record->grid != grid) return CQelForm::WndProc(message, wParam, lParam);
  CircuitPlot* plot = RowPlot(record->row);
  switch (static_cast<int>(wParam)) {
    case kGridDrawCell: {
      // A copy, so that shrinking it does not alter the grid's own rectangle.
      RECT r = *record->rect;
      if (record->row > 0 && record->column == 0) {
        if (!plot) return 1;
        InflateRect(&r, -kColourInset, -kColourInset);
        HBRUSH brush = CreateSolidBrush(plot->colour);
        FillRect(record->dc, &r, brush);
        // A brush is made for each painted cell; without the delete every repaint would leak a GDI
        // handle.
        DeleteObject(brush);
        return 1;
      }
      InflateRect(&r, -kCellInset, -kCellInset);
      const char16_t* text = record->row == 0 ? (record->column == 0 ? u"Цвет" : u"Название")
                                              : (plot && plot->name ? plot->name : u"");
      SetBkMode(record->dc, TRANSPARENT);
      // DT_NOPREFIX shows an ampersand in a curve's name as it is instead of underlining the next
      // letter.
      DrawTextW(record->dc, AsWide(text), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      return 1;
    }
    case kGridEditorKind:
      // The colour opens its chooser when an edit of its cell starts (never for painting or copying).
      if (record->column != 0 || !plot) return 0;
      // kTransparentColor stands for "nothing chosen" and leaves the curve's colour as it was.
      if (COLORREF chosen = grid->PickColor(plot->colour); chosen != kTransparentColor) {
        plot->colour = chosen;
        grid->InvalidateCell(record->column, record->row);
      }
      // Returned whether or not a colour was chosen, so no text editor opens over the colour cell.
      return kNoEditor;
    case kGridGetText:
      // Passes the curve's own string, not a copy. The colour column and the heading answer 0.
      return record->column == 1 && plot ? reinterpret_cast<LRESULT>(plot->name) : 0;
    case kGridSetText:
      if (record->column == 1 && plot) plot->SetNameText(record->text);
      // Repainted even when nothing was stored, so the cell shows the curve's current name again.
      grid->InvalidateCell(record->column, record->row);
      return 1;
    default:
      return 0;
  }
}
