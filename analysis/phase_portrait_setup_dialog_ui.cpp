// The phase-portrait setup dialog: two pages (points and time, sweep), OK's checks.
#include "analysis/phase_portrait_setup_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <commctrl.h>

#include "analysis/phase_portrait.h"
#include "analysis/transient_run.h"
#include "app/commands.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "app/var_ref_form.h"
#include "blocks/sampling.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/variables.h"
#include "ui/buttons.h"
#include "ui/image_list.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

// Builds a two-page modal dialog for a scheme, filled from the last sweep settings, calculation
// times and points. After construction, WndProc routes list notifications and radio clicks to the
// methods that keep the menus, the sweep controls and OK in step with the choice. OK leads to
// Accept, which checks the input, stores the sweep in the shared g_ppSweep globals, leaves names,
// step and period in the dialog's fields and posts the close. The caller must read those fields
// while the dialog object still exists.
constexpr int kDialogWidth = 400;
constexpr int kDialogHeight = 500;
constexpr int kTabReserve = 50;        // below the tabs: the buttons
constexpr int kListSideReserve = 16;   // a point list is half the client width less this
constexpr int kListHeightReserve = 160;
constexpr int kColumnNarrower = 25;
constexpr int kImageSize = 16;
constexpr int kPointImage = 157, kDerivativeImage = 196, kVariableImage = 126, kShowImage = 156;
constexpr int kLabelHeight = 18;
constexpr int kTimeSpinWidth = 150;
constexpr int kSingleRadioWidth = 300, kSweepRadioWidth = 380;
constexpr int kVariableListReserve = 24, kVariableListHeight = 230;
constexpr int kSweepSpinWidth = 100;
constexpr double kLeastStep = 1e-12, kLargestPeriod = 1e6, kLargestSweepStep = 1e10, kArrowFactor = 2.0;
constexpr int kButtonWidth = 90, kButtonHeight = 28, kButtonGap = 10;
constexpr size_t kReferenceNameChars = 256;
constexpr DWORD kPointListStyle =
    WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER;

// A null list counts as having no selection, so callers need only one test, for an index below 0.
int Selected(CQelListView* list) { return list ? GetSelectedItem(list) : -1; }

CQelListView* PointList(CQelContainer* page, int width, int height, CQelImageList* images, int showCommand) {
  auto* list = new CQelListView(page, QEL_POS_AUTO, width, height, kPointListStyle);
  list->SetImageList(images);
  list->InsertColumn(0, u"", width - kColumnNarrower);
  CQelMenuItem2* menu = AddListMenu(list, u"Показать точку", kShowImage, showCommand);
  // The command starts disabled because nothing is selected in a new list; OnSelectionChanged
  // switches it as the selection changes.
  menu->EnableCommand(showCommand, false);
  return list;
}

// A spin edit in the page's flow; multiplicative arrows unless `additive`.
CQelSpinEdit* Spin(CQelContainer* page, int width, double minimum, double maximum, double value, bool additive) {
  auto* edit = new CQelSpinEdit(page, 0, false, minimum, maximum, kArrowFactor, 0, width);
  edit->multiplicative = !additive;
  edit->SetValue(value);
  return edit;
}

void Label(CQelContainer* page, const char16_t* text, int width) {
  new CQelLabel(page, text, QEL_POS_AUTO, false, width, kLabelHeight, -1);
}

// Returns the first match from entry `from` on, so of two points with the same name the earlier
// one wins. An empty name matches nothing, although unnamed points are listed with empty text.
int FindItem(CQelListView* list, int from, const std::u16string& name) {
  if (name.empty()) return -1;
  const int count = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
  for (int i = from; i < count; ++i)
    if (GetItemSubText(list, i, 0) == name) return i;
  return -1;
}

}  // namespace

