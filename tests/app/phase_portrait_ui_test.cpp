// The phase portrait in the real main window: the setup dialog's checks and memory, the window's
// "Далее", repeated and cancelled computations, what a computation holds off while it runs,
// failures, colours, export and copy, and the picture, a trajectory whose span no double holds too.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "analysis/phase_portrait.h"
#include "analysis/phase_portrait_form.h"
#include "analysis/phase_portrait_setup_dialog.h"
#include "analysis/transient_run.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/program_notifier.h"
#include "app/report_list.h"
#include "app/var_ref_form.h"
#include "app_test_env.h"
#include "blocks/sampling.h"
#include "model/block.h"
#include "model/dalv_file.h"
#include "model/notifier.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "platform/file.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "ui/buttons.h"
#include "ui/grid.h"
#include "ui/length_bar.h"
#include "ui/list_controls.h"
#include "ui/loop_guard.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"
#include "ui/ribbon.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

using Dialog = PhasePortraitSetupDialog;

constexpr double kStep = 0.01;
constexpr double kPeriod = 5.0;

// Points a computation from 0 to `end` takes: the loop adds the step to the time as it does.
int64_t ExpectedCount(double step, double end) {
  int64_t n = 0;
  for (double t = 0; t <= end; t += step) ++n;
  return n;
}