PhasePortraitSetupDialog::PhasePortraitSetupDialog(Scheme* scheme) : root(scheme) {
  // WndProc leaves all messages to CQelForm until this flag is set at the end, because its own
  // handling uses lists and buttons that are created step by step below.
  created = false;
  Create(nullptr, u"Настройка фазового портрета", QEL_POS_CENTERSCREEN, kDialogWidth, kDialogHeight, 0, false, false,
         true, true);
  created = false;
  const int clientWidth = GetClientWidth(), clientHeight = GetClientHeight();
  tabs = new CQelTabControl(this, clientWidth, clientHeight - kTabReserve, MakePosition(0, 0));
  tabs->AddTab(u"Точки и время");
  tabs->AddTab(u"Построение множества");

  // Points and time.
  CQelContainer* points = tabs->pages[0];
  const int listWidth = clientWidth / 2 - kListSideReserve;
  const int listHeight = clientHeight - kListHeightReserve;
  auto* images = new CQelImageList(kImageSize, kImageSize);
  images->AddResourceImage(kPointImage);
  images->AddResourceImage(kDerivativeImage);
  Label(points, u"Точка по оси X:", listWidth);
  Label(points, u"Точка по оси Y:", listWidth);
  points->GetFlowCursor()->NewLine();
  xList = PointList(points, listWidth, listHeight, images, kShowXPointCommand);
  yList = PointList(points, listWidth, listHeight, images, kShowYPointCommand);
  points->GetFlowCursor()->NewLine();
  Label(points, u"Шаг расчета (сек):", kMeasureFromText);
  // The scheme's own largest step is the upper limit here, so the range on offer depends on the
  // scheme passed in.
  stepEdit = Spin(points, kTimeSpinWidth, kLeastStep, root->GetMaxDT(), g_calcStep, false);
  stepEdit->notPositiveMessage = kCalcStepNotPositive;
  points->GetFlowCursor()->NewLine();
  Label(points, u"Период (сек):", kMeasureFromText);
  periodEdit = Spin(points, kTimeSpinWidth, kLeastStep, kLargestPeriod, g_calcPeriod, false);
  periodEdit->notPositiveMessage = kCalcPeriodNotPositive;

  // The sweep.
  CQelContainer* sweep = tabs->pages[1];
  singleRadio = new CQelRadio(sweep, u"Одиночный график", kPPSingleRadioId, QEL_POS_AUTO, kSingleRadioWidth);
  sweep->GetFlowCursor()->NewLine();
  sweepRadio = new CQelRadio(sweep, u"Множество в зависимости от переменной", kPPSweepRadioId, QEL_POS_AUTO,
                             kSweepRadioWidth);
  (g_ppSweepMode ? sweepRadio : singleRadio)->Send(BM_SETCHECK, BST_CHECKED);
  sweep->GetFlowCursor()->NewLine();
  Label(sweep, u"Переменная:", kSweepRadioWidth);
  sweep->GetFlowCursor()->NewLine();
  const int variableWidth = clientWidth - kVariableListReserve;
  variableList = CreateReportList(sweep, QEL_POS_AUTO, variableWidth, kVariableListHeight, kPointListStyle,
                                  kVariableImage);
  variableList->InsertColumn(0, u"", variableWidth - kColumnNarrower);
  CQelMenuItem2* menu = AddListMenu(variableList, u"Показать ссылки...", kShowImage, CMD_VARIABLE_REFERENCES);
  menu->EnableCommand(CMD_VARIABLE_REFERENCES, false);
  sweep->GetFlowCursor()->NewLine();
  Label(sweep, u"Переменная изменяется от:", kMeasureFromText);
  fromEdit = Spin(sweep, kSweepSpinWidth, 0, 0, g_ppSweepFrom, false);
  sweep->GetFlowCursor()->NewLine();
  Label(sweep, u"по:", kMeasureFromText);
  toEdit = Spin(sweep, kSweepSpinWidth, 0, 0, g_ppSweepTo, true);
  Label(sweep, u"с шагом:", kMeasureFromText);
  sweepStepEdit = Spin(sweep, kSweepSpinWidth, 0, kLargestSweepStep, g_ppSweepStep, true);
  // A step of 0 would never move the variable (the plot would take another step unasked).
  sweepStepEdit->notPositiveMessage = u"Шаг изменения переменной должен быть больше нуля!";

  // Two buttons of 90 and a gap of 10 take 190 pixels, and half of what is left goes on each side.
  // Vertically, the 28-pixel buttons in the 50-pixel strip get 11 pixels above and below.
  const int buttonsLeft = (clientWidth - 2 * kButtonWidth - kButtonGap) / 2;
  const int buttonsTop = clientHeight - kTabReserve + (kTabReserve - kButtonHeight) / 2;
  okButton = new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, kPPSetupOkId, MakePosition(buttonsLeft, buttonsTop),
                            kButtonWidth, kButtonHeight, nullptr, 0);
  new CQelButton(this, u"Отмена", 0, 0, MakePosition(buttonsLeft + kButtonWidth + kButtonGap, buttonsTop),
                 kButtonWidth, kButtonHeight, nullptr, kModalCancel);

  // The lists' entries and the last choices.
  yList->AddItem(u"dX/dt", 1, 0);
  ArrayOf<blk::Point*> found;
  root->CollectPoints(found);
  // The Y list already holds dX/dt at entry 0, so the same point sits one entry lower there: X
  // entry 2 is Y entry 3. Each entry carries the raw point pointer that ShowPoint casts back, so
  // the points must stay alive while the dialog is open.
  for (int64_t i = 0; i < found.count; ++i) {
    const char16_t* name = found.items[i]->name ? found.items[i]->name : u"";
    xList->AddItem(name, 0, reinterpret_cast<LPARAM>(found.items[i]));
    yList->AddItem(name, 0, reinterpret_cast<LPARAM>(found.items[i]));
  }
  if (root->variables)
    for (SchemeVariable* v = root->variables->first; v; v = v->next) {
      int item = variableList->AddItem(v->name, 0, reinterpret_cast<LPARAM>(v));
      // The last variable is matched by name, since the global keeps a string and not a pointer
      // into a scheme. If the name is absent from this scheme nothing is selected, and OK stays
      // disabled in sweep mode.
      if (g_ppSweepVariable && StringsEqual(v->name, g_ppSweepVariable)) variableList->SelectItem(item);
    }
  MainForm* main = GetMainForm();
  if (main) {
    // A remembered X point that this scheme lacks leaves the X list without a selection. The Y
    // list falls back to dX/dt instead, which is also what an empty remembered name stands for.
    int xItem = FindItem(xList, 0, main->lastFromPoint);
    if (xItem >= 0) xList->SelectItem(xItem);
    // The search starts at entry 1, so a point that happens to be named like the dX/dt entry is
    // still found as a point.
    int yItem = FindItem(yList, 1, main->lastToPoint);
    yList->SelectItem(yItem >= 0 ? yItem : 0);
  } else {
    yList->SelectItem(0);
  }
  // These calls are made by hand because WndProc has been ignoring the notifications caused by the
  // selections above; without them the menus and OK would not match the initial choice.
  EnableSweep(g_ppSweepMode);
  OnSelectionChanged(xList->hwnd);
  OnSelectionChanged(yList->hwnd);
  OnSelectionChanged(variableList->hwnd);
  created = true;
}