bool ClosePending(HWND window) {
  MSG msg;
  return PeekMessageW(&msg, window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE;
}

void Deselect(CQelListView* list) {
  LVITEMW item = {};
  item.stateMask = LVIS_SELECTED;
  list->Send(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

std::u16string ListText(CQelListView* list) {
  std::u16string text;
  const int n = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
  for (int i = 0; i < n; ++i) text += (i ? u"|" : u"") + GetItemSubText(list, i, 0);
  return text;
}

class PhasePortraitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    previousNotifier = SetNotifier(&notifier);  // the engine's messages and shown blocks reach the program
    g_appDialogs.messages.clear();
    g_appDialogs.saveAnswers.clear();
    g_appDialogs.saveDialogs = 0;
    g_appDialogs.colourAnswer = static_cast<COLORREF>(-1);
    g_appDialogs.messageAnswer = IDOK;
    g_calcStep = 10000.0;
    g_calcPeriod = 10.0;
    g_ppSweepMode = false;
    std::free(g_ppSweepVariable);
    g_ppSweepVariable = nullptr;
    main->lastFromPoint.clear();
    main->lastToPoint.clear();
    editor = OpenFixture();
  }
  void TearDown() override {
    g_appDialogs.messageAnswer = IDOK;
    // The portrait goes first: closing every window at once could free the root under it.
    if (PhasePortraitForm* w = Window()) {
      PostMessageW(w->hwnd, WM_CLOSE, 2, 0);
      PumpPending();
    }
    CloseAllChildren();
    if (main->varRefForm) PostMessageW(main->varRefForm->hwnd, WM_CLOSE, 2, 0);
    PumpPending();
    if (CQelRibbonCategory* start = main->firstCategory->next->next) start->Select(true);
    SetNotifier(previousNotifier);
  }

  EditorForm* OpenFixture() {
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    auto* e = dynamic_cast<EditorForm*>(main->ActiveChild());
    EXPECT_NE(e, nullptr);
    if (e) {
      EXPECT_TRUE(e->LoadFromFile(FixturePath("phase_portrait/oscillator_k.dalv").c_str()));
    }
    return e;
  }
  PhasePortraitForm* Window() {
    return editor ? static_cast<PhasePortraitForm*>(main->FindChildForm(typeid(PhasePortraitForm), editor->scheme))
                  : nullptr;
  }
  // The setup dialog's OK with X "x" and Y entry `y` (0: dX/dt), the step and the period.
  static std::function<bool()> Choose(int y, double step = kStep, double period = kPeriod, bool sweep = false) {
    return [=] {
      Dialog* d = OpenForm<Dialog>();
      if (!d) return false;
      d->xList->SelectItem(0);
      d->yList->SelectItem(y);
      d->stepEdit->SetValue(step);
      d->periodEdit->SetValue(period);
      (sweep ? d->sweepRadio : d->singleRadio)->Click();
      if (sweep) d->variableList->SelectItem(0);
      d->Accept();
      return true;
    };
  }
  // Runs CMD_PHASE_PORTRAIT with the steps driving its dialog; true when every step ran.
  bool Command(std::vector<std::function<bool()>> steps) {
    DriveModal(std::move(steps));
    SendMessageW(main->hwnd, WM_COMMAND, CMD_PHASE_PORTRAIT, 0);
    PumpPending();
    return ModalStepsDone();
  }
  bool RibbonEnabled(int id) {
    for (CQelRibbonButton* b : main->ribbonButtons)
      if (b->commandId == id) return b->enabled;
    return false;
  }
  blk::Block* Oscillator() { return editor->scheme->firstBlock->next; }

  ProgramNotifier notifier;
  Notifier* previousNotifier = nullptr;
  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
};

TEST_F(PhasePortraitTest, SetupDialogChecksKeepItOpenAndRemembersTheChoice) {
  ASSERT_NE(editor, nullptr);
  struct Seen {
    std::u16string xItems, yItems, variables;
    int x = -2, y = -2, images = 0;
    bool okEnabled = true, shot = false;
    size_t samePointMessages = 0, noVariableMessages = 0, rangeMessages = 0;
    bool closedAfterSamePoint = true, closedWithoutVariable = true, closedAfterRange = true;
  } seen;
  ASSERT_TRUE(Command({[&] {
    Dialog* d = OpenForm<Dialog>();
    if (!d) return false;
    seen.xItems = ListText(d->xList);
    seen.yItems = ListText(d->yList);
    seen.variables = ListText(d->variableList);
    seen.x = GetSelectedItem(d->xList);
    seen.y = GetSelectedItem(d->yList);
    seen.okEnabled = IsWindowEnabled(d->okButton->hwnd) != FALSE;
    // The view points' picture and that of "dX/dt".
    auto images = reinterpret_cast<HIMAGELIST>(d->yList->Send(LVM_GETIMAGELIST, LVSIL_SMALL));
    seen.images = images ? ImageList_GetImageCount(images) : 0;
    RedrawWindow(d->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    seen.shot = SaveScreenshot(d->hwnd, u"phase_portrait_setup.png");
    // The same point in both lists.
    d->xList->SelectItem(0);
    d->yList->SelectItem(1);
    d->Accept();
    seen.samePointMessages = g_appDialogs.messages.size();
    seen.closedAfterSamePoint = ClosePending(d->hwnd);
    // A sweep without a variable: nothing happens.
    d->yList->SelectItem(0);
    d->sweepRadio->Click();
    Deselect(d->variableList);
    d->Accept();
    seen.noVariableMessages = g_appDialogs.messages.size();
    seen.closedWithoutVariable = ClosePending(d->hwnd);
    // A sweep from 2 down to 1.
    d->variableList->SelectItem(0);
    d->fromEdit->SetValue(2);
    d->toEdit->SetValue(1);
    d->Accept();
    seen.rangeMessages = g_appDialogs.messages.size();
    seen.closedAfterRange = ClosePending(d->hwnd);
    PostMessageW(d->hwnd, QM_MODALRESULT, kModalCancel, 0);
    return true;
  }}));
  EXPECT_EQ(seen.xItems, u"x");
  EXPECT_EQ(seen.yItems, u"dX/dt|x");
  EXPECT_EQ(seen.images, 2);
  EXPECT_TRUE(seen.shot);
  EXPECT_EQ(seen.variables, u"k");
  EXPECT_EQ(seen.x, -1) << "no last X point: none selected";
  EXPECT_EQ(seen.y, 0) << "no last Y point: dX/dt";
  EXPECT_FALSE(seen.okEnabled);
  ASSERT_GE(g_appDialogs.messages.size(), 2u);
  EXPECT_EQ(seen.samePointMessages, 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Точки должны быть разными!");
  EXPECT_FALSE(seen.closedAfterSamePoint);
  EXPECT_EQ(seen.noVariableMessages, 1u) << "no message";
  EXPECT_FALSE(seen.closedWithoutVariable);
  EXPECT_EQ(seen.rangeMessages, 2u);
  EXPECT_EQ(g_appDialogs.messages[1], u"Нижний диапазон значений должен быть меньше, чем верхний!");
  EXPECT_FALSE(seen.closedAfterRange);
  EXPECT_EQ(g_ppSweepFrom, 2) << "the settings stored before the check stay";
  EXPECT_TRUE(g_ppSweepMode);
  EXPECT_EQ(Window(), nullptr) << "Отмена computes nothing";
  EXPECT_TRUE(main->lastFromPoint.empty());

  // OK: the window with one trajectory; the choice is remembered for the next dialog.
  ASSERT_TRUE(Command({Choose(0)}));
  PhasePortraitForm* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(main->lastFromPoint, u"x");
  EXPECT_EQ(main->lastToPoint, u"");
  EXPECT_EQ(g_calcStep, kStep);
  EXPECT_EQ(g_calcPeriod, kPeriod);
  int x = -2, y = -2, variable = -2;
  VarRefForm* before = new VarRefForm(u"k");
  main->varRefForm = before;
  VarRefForm* after = nullptr;
  bool beforeClosing = false;
  ASSERT_TRUE(Command({[&] {
    Dialog* d = OpenForm<Dialog>();
    if (!d) return false;
    x = GetSelectedItem(d->xList);
    y = GetSelectedItem(d->yList);
    variable = GetSelectedItem(d->variableList);
    SendMessageW(d->hwnd, WM_COMMAND, CMD_VARIABLE_REFERENCES, 0);
    after = main->varRefForm;
    beforeClosing = ClosePending(before->hwnd);
    PostMessageW(d->hwnd, QM_MODALRESULT, kModalCancel, 0);
    return true;
  }}));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(variable, 0) << "the sweep variable of the last OK";
  EXPECT_NE(after, before) << "13562 makes a new reference window";
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->name, u"k");
  EXPECT_TRUE(beforeClosing) << "the open one is asked to close";
  EXPECT_EQ(w->portrait.Count(), 1) << "Отмена adds nothing";
}

TEST_F(PhasePortraitTest, NextRepeatsAndCancel) {
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Command({Choose(0)}));
  PhasePortraitForm* w = Window();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->portrait.Count(), 1);
  EXPECT_EQ(w->portrait.plots->points.count, ExpectedCount(kStep, kPeriod));
  EXPECT_TRUE(w->IsIdle());

  // "Далее" lengthens every trajectory by one period.
  SendMessageW(w->hwnd, WM_COMMAND, kPPNextCommand, 0);
  EXPECT_EQ(w->portrait.endTime, 2 * kPeriod);
  EXPECT_EQ(w->portrait.plots->points.count, ExpectedCount(kStep, 2 * kPeriod));

  // The same X and Y again: the first is marked and kept, the new one computed to the window's end.
  ASSERT_TRUE(Command({Choose(0, kStep, 1.0)}));
  ASSERT_EQ(w->portrait.Count(), 2);
  const PPPlot* newest = w->portrait.plots;
  const PPPlot* marked = newest->next;
  EXPECT_EQ(std::u16string(newest->GetLabel()), u"x : dX/dt");
  EXPECT_EQ(std::u16string(marked->GetLabel()), u"-x : dX/dt");
  EXPECT_EQ(newest->points.count, ExpectedCount(kStep, 2 * kPeriod)) << "the window keeps its end time";
  EXPECT_EQ(w->portrait.period, kPeriod);

  // "Отмена" during "Далее": the newest stops within 1000 steps; the marked one keeps its points.
  const int64_t markedCount = marked->points.count;
  PostMessageW(w->hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w->cancelButton->hwnd), BN_CLICKED),
               reinterpret_cast<LPARAM>(w->cancelButton->hwnd));
  SendMessageW(w->hwnd, WM_COMMAND, kPPNextCommand, 0);
  EXPECT_TRUE(w->IsIdle());
  EXPECT_EQ(newest->points.count, 1000);
  EXPECT_EQ(marked->points.count, markedCount);
  EXPECT_TRUE(IsWindowVisible(w->plotBox->hwnd));
  EXPECT_FALSE(IsWindowVisible(w->cancelButton->hwnd));
}

// While the window computes: the root's other windows are disabled, the view's commands and the
// plot box's mouse do nothing even when posted, copy and properties are off, a new portrait of the
// root is refused, the editor refuses to close, and a close of the window waits for the end.
TEST_F(PhasePortraitTest, AComputationHoldsOffWhatWouldDisturbIt) {
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Command({Choose(0, 0.001, 60.0)}));
  PhasePortraitForm* w = Window();
  ASSERT_NE(w, nullptr);
  const int64_t full = w->portrait.plots->points.count;
  struct Seen {
    bool ran = false, editorEnabled = true, windowEnabled = false;
    bool copyEnabled = true, propertiesEnabled = true, portraitEnabled = true;
    bool editorMayClose = true, loopOnStack = false;
    int dialogsBefore = 0;
  } seen;
  const std::u16string path = ScratchPath(u"phase_busy.xls");
  g_appDialogs.saveAnswers = {path};
  DriveModal({[&] {
    if (!w->computing) return false;
    seen.ran = true;
    seen.editorEnabled = IsWindowEnabled(editor->hwnd) != FALSE;
    seen.windowEnabled = IsWindowEnabled(w->hwnd) != FALSE;
    seen.copyEnabled = RibbonEnabled(CMD_COPY);
    seen.propertiesEnabled = RibbonEnabled(CMD_PROPERTIES);
    seen.portraitEnabled = RibbonEnabled(CMD_PHASE_PORTRAIT);
    seen.editorMayClose = editor->QueryClose();
    seen.loopOnStack = LoopGuard::Count(w->hwnd) == 1;
    main->ShowPhasePortrait();  // refused: no dialog
    for (int id : {static_cast<int>(kPPNextCommand), static_cast<int>(kPPExportCommand),
                   static_cast<int>(kPPAutoScaleCommand), static_cast<int>(CMD_PROPERTIES)})
      PostMessageW(w->hwnd, WM_COMMAND, id, 0);
    PostMessageW(w->hwnd, QM_LBUTTONDOWN, reinterpret_cast<WPARAM>(w->plotBox->hwnd), MAKELPARAM(10, 10));
    PostMessageW(editor->hwnd, WM_CLOSE, 2, 0);
    PostMessageW(w->hwnd, WM_CLOSE, 2, 0);
    return true;
  }});
  HWND window = w->hwnd;
  SendMessageW(w->hwnd, WM_COMMAND, kPPNextCommand, 0);
  ASSERT_TRUE(seen.ran);
  EXPECT_FALSE(seen.editorEnabled);
  EXPECT_TRUE(seen.windowEnabled);
  EXPECT_FALSE(seen.copyEnabled);
  EXPECT_FALSE(seen.propertiesEnabled);
  EXPECT_FALSE(seen.portraitEnabled);
  EXPECT_FALSE(seen.editorMayClose);
  EXPECT_TRUE(seen.loopOnStack);
  ASSERT_TRUE(IsWindow(window)) << "nothing destroyed under the loop";
  EXPECT_EQ(OpenForm<Dialog>(), nullptr);
  EXPECT_EQ(w->portrait.Count(), 1) << "a busy root adds no trajectory";
  EXPECT_EQ(w->portrait.endTime, 120.0) << "the posted \"Далее\" did nothing";
  EXPECT_LT(w->portrait.plots->points.count, ExpectedCount(0.001, 120.0)) << "the close stopped the computation";
  EXPECT_GE(w->portrait.plots->points.count, full / 60);
  EXPECT_EQ(g_appDialogs.saveDialogs, 0) << "the posted export did nothing";
  EXPECT_FALSE(w->band.down) << "the posted press did nothing";
  EXPECT_TRUE(IsWindowEnabled(editor->hwnd)) << "enabled again";
  PumpPending();
  PumpPending();
  EXPECT_FALSE(IsWindow(window)) << "the close ran after the computation";
  EXPECT_TRUE(IsWindow(editor->hwnd)) << "the editor refused to close";
}