// Y entry 0 is a valid choice (dX/dt), so both lists are tested for an index of 0 or more. A
// selected variable matters only while the sweep radio is checked.
void PhasePortraitSetupDialog::UpdateOkButton() {
  bool ok = Selected(xList) >= 0 && Selected(yList) >= 0;
  if (sweepRadio->IsChecked()) ok = ok && Selected(variableList) >= 0;
  okButton->Enable(ok);
}

// Only the enabled state changes: the selected variable and the typed numbers survive a switch to
// the single plot and back. OK is not touched, so callers refresh it afterwards.
void PhasePortraitSetupDialog::EnableSweep(bool on) {
  variableList->Enable(on);
  fromEdit->Enable(on);
  toEdit->Enable(on);
  sweepStepEdit->Enable(on);
}

// The handle tells which list changed, and the selection is read afresh from the control. The Y
// command needs an entry above 0, because dX/dt has no point to show; the X and variable commands
// accept entry 0. OK is refreshed whatever the list.
void PhasePortraitSetupDialog::OnSelectionChanged(HWND list) {
  if (list == xList->hwnd) xList->contextMenu->EnableCommand(kShowXPointCommand, Selected(xList) >= 0);
  if (list == yList->hwnd) yList->contextMenu->EnableCommand(kShowYPointCommand, Selected(yList) > 0);
  if (list == variableList->hwnd)
    variableList->contextMenu->EnableCommand(CMD_VARIABLE_REFERENCES, Selected(variableList) >= 0);
  UpdateOkButton();
}

// `first` is the lowest entry that stands for a point: 0 in the X list, 1 in the Y list. No
// selection is -1 and so falls below both.
void PhasePortraitSetupDialog::ShowPoint(CQelListView* list, int first) {
  const int item = Selected(list);
  if (item < first) return;
  auto* point = reinterpret_cast<blk::Point*>(list->GetItemData(item));
  MainForm* main = GetMainForm();
  if (point && main) main->ShowBlock(point);
}