// The main window's close during a computation stops it; the close comes again afterwards (and is
// refused here by a modified scheme's "Cancel").
TEST_F(PhasePortraitTest, MainWindowCloseWaitsForTheComputation) {
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Command({Choose(0, 0.001, 60.0)}));
  PhasePortraitForm* w = Window();
  ASSERT_NE(w, nullptr);
  EditorForm::MarkModified(editor, true);
  g_appDialogs.messageAnswer = IDCANCEL;
  g_appDialogs.messages.clear();
  bool intactInside = false;
  DriveModal({[&] {
    if (!w->computing) return false;
    PostMessageW(main->hwnd, WM_CLOSE, 0, 0);
    return true;
  }});
  HWND window = w->hwnd;
  SendMessageW(w->hwnd, WM_COMMAND, kPPNextCommand, 0);
  intactInside = IsWindow(window) && IsWindow(editor->hwnd);
  EXPECT_TRUE(intactInside);
  EXPECT_TRUE(g_appDialogs.messages.empty()) << "nothing asked under the loop";
  EXPECT_LT(w->portrait.plots->points.count, ExpectedCount(0.001, 120.0)) << "the close stopped it";
  PumpPending();
  PumpPending();
  EXPECT_FALSE(g_appDialogs.messages.empty()) << "the close ran afterwards and asked to save";
  EXPECT_TRUE(IsWindow(main->hwnd));
  EXPECT_FALSE(LoopGuard::AnyRunning());
}

TEST_F(PhasePortraitTest, FailingBlockColoursExportAndCopy) {
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Command({Choose(0)}));
  PhasePortraitForm* w = Window();
  ASSERT_NE(w, nullptr);
  const int64_t first = w->portrait.plots->points.count;
  // The time constant follows k: k = 0 fails the reset; the sweep 0..0.5 runs 0.5 first.
  BlockHarness::SetTexts(Oscillator(), {u"1.5", u"k"});
  g_ppSweepFrom = 0;
  g_ppSweepTo = 0.5;
  g_ppSweepStep = 0.5;
  g_appDialogs.messages.clear();
  ASSERT_TRUE(Command({[] {
    Dialog* d = OpenForm<Dialog>();
    if (!d) return false;
    d->fromEdit->SetValue(0);
    d->toEdit->SetValue(0.5);
    d->sweepStepEdit->SetValue(0.5);
    return Choose(0, kStep, kPeriod, true)();
  }}));
  ASSERT_EQ(w->portrait.Count(), 3);
  const PPPlot* half = w->portrait.plots;
  const PPPlot* zero = half->next;
  const PPPlot* old = zero->next;
  EXPECT_EQ(std::u16string(half->GetLabel()), u"x : dX/dt. При k=0.5");
  EXPECT_EQ(half->points.count, ExpectedCount(kStep, kPeriod));
  EXPECT_EQ(zero->points.count, 0) << "failed";
  EXPECT_EQ(old->points.count, first) << "a later trajectory keeps its points";
  ASSERT_FALSE(g_appDialogs.messages.empty());
  EXPECT_NE(g_appDialogs.messages.back().find(u"Постоянная времени"), std::u16string::npos);
  EXPECT_TRUE(Oscillator()->flags & blk::BLOCK_SELECTED) << "the failing block is shown";

  // Colours: a chosen one is stored at once, a cancelled dialog keeps it.
  const COLORREF original = half->colour;
  COLORREF kept = 0, chosen = 0;
  int rows = 0;
  DriveModal({[&] {
    auto* d = OpenForm<PPPropertyDialog>();
    if (!d) return false;
    rows = d->grid->rowCount;
    d->grid->SelectCell(0, 1);
    d->grid->BeginEdit();
    kept = half->colour;
    g_appDialogs.colourAnswer = 0x123456;
    d->grid->BeginEdit();
    chosen = half->colour;
    g_appDialogs.colourAnswer = static_cast<COLORREF>(-1);
    PostMessageW(d->hwnd, QM_MODALRESULT, 2, 0);
    return true;
  }});
  SendMessageW(w->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
  EXPECT_EQ(rows, 4) << "a header and three trajectories";
  EXPECT_EQ(kept, original);
  EXPECT_EQ(chosen, 0x123456u);

  // Export through the save dialog: the byte-order mark and the table that Copy puts on the clipboard.
  const std::u16string path = ScratchPath(u"фазовый портрет.xls");
  g_appDialogs.saveAnswers = {path};
  SendMessageW(w->hwnd, WM_COMMAND, kPPExportCommand, 0);
  CMemoryStream table;
  ASSERT_TRUE(WriteExport(table, w->portrait.plots));
  const std::string bytes = ReadFileBytes(path);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(bytes.substr(2), std::string(reinterpret_cast<const char*>(table.GetData()), table.GetSize()));
  SendMessageW(main->hwnd, WM_COMMAND, CMD_COPY, 0);
  ASSERT_TRUE(OpenClipboard(main->hwnd));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  std::u16string copied = data ? reinterpret_cast<const char16_t*>(GlobalLock(data)) : u"";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(copied, StreamText(table));
}