void PhasePortraitSetupDialog::ShowReferences() {
  const int item = Selected(variableList);
  MainForm* main = GetMainForm();
  if (item < 0 || !main) return;
  const std::u16string name = GetItemSubText(variableList, item, 0).substr(0, kReferenceNameChars);
  // The close is only posted, so the earlier window is still there when the next line puts the new
  // one in its place in the main form.
  if (main->varRefForm) PostMessageW(main->varRefForm->hwnd, WM_CLOSE, kModalCancel, 0);
  main->varRefForm = new VarRefForm(name.c_str());
}

// Every failed check returns with the dialog still open. The result fields and the main form's
// last points are written only after all checks have passed, so a refused OK leaves them as they
// were.
void PhasePortraitSetupDialog::Accept() {
  const int e = Selected(xList), f = Selected(yList);
  if (e < 0 || f < 0) return;
  if (!CheckPhasePortraitSetup(e, f, false, 0, 0)) return;  // the same point in both lists
  g_ppSweepMode = sweepRadio->IsChecked();
  if (g_ppSweepMode) {
    const int v = Selected(variableList);
    if (v < 0) return;
    // The copy is made before the old name is freed: if it fails, the global still points at a
    // valid string. The global owns its string, which is released with std::free, so the copy has
    // to come from the matching allocator.
    char16_t* name = CopyString(GetItemSubText(variableList, v, 0).c_str());
    if (!name) return;
    std::free(g_ppSweepVariable);
    g_ppSweepVariable = name;
    g_ppSweepFrom = fromEdit->GetValue();
    g_ppSweepTo = toEdit->GetValue();
    g_ppSweepStep = sweepStepEdit->GetValue();
    if (!CheckPhasePortraitSetup(e, f, true, g_ppSweepFrom, g_ppSweepTo)) return;
    // Refused here, with the dialog open on the step, not once a window has opened for the sweep.
    if (!CheckSweepTrajectories(g_ppSweepFrom, g_ppSweepTo, g_ppSweepStep)) {
      // OK can be pressed from the first page, so the sweep page is brought forward before the
      // focus goes to its step field. Selecting the whole text lets the next keystroke replace the
      // value.
      tabs->SetActiveTab(1);
      SetFocus(sweepStepEdit->hwnd);
      sweepStepEdit->Send(EM_SETSEL, 0, -1);
      return;
    }
  }
  xName = GetItemSubText(xList, e, 0);
  // Entry 0 becomes an empty name, which is how the caller tells dX/dt from a point.
  yName = f > 0 ? GetItemSubText(yList, f, 0) : std::u16string();
  step = stepEdit->GetValue();
  period = periodEdit->GetValue();
  if (MainForm* main = GetMainForm()) {
    main->lastFromPoint = xName;
    main->lastToPoint = yName;
  }
  // Posted rather than sent, so the close is handled after Accept has returned and the fields
  // above are filled.
  PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
}

// Commands handled here end with 0 and do not reach CQelForm. List notifications are handled and
// then passed on as well.
LRESULT PhasePortraitSetupDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelForm::WndProc(message, wParam, lParam);
  switch (message) {
    case QM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // One click can raise this several times, for the entry losing the selection and the one
      // gaining it. That does no harm to the result, as OnSelectionChanged works from the current
      // state and not from the notification's details.
      if (header && header->code == static_cast<UINT>(LVN_ITEMCHANGED)) OnSelectionChanged(header->hwndFrom);
      break;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kShowXPointCommand:
          ShowPoint(xList, 0);
          return 0;
        case kShowYPointCommand:
          ShowPoint(yList, 1);
          return 0;
        case kPPSingleRadioId:
        case kPPSweepRadioId:
          // The id of the clicked radio gives the mode directly, while UpdateOkButton reads the
          // check state of the sweep radio.
          EnableSweep(LOWORD(wParam) == kPPSweepRadioId);
          UpdateOkButton();
          return 0;
        case CMD_VARIABLE_REFERENCES:
          ShowReferences();
          return 0;
        case kPPSetupOkId:
          // For a control's command lParam is its window handle, and for a menu or accelerator it
          // is 0. The test therefore accepts the OK button and the keyboard, and ignores another
          // control that sends the same small id.
          if (reinterpret_cast<HWND>(lParam) == okButton->hwnd || !lParam) Accept();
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