// A triangle between -1e308 and 1e308 (a span no double holds) against its slope of ±5e307: the
// trajectory spreads over the picture under its grid as a small one does, and the range bar's
// thumb fills its track.
TEST_F(PhasePortraitTest, TrajectoryNearTheLargestDoubleDrawsAsASmallOne) {
  Scheme stored;
  blk::Block* triangle = CreateBlock(&stored, "TriangleGenerator");
  BlockHarness::SetTexts(triangle, {u"-1e308", u"4", u"1e308", u"4"});
  BlockHarness::Connect(triangle, 0, CreateBlock(&stored, "Point"), 0);
  const std::u16string path = ScratchPath(u"triangle portrait.dalv");
  ASSERT_EQ(SaveDalvFile(path.c_str(), &stored), DalvSaveResult::Ok);
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->LoadFromFile(path.c_str()));
  ASSERT_TRUE(Command({Choose(0, kStep, 16.0)}));
  PhasePortraitForm* w = Window();
  ASSERT_NE(w, nullptr);
  ShowWindow(w->hwnd, SW_MAXIMIZE);
  PumpPending();
  RedrawWindow(w->plotBox->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_NE(w->bitmapDC, nullptr);
  const PhasePortraitView& view = w->view;
  EXPECT_NEAR(view.x.hi / 1e308, 1.1, 1e-6);
  EXPECT_LT(view.Column(-5e307), view.width / 3);
  EXPECT_GT(view.Column(5e307), view.width * 2 / 3);
  EXPECT_GE(view.VerticalGridLines().size(), 3u);
  EXPECT_GE(view.HorizontalGridLines().size(), 3u);
  const PPPlot* plot = w->portrait.plots;
  for (int64_t i = 100; i < plot->points.count; i += 250) {
    const PPPlot::Item& p = plot->points.items[i];
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
    EXPECT_EQ(GetPixel(w->bitmapDC, view.Column(p.x), view.Row(p.y)), plot->colour) << "point " << i;
  }
  RECT track;
  GetClientRect(w->xBar->hwnd, &track);
  const layout::ThumbSpan thumb = w->xBar->GetThumb();
  EXPECT_LE(thumb.t1, 2);
  EXPECT_GE(thumb.t2, track.right - 2);
  RedrawWindow(main->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"phase_portrait_1e308.png"));
  PostMessageW(w->hwnd, WM_CLOSE, 2, 0);
  PumpPending();
  CloseAllChildren();
  DeleteFileAt(path.c_str());
}

// The sweep page, then three spirals (k = 0.5, 1, 1.5): a trajectory's colour on its path, the
// dotted cross-hair of the read-out with the point's label in the status bar, and the screenshots.
TEST_F(PhasePortraitTest, SweepPictureAndReadOut) {
  ASSERT_NE(editor, nullptr);
  g_ppSweepFrom = 0.5;
  g_ppSweepTo = 1.5;
  g_ppSweepStep = 0.5;
  bool shot = false;
  ASSERT_TRUE(Command({[&] {
    Dialog* d = OpenForm<Dialog>();
    if (!d) return false;
    d->xList->SelectItem(0);
    d->sweepRadio->Click();
    d->variableList->SelectItem(0);
    d->EnableSweep(true);  // what the radio's posted click does
    d->tabs->SetActiveTab(1);
    RedrawWindow(d->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    shot = SaveScreenshot(d->hwnd, u"phase_portrait_sweep.png");
    return Choose(0, kStep, 30.0, true)();
  }}));
  EXPECT_TRUE(shot);
  PhasePortraitForm* w = Window();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->portrait.Count(), 3);
  EXPECT_EQ(std::u16string(w->portrait.plots->GetLabel()), u"x : dX/dt. При k=1.5");
  ShowWindow(w->hwnd, SW_MAXIMIZE);
  PumpPending();
  RedrawWindow(w->plotBox->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_NE(w->bitmapDC, nullptr);
  const PPPlot* last = w->portrait.plots;
  while (last->next) last = last->next;  // drawn last: nothing covers it
  const PPPlot::Item& p = last->points.items[last->points.count / 5];
  const int c = w->view.Column(p.x), r = w->view.Row(p.y);
  EXPECT_EQ(GetPixel(w->bitmapDC, c, r), last->colour);
  // The read-out snaps to the trajectory near the mouse.
  SendMessageW(w->hwnd, QM_MOUSEMOVE, reinterpret_cast<WPARAM>(w->plotBox->hwnd), MAKELPARAM(c + 3, r));
  ASSERT_GE(w->crossColumn, 0);
  EXPECT_LE(std::abs(w->crossColumn - c), 3);
  EXPECT_LE(std::abs(w->crossRow - r), 3);
  RedrawWindow(w->plotBox->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(w->plotBox->hwnd);
  // Dotted: along the cross-hair's column some pixels are black and some white, near the top.
  int black = 0, white = 0;
  for (int y = 2; y < 40; ++y) {
    COLORREF px = GetPixel(dc, w->crossColumn, y);
    black += px == 0;
    white += px == 0xFFFFFF;
  }
  ReleaseDC(w->plotBox->hwnd, dc);
  EXPECT_GT(black, 5);
  EXPECT_GT(white, 5);
  wchar_t label[128] = {};
  SendMessageW(w->statusBar->hwnd, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(label));
  EXPECT_NE(std::wstring(label).find(L"x : dX/dt. При k="), std::wstring::npos);
  RedrawWindow(main->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"phase_portrait.png"));
  // The zoom buttons keep the cross-hair's pixel; "Автомасштаб" removes it.
  const int column = w->crossColumn;
  SendMessageW(w->hwnd, WM_COMMAND, kPPZoomInCommand, 0);
  EXPECT_EQ(w->crossColumn, column);
  SendMessageW(w->hwnd, WM_COMMAND, kPPAutoScaleCommand, 0);
  EXPECT_EQ(w->crossColumn, -1);
}

}  // namespace
