// The transient process in the real main window: the setup dialog, the window and its runs,
// nested requests during a run, separate bands, the clipboard table, the export, levels near the
// largest double drawn as small ones, and screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

#include "analysis/ht_form.h"
#include "analysis/ht_setup_dialog.h"
#include "analysis/transient_table.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/table_export.h"
#include "analysis/transient_view.h"
#include "app_test_env.h"
#include "blocks/sampling.h"
#include "model/dalv_file.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "platform/wide.h"
#include "platform/file.h"
#include "support/block_harness.h"
#include "support/file_links.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"
#include "support/user_keys_ui.h"
#include "ui/edits.h"
#include "ui/form.h"
#include "ui/grid.h"
#include "ui/length_bar.h"
#include "ui/list_controls.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"
#include "ui/ribbon.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"

namespace {

// What the next setup dialog does: the action runs inside its modal loop and answers the result.
std::function<int(HtSetupDialog*)> g_dialogAction;
int g_dialogsSeen = 0;
UINT_PTR g_dialogTimer = 0;

HtSetupDialog* FindSetupDialog() {
  for (int64_t i = 0; i < g_formList.count; ++i)
    if (auto* dialog = dynamic_cast<HtSetupDialog*>(g_formList.items[i]); dialog && dialog->created) return dialog;
  return nullptr;
}

void CALLBACK AnswerTransientSetup(HWND, UINT, UINT_PTR, DWORD) {
  HtSetupDialog* dialog = FindSetupDialog();
  if (!dialog) return;
  ++g_dialogsSeen;
  int result = g_dialogAction ? g_dialogAction(dialog) : kModalOk;
  PostMessageW(dialog->hwnd, QM_MODALRESULT, static_cast<WPARAM>(result), 0);
}

class TransientProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_appDialogs.saveAnswers.clear();
    g_appDialogs.saveProposals.clear();
    g_appDialogs.shellLog.clear();
    g_appDialogs.colourAnswer = static_cast<COLORREF>(-1);
    g_calcStep = 10000.0;
    g_calcPeriod = 10.0;
    g_separatePlots = false;
    g_dialogsSeen = 0;
    g_dialogAction = nullptr;
    g_dialogTimer = SetTimer(nullptr, 0, 10, AnswerTransientSetup);
  }
  void TearDown() override {
    KillTimer(nullptr, g_dialogTimer);
    g_dialogAction = nullptr;
    CloseAllChildren();
    // Loading a scheme selects "Главная"; the shell's tests expect the ribbon as it starts.
    if (CQelRibbonCategory* start = main->firstCategory->next->next) start->Select(true);
  }

  EditorForm* OpenFixture(const char* name) {
    return OpenFile(FixturePath((std::string("transient/") + name).c_str()));
  }
  EditorForm* OpenFile(const std::u16string& path) {
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    EXPECT_NE(editor, nullptr);
    if (!editor) return nullptr;
    EXPECT_TRUE(editor->LoadFromFile(path.c_str()));
    return editor;
  }
  void RunCommand() { SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSIENT, 0); }
  // The step_lag scheme in an editor, run `runs` times with the dialog's defaults: its window.
  HtForm* RunStepLag(int runs = 1) {
    editor = OpenFixture("step_lag.dalv");
    if (!editor) return nullptr;
    for (int i = 0; i < runs; ++i) RunCommand();
    return Window(editor->scheme);
  }
  HtForm* Window(Scheme* root) { return static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), root)); }

  // Samples a run from 0 takes: the loop adds dt to the time as the run does.
  static uint64_t ExpectedCount(double step, double period) {
    uint64_t n = 0;
    double t = 0;
    do {
      ++n;
      t += step;
    } while (t <= period);
    return n;
  }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
};

TEST_F(TransientProcessTest, FirstRunMakesTheWindowWithTheDefaultRule) {
  editor = OpenFixture("step_lag.dalv");
  ASSERT_NE(editor, nullptr);
  bool editable = false;
  double shownStep = 0, shownPeriod = 0;
  g_dialogAction = [&](HtSetupDialog* d) {
    editable = d->stepEdit && d->periodEdit && !d->stepText;
    EXPECT_TRUE(SaveScreenshot(d->hwnd, u"transient_setup.png"));
    // The hint line shows whole, whatever the font: the dialog is at least as wide as laid out and
    // wide enough for the line with the margins the grid keeps.
    RECT client, frame, hint = {};
    GetClientRect(d->hwnd, &client);
    GetWindowRect(d->hwnd, &frame);
    for (HWND w = GetWindow(d->hwnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      wchar_t text[128] = {};
      GetWindowTextW(w, text, 128);
      const std::u16string caption = reinterpret_cast<const char16_t*>(text);
      if (caption.rfind(u"Отметьте интересующие точки", 0) != 0) continue;
      GetWindowRect(w, &hint);
      MapWindowPoints(nullptr, d->hwnd, reinterpret_cast<POINT*>(&hint), 2);
    }
    EXPECT_GE(frame.right - frame.left, 450);
    EXPECT_GT(hint.right, hint.left) << "the hint label is there";
    EXPECT_LE(hint.right + 8, client.right) << "the hint line ends inside the dialog";
    RECT grid;
    GetWindowRect(d->grid->hwnd, &grid);
    EXPECT_EQ(grid.right - grid.left, client.right - 16) << "the grid spans the widened dialog";
    if (editable) {
      shownStep = d->stepEdit->GetValue();
      shownPeriod = d->periodEdit->GetValue();
    }
    return kModalOk;
  };
  RunCommand();
  EXPECT_EQ(g_dialogsSeen, 1);
  EXPECT_TRUE(editable) << "a first run edits step and period";
  EXPECT_DOUBLE_EQ(shownStep, 0.002);
  EXPECT_DOUBLE_EQ(shownPeriod, 10.0);
  HtForm* w = Window(editor->scheme);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsIdle());
  EXPECT_EQ(w->run.step, 0.002);
  EXPECT_EQ(w->run.period, 10.0);
  ASSERT_EQ(w->plots.count, 1);
  const HtPlot& y = *w->plots.items[0];
  EXPECT_EQ(std::u16string(y.name), u"y");
  EXPECT_EQ(y.count, ExpectedCount(0.002, 10.0));
  double t = (y.count - 1) * 0.002;
  EXPECT_NEAR(y.samples[y.count - 1], 5 * (1 - std::exp(-t / 2)), 5e-3);
  EXPECT_EQ(w->view.viewStart, 0);
  EXPECT_EQ(w->view.viewEnd, w->run.time);
  EXPECT_TRUE(IsWindowEnabled(editor->hwnd)) << "the scheme's windows are enabled again";

  // "Далее" appends the next period without a gap.
  uint64_t before = y.count;
  double oldTime = w->run.time;
  SendMessageW(w->hwnd, WM_COMMAND, kHtNextCommand, reinterpret_cast<LPARAM>(w->nextButton->hwnd));
  EXPECT_GT(y.count, before + 4000);
  EXPECT_EQ(w->view.viewStart, oldTime);
  EXPECT_NEAR(y.samples[before] - y.samples[before - 1], 0.002 * (5 - y.samples[before - 1]) / 2, 1e-12);

  // The clipboard holds the window's table in Windows-1251 (its Greek letter as '?').
  w->plots.items[0]->SetName(u"y\u03B1");
  SendMessageW(main->hwnd, WM_COMMAND, CMD_COPY, 0);
  CMemoryStream expected;
  ASSERT_TRUE(WriteTransientTable(expected, w->plots, w->run.step, false));
  // Beside it the UTF-16 table, which keeps a name's characters that Windows-1251 lacks.
  CMemoryStream expectedWide;
  ASSERT_TRUE(WriteTransientTable(expectedWide, w->plots, w->run.step, true));
  ASSERT_TRUE(OpenClipboard(main->hwnd));
  HANDLE data = GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  std::string text = static_cast<const char*>(GlobalLock(data));
  GlobalUnlock(data);
  HANDLE wideData = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wideData, nullptr);
  std::u16string wideText = AsU16(static_cast<const wchar_t*>(GlobalLock(wideData)));
  GlobalUnlock(wideData);
  CloseClipboard();
  EXPECT_EQ(text.substr(0, 3), "t\ty");
  EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(expected.GetData()), expected.GetSize()));
  EXPECT_EQ(text.substr(0, 5), "t\ty?\r");
  EXPECT_TRUE(wideText.substr(0, 5) == u"t\ty\u03B1\r");
  EXPECT_TRUE(wideText == std::u16string(reinterpret_cast<const char16_t*>(expectedWide.GetData()),
                                         static_cast<size_t>(expectedWide.GetSize() / 2)));
}

TEST_F(TransientProcessTest, SecondRunShowsTheStepReadOnlyAndRenamesTheOldCurve) {
  HtForm* w = RunStepLag();
  ASSERT_NE(w, nullptr);
  bool readOnly = false;
  std::u16string stepShown;
  bool stepFits = false;
  g_calcStep = 0.01;  // the window's step wins over the process-wide one
  g_dialogAction = [&](HtSetupDialog* d) {
    readOnly = !d->stepEdit && !d->periodEdit && d->stepText;
    if (d->stepText) {
      // The step shows whole (its exponent was cut to "1.000000e-0", read as 1).
      HWND field = d->stepText->hwnd;
      wchar_t text[64] = {};
      GetWindowTextW(field, text, 64);
      stepShown = AsU16(text);
      HDC dc = GetDC(field);
      HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(field, WM_GETFONT, 0, 0)));
      SIZE size = {};
      GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
      SelectObject(dc, font);
      ReleaseDC(field, dc);
      RECT area = {};
      SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
      stepFits = size.cx <= area.right - area.left;
    }
    d->grid->SetCellText(0, 1, nullptr);  // untick the only curve: the run still takes place
    return kModalOk;
  };
  const uint64_t oldCount = w->plots.items[0]->count;
  w->run.time = 123;
  const double step = w->run.step;
  w->run.step = 1e-5;  // shown with its exponent
  g_dialogAction = [&, next = g_dialogAction](HtSetupDialog* d) {
    w->run.step = step;
    return next(d);
  };
  RunCommand();
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(stepFits) << "the step shown whole: \"" << Utf8(stepShown) << "\"";
  EXPECT_EQ(g_calcStep, 0.002);
  ASSERT_EQ(w->plots.count, 1) << "no new curve: the window shows the old one only";
  EXPECT_EQ(w->plots.items[0]->point, nullptr);
  EXPECT_EQ(w->plots.items[0]->count, oldCount) << "the old curve keeps its samples and stops sampling";
  EXPECT_NEAR(w->run.time, 10.0, 0.01) << "a new run from time 0";
}

TEST_F(TransientProcessTest, ColourDialogAndCancel) {
  editor = OpenFixture("step_lag.dalv");
  ASSERT_NE(editor, nullptr);
  COLORREF kept = 0, chosen = 0, original = 0;
  std::u16string noRowMessage, missingMessage;
  g_dialogAction = [&](HtSetupDialog* d) {
    HtPlot* curve = d->curves.items[0];
    original = curve->colour;
    d->grid->SelectCell(1, 1);
    d->grid->BeginEdit();  // the colour dialog, cancelled
    kept = curve->colour;
    g_appDialogs.colourAnswer = 0x123456;
    d->grid->BeginEdit();
    chosen = curve->colour;
    d->grid->currentCell = {0, 0};  // the header row
    SendMessageW(d->hwnd, WM_COMMAND, kShowOnSchemeCommand, 0);
    if (!g_appDialogs.messages.empty()) noRowMessage = g_appDialogs.messages.back();
    d->grid->currentCell = {0, 1};
    curve->SetName(u"нет такой");
    SendMessageW(d->hwnd, WM_COMMAND, kShowOnSchemeCommand, 0);
    if (!g_appDialogs.messages.empty()) missingMessage = g_appDialogs.messages.back();
    return kModalCancel;
  };
  RunCommand();
  EXPECT_EQ(kept, original) << "a cancelled colour dialog keeps the colour";
  EXPECT_EQ(chosen, 0x123456u);
  EXPECT_EQ(noRowMessage, u"Выберите точку!");
  EXPECT_EQ(missingMessage, u"Точка не найдена!");
  EXPECT_EQ(Window(editor->scheme), nullptr) << "cancel: no window";
}

// Two view points without names (a stored file's; the open renames none of them) on the constants
// 1 and 2: the setup dialog's "show on the scheme" on the second curve selects the second point,
// and each curve samples its own point, not the first of the name twice.
TEST_F(TransientProcessTest, TwoUnnamedPointsEachShowAndSampleTheirOwn) {
  Scheme stored;
  blk::Block* points[2] = {};
  for (int i = 0; i < 2; ++i) {
    blk::Block* source = CreateBlock(&stored, "IdentityGenerator");
    BlockHarness::SetTexts(source, {i == 0 ? u"1" : u"2"});
    points[i] = CreateBlock(&stored, "Point");
    BlockHarness::Connect(source, 0, points[i], 0);
  }
  const std::u16string path = ScratchPath(u"unnamed points.dalv");
  ASSERT_EQ(SaveDalvFile(path.c_str(), &stored), DalvSaveResult::Ok);
  editor = OpenFile(path);
  ASSERT_NE(editor, nullptr);
  std::vector<bool> selected;
  g_dialogAction = [&](HtSetupDialog* d) {
    d->grid->currentCell = {0, 2};
    SendMessageW(d->hwnd, WM_COMMAND, kShowOnSchemeCommand, 0);
    for (blk::Block* b = editor->scheme->firstBlock; b; b = b->next)
      if (dynamic_cast<blk::Point*>(b)) selected.push_back((b->flags & blk::BLOCK_SELECTED) != 0);
    return kModalOk;
  };
  RunCommand();
  EXPECT_EQ(selected, (std::vector<bool>{false, true})) << "the second curve's point shown";
  HtForm* w = Window(editor->scheme);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->plots.count, 2);
  for (int64_t i = 0; i < 2; ++i) {
    const HtPlot* plot = w->plots.items[i];
    ASSERT_GT(plot->count, 1u);
    EXPECT_EQ(plot->samples[plot->count - 1], static_cast<double>(i + 1)) << "curve " << i;
  }
  DeleteFileAt(path.c_str());
}

// A triangle between levels near the largest double draws as one between small levels: a line
// rising and falling across the plot under a value axis with its labels (it drew vertical lines at
// the minima and no value labels, every other sample mapped beyond the picture); -1e308..1e308,
// whose span no double holds, too.
TEST_F(TransientProcessTest, LevelsNearTheLargestDoubleDrawAsSmallOnes) {
  const struct {
    const char16_t* low;
    const char16_t* high;
    const char16_t* name;
  } cases[] = {{u"-8", u"8", u"triangle_8"}, {u"-8e307", u"8e307", u"triangle_8e307"},
               {u"-1e308", u"1e308", u"triangle_1e308"}};
  for (const auto& c : cases) {
    const std::string name = Utf8(c.name);
    Scheme stored;
    blk::Block* triangle = CreateBlock(&stored, "TriangleGenerator");
    BlockHarness::SetTexts(triangle, {c.low, u"1", c.high, u"1"});
    blk::Block* point = CreateBlock(&stored, "Point");
    BlockHarness::Connect(triangle, 0, point, 0);
    const std::u16string path = ScratchPath((std::u16string(c.name) + u".dalv").c_str());
    ASSERT_EQ(SaveDalvFile(path.c_str(), &stored), DalvSaveResult::Ok);
    editor = OpenFile(path);
    ASSERT_NE(editor, nullptr);
    RunCommand();
    HtForm* w = Window(editor->scheme);
    ASSERT_NE(w, nullptr) << name;
    ShowWindow(w->hwnd, SW_MAXIMIZE);
    PumpPending();
    const COLORREF colour = RGB(255, 0, 0);  // apart from the black axes and labels
    w->plots.items[0]->colour = colour;
    w->RenderPlots();
    ASSERT_NE(w->bitmap, nullptr) << name;
    const std::vector<AxisGridLine> values = ValueGridLines(w->view, nullptr, 0, w->view.height);
    ASSERT_GE(values.size(), 4u) << name;
    EXPECT_EQ(values.back().label, c.high) << name;

    // The curve's pixels, column by column right of the value axis: each column holds a short
    // piece of the slopes, and the curve reaches the top and the bottom quarter of the plot.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, w->bitmap);
    const int top = 20, bottom = w->view.height - 30, rows = bottom - top;
    int tallest = 0, highest = bottom, lowest = top, columns = 0;
    for (int x = TimeToX(w->view, 0) + 4; x < w->view.width - 12; ++x) {
      int first = -1, last = -1;
      for (int y = 0; y < w->view.height; ++y)
        if (GetPixel(dc, x, y) == colour) {
          if (first < 0) first = y;
          last = y;
        }
      if (first < 0) continue;
      ++columns;
      tallest = std::max(tallest, last - first);
      highest = std::min(highest, first);
      lowest = std::max(lowest, last);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_GT(columns, PlotWidth(w->view) * 3 / 4) << name;
    EXPECT_LT(tallest, rows / 8) << name << ": a vertical line";
    EXPECT_LT(highest, top + rows / 4) << name;
    EXPECT_GT(lowest, bottom - rows / 4) << name;
    RedrawWindow(main->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (int i = 0; i < 10; ++i) {
      PumpPending();
      Sleep(10);
    }
    EXPECT_TRUE(SaveScreenshot(main->hwnd, (u"transient_" + std::u16string(c.name) + u".png").c_str()));

    // A rubber band over nearly every row (a window still wider than a double holds at ±1e308),
    // then the scroll bar and the wheel move that window up and down within the range.
    HWND box = w->plotBox->hwnd;
    auto mouse = [&](UINT message, int x, int y) {
      SendMessageW(w->hwnd, message, reinterpret_cast<WPARAM>(box), MAKELPARAM(x, y));
    };
    mouse(QM_LBUTTONDOWN, TimeToX(w->view, 2), top + 10);
    mouse(QM_MOUSEMOVE, TimeToX(w->view, 6), bottom - 10);
    mouse(QM_LBUTTONUP, TimeToX(w->view, 6), bottom - 10);
    ASSERT_TRUE(IsValueZoomed(w->view)) << name;
    const double zoomedMin = w->view.viewMin;
    SendMessageW(w->hwnd, QM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(box));
    EXPECT_GT(w->view.viewMin, zoomedMin) << name;
    EXPECT_LE(w->view.viewMax, w->view.rangeMax * (1 + 1e-9)) << name;
    SendMessageW(w->hwnd, QM_MOUSEWHEEL, MAKEWPARAM(0, -120), reinterpret_cast<LPARAM>(box));
    EXPECT_LT(w->view.viewMin, zoomedMin) << name;
    EXPECT_GE(w->view.viewMin, w->view.rangeMin) << name;
    EXPECT_FALSE(ValueGridLines(w->view, nullptr, 0, w->view.height).empty()) << name;
    CloseAllChildren();
    DeleteFileAt(path.c_str());
  }
}

TEST_F(TransientProcessTest, NestedRequestsDuringARunWaitForIt) {
  editor = OpenFixture("step_lag.dalv");
  ASSERT_NE(editor, nullptr);
  struct Probe {
    MainForm* main;
    Scheme* root;
    bool transientEnabled = true;
  } probe{main, editor->scheme};
  main->ShowTransientProcess(
      [](void* data) {
        auto* p = static_cast<Probe*>(data);
        auto* w = static_cast<HtForm*>(p->main->FindChildForm(typeid(HtForm), p->root));
        // Reached through the run's pump: a new run of the root and a close.
        PostMessageW(p->main->hwnd, WM_COMMAND, CMD_TRANSIENT, 0);
        PostMessageW(w->hwnd, WM_CLOSE, 2, 0);
      },
      &probe);
  EXPECT_EQ(g_dialogsSeen, 1) << "CMD_TRANSIENT during the run opened no dialog";
  HtForm* w = Window(editor->scheme);
  ASSERT_NE(w, nullptr) << "the window outlived its run";
  EXPECT_EQ(w->plots.items[0]->count, ExpectedCount(0.002, 10.0)) << "the run went to its end";
  HWND window = w->hwnd;
  PumpPending();
  PumpPending();
  EXPECT_FALSE(IsWindow(window)) << "the close was carried out after the run";
}

TEST_F(TransientProcessTest, NextDuringARunStopsIt) {
  editor = OpenFixture("step_lag.dalv");
  ASSERT_NE(editor, nullptr);
  struct Probe {
    MainForm* main;
    Scheme* root;
  } probe{main, editor->scheme};
  main->ShowTransientProcess(
      [](void* data) {
        auto* p = static_cast<Probe*>(data);
        auto* w = static_cast<HtForm*>(p->main->FindChildForm(typeid(HtForm), p->root));
        PostMessageW(w->hwnd, WM_COMMAND, kHtNextCommand, reinterpret_cast<LPARAM>(w->nextButton->hwnd));
      },
      &probe);
  HtForm* w = Window(editor->scheme);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsIdle());
  EXPECT_EQ(w->plots.items[0]->count, 1000u) << "stopped after the step of the first pump";
  EXPECT_EQ(w->view.viewEnd, w->run.time);
}

TEST_F(TransientProcessTest, SeparateModeDrawsTwoBands) {
  HtForm* w = RunStepLag(2);  // "y1" (recorded) and "y"
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->plots.count, 2);
  g_separatePlots = true;
  w->UpdateSeparateMode();
  EXPECT_TRUE(w->view.separate);
  ASSERT_NE(w->bitmap, nullptr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, w->bitmap);
  const int x = w->view.width - 3, h = w->view.height;
  EXPECT_EQ(GetPixel(dc, x, 2), 0xFFFFFFu) << "first band white";
  EXPECT_EQ(GetPixel(dc, x, h - 3), 0xEEFFEEu) << "second band pale green";
  SelectObject(dc, old);
  DeleteDC(dc);
  w->separateButton->SetDown(false);
  SendMessageW(w->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(w->separateButton->hwnd));
  EXPECT_FALSE(g_separatePlots);
  EXPECT_FALSE(w->view.separate);
  // The picture a user sees.
  ShowWindow(w->hwnd, SW_MAXIMIZE);
  PumpPending();
  w->RenderPlots();
  RedrawWindow(main->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  for (int i = 0; i < 10; ++i) {
    PumpPending();
    Sleep(10);
  }
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"transient_process.png"));
}

// "Разнести графики" pressed by a click in one scheme's window: a new run in another scheme's window
// (its "Добавить" clicked) takes that setting, drawing its curves in bands, and its toggle shows it
// pressed. (It drew bands under a toggle shown up; a click on it then set them apart again.)
TEST_F(TransientProcessTest, ANewRunShowsTheSeparateSettingOfAnotherWindowItTakes) {
  HtForm* first = RunStepLag();
  ASSERT_NE(first, nullptr);
  EditorForm* sine = OpenFixture("sine_oscillatory.dalv");
  ASSERT_NE(sine, nullptr);
  RunCommand();
  HtForm* second = Window(sine->scheme);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  SetForegroundWindow(main->hwnd);
  for (auto [window, button] : {std::pair{first, first->separateButton}, std::pair{second, second->addButton}}) {
    window->BringToFront();
    PumpPending();
    RECT r;
    GetClientRect(button->hwnd, &r);
    UserClick(button->hwnd, {r.right / 2, r.bottom / 2});
    user_mouse::RunLoopFor(100);
  }
  ASSERT_TRUE(g_separatePlots) << "pressed in the first window";
  ASSERT_GE(second->plots.count, 2) << "the new run's curve beside the recorded one";
  EXPECT_TRUE(second->view.separate);
  EXPECT_TRUE(second->separateButton->down) << "the toggle shows the setting the window draws by";
}

TEST_F(TransientProcessTest, ExportWritesUtf16AndOpensExcel) {
  HtForm* w = RunStepLag();
  ASSERT_NE(w, nullptr);
  const std::u16string path = ScratchPath(u"экспорт с пробелами.xls");
  g_appDialogs.saveAnswers = {path};
  SendMessageW(w->hwnd, WM_COMMAND, kHtExportCommand, 0);
  CMemoryStream expected;
  ASSERT_TRUE(expected.WriteUInt16(0xFEFF));
  ASSERT_TRUE(WriteTransientTable(expected, w->plots, w->run.step, true));
  std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected.GetData()), expected.GetSize()));
  ASSERT_EQ(g_appDialogs.shellLog.size(), 1u);
  EXPECT_EQ(g_appDialogs.shellLog[0], u"excel \"" + path + u"\"") << "a path with blanks stays one argument";

  // The second export proposes the first path; Excel missing: Explorer and a message.
  g_appDialogs.saveAnswers = {path};
  g_appDialogs.shellAnswer = 2;
  EXPECT_TRUE(ExportTable([](CStream&) { return true; }));
  g_appDialogs.shellAnswer = 42;
  ASSERT_EQ(g_appDialogs.saveProposals.size(), 2u);
  EXPECT_EQ(g_appDialogs.saveProposals[1], path);
  EXPECT_EQ(ReadFileBytes(path), std::string("\xFF\xFE", 2)) << "zero rows: the mark alone";
  ASSERT_EQ(g_appDialogs.shellLog.size(), 3u);
  EXPECT_EQ(g_appDialogs.shellLog[2], u"explorer /select,\"" + path + u"\"");
  EXPECT_EQ(g_appDialogs.messages.back(),
            u"Не удалось запустить Excel. Откройте файл \"" + path + u"\" самостоятельно!");

  // A failed write says so and leaves the earlier file whole, with no new file beside it; a
  // cancelled dialog does nothing.
  g_appDialogs.saveAnswers = {path};
  EXPECT_FALSE(ExportTable([](CStream& stream) { return stream.WriteUInt16(u'x') && false; }));
  EXPECT_EQ(ReadFileBytes(path), std::string("\xFF\xFE", 2));
  EXPECT_EQ(GetFileAttributesW(reinterpret_cast<const wchar_t*>((path + u".tmp").c_str())), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(g_appDialogs.messages.back(), u"Ошибка записи в файл \"" + path + u"\"!");
  // Through a symbolic link: the file it leads to, which a failed write keeps whole, and which the
  // link goes on leading to.
  const std::u16string target = ScratchPath(u"export target.xls"), link = ScratchPath(u"export link.xls");
  g_appDialogs.saveAnswers = {target};
  ASSERT_TRUE(ExportTable([](CStream&) { return true; }));
  ASSERT_TRUE(MakeSymbolicLink(link, target));
  g_appDialogs.saveAnswers = {link};
  EXPECT_FALSE(ExportTable([](CStream&) { return false; }));
  EXPECT_EQ(ReadFileBytes(target), std::string("\xFF\xFE", 2));
  g_appDialogs.saveAnswers = {link};
  EXPECT_TRUE(ExportTable([](CStream& stream) { return stream.WriteUInt16(u'x'); }));
  EXPECT_EQ(ReadFileBytes(target), std::string("\xFF\xFEx\0", 4));
  EXPECT_TRUE(IsSameFile(link.c_str(), target.c_str()));
  EXPECT_TRUE(DeleteSymbolicLink(link));
  DeleteFileAt(target.c_str());
  size_t messages = g_appDialogs.messages.size();
  EXPECT_FALSE(ExportTable([](CStream&) { return true; }));
  EXPECT_EQ(g_appDialogs.messages.size(), messages);

  // A file that cannot be created.
  const std::u16string badPath = u"Z:\\no\\such\\folder\\table.xls";
  g_appDialogs.saveAnswers = {badPath};
  EXPECT_FALSE(ExportTable([](CStream&) { return true; }));
  EXPECT_EQ(g_appDialogs.messages.back(),
            u"Невозможно создать файл \"" + badPath + u"\"! Возможно он уже открыт в Excel.");
}

TEST_F(TransientProcessTest, MouseZoomCursorAndProperties) {
  HtForm* w = RunStepLag();
  ASSERT_NE(w, nullptr);
  HWND box = w->plotBox->hwnd;
  auto mouse = [&](UINT message, int x, int y) {
    SendMessageW(w->hwnd, message, reinterpret_cast<WPARAM>(box), MAKELPARAM(x, y));
  };
  EXPECT_FALSE(IsWindowEnabled(w->undoZoomButton->hwnd));
  EXPECT_FALSE(IsWindowEnabled(w->zoomOutButton->hwnd)) << "zoom-out starts disabled";
  // The cursor over the curve reads it out in the status bar.
  const int x = TimeToX(w->view, 4.0);
  const int y = ValueToY(w->view, *w->plots.items[0], w->plots.items[0]->samples[2000]);
  mouse(QM_MOUSEMOVE, x, y);
  EXPECT_EQ(w->hovered, w->plots.items[0]);
  wchar_t part[64] = {};
  SendMessageW(w->statusBar->hwnd, SB_GETTEXTW, 2, reinterpret_cast<LPARAM>(part));
  std::wstring name = part;
  EXPECT_EQ(name.substr(name.find_first_not_of(L'\t')), L"y") << "right-aligned curve name";
  // A rubber band zooms; 8 pixels wide does not.
  mouse(QM_LBUTTONDOWN, x, y - 40);
  mouse(QM_MOUSEMOVE, x + 8, y + 40);
  mouse(QM_LBUTTONUP, x + 8, y + 40);
  EXPECT_EQ(w->view.viewStart, 0);
  mouse(QM_LBUTTONDOWN, x, y - 40);
  mouse(QM_LBUTTONUP, x + 100, y + 40);
  EXPECT_GT(w->view.viewStart, 3.9);
  EXPECT_LT(w->view.viewEnd, w->run.time);
  EXPECT_TRUE(IsWindowEnabled(w->undoZoomButton->hwnd));
  EXPECT_TRUE(IsWindowEnabled(w->zoomOutButton->hwnd));
  SendMessageW(w->hwnd, WM_COMMAND, kHtUndoZoomCommand, 0);
  EXPECT_EQ(w->view.viewStart, 0);
  EXPECT_EQ(w->view.viewEnd, w->run.time);
  EXPECT_FALSE(IsWindowEnabled(w->undoZoomButton->hwnd));
  // Ctrl+wheel zooms in around the mouse.
  SendMessageW(w->hwnd, QM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), reinterpret_cast<LPARAM>(box));
  EXPECT_NEAR(w->view.viewEnd - w->view.viewStart, w->run.time / 1.5, 1e-9);
  // The picture on the clipboard, as a bitmap and as a metafile.
  SendMessageW(w->hwnd, WM_COMMAND, kHtCopyBitmapCommand, 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  SendMessageW(w->hwnd, WM_COMMAND, kHtCopyMetafileCommand, 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  // Properties: the curve hidden, the view back to the whole run; the step only shown.
  bool readOnly = false;
  g_dialogAction = [&](HtSetupDialog* d) {
    readOnly = d->stepText && !d->stepEdit;
    d->grid->SetCellText(0, 1, nullptr);
    return kModalCancel;  // the changes stay whatever button closes it
  };
  SendMessageW(w->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
  EXPECT_TRUE(readOnly);
  EXPECT_FALSE(w->plots.items[0]->shown);
  EXPECT_EQ(w->view.viewStart, 0);
  EXPECT_EQ(w->view.viewEnd, w->run.time);
  EXPECT_EQ(w->view.rangeMax, 100) << "nothing shown: the percent range";
}

// The clipboard text of the window's table, as CMD_COPY writes it.
std::string ClipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return {};
  std::string text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void EmptyTheClipboard(HWND owner) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  CloseClipboard();
}

// Ctrl+C where the focus is in the window (the window itself or one of its controls) copies the
// table, as the plot menu's entry says.
TEST_F(TransientProcessTest, CtrlCCopiesTheTable) {
  HtForm* w = RunStepLag();
  ASSERT_NE(w, nullptr);
  CMemoryStream expected;
  ASSERT_TRUE(WriteTransientTable(expected, w->plots, w->run.step, false));
  const std::string table(reinterpret_cast<const char*>(expected.GetData()), expected.GetSize());
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  EmptyTheClipboard(w->hwnd);
  SendMessageW(w->hwnd, WM_KEYDOWN, 'C', 0);
  const std::string fromWindow = ClipboardText(w->hwnd);
  EmptyTheClipboard(w->hwnd);
  SendMessageW(w->hwnd, QM_KEYDOWN, 'C', reinterpret_cast<LPARAM>(w->timeBar->hwnd));
  const std::string fromControl = ClipboardText(w->hwnd);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EmptyTheClipboard(w->hwnd);
  SendMessageW(w->hwnd, WM_KEYDOWN, 'C', 0);
  const std::string withoutCtrl = ClipboardText(w->hwnd);
  EXPECT_EQ(fromWindow, table);
  EXPECT_EQ(fromControl, table);
  EXPECT_EQ(withoutCtrl, "") << "C alone copies nothing";
}

// Ctrl+C on the keyboard after a real click on the plot, or on the window's caption, copies the
// table: the window is the active one, but the keyboard focus is in none of its windows (as a
// modal form that ended may leave it) until the click gives it the focus.
TEST_F(TransientProcessTest, KeyboardCtrlCAfterAClickOnThePlotOrTheCaptionCopiesTheTable) {
  struct Case {
    const char* where;
    std::function<void(HtForm*)> click;
  };
  const Case cases[] = {
      {"plot",
       [](HtForm* w) {
         RECT r;
         GetClientRect(w->plotBox->hwnd, &r);
         UserClick(w->plotBox->hwnd, {r.right / 2, r.bottom / 2});
       }},
      {"caption",
       [](HtForm* w) {
         POINT caption;
         ASSERT_TRUE(FindFramePoint(w->hwnd, HTCAPTION, caption));
         UserCaptionClick(w->hwnd, caption);
       }},
  };
  editor = OpenFixture("step_lag.dalv");
  ASSERT_NE(editor, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    RunCommand();
    HtForm* w = Window(editor->scheme);
    ASSERT_NE(w, nullptr);
    SetForegroundWindow(main->hwnd);
    PumpPending();
    ASSERT_EQ(main->ActiveChild(), w);
    SetFocus(nullptr);
    ASSERT_FALSE(GetFocus() == w->hwnd || IsChild(w->hwnd, GetFocus())) << "the state the click must mend";
    CMemoryStream expected;
    ASSERT_TRUE(WriteTransientTable(expected, w->plots, w->run.step, false));
    const std::string table(reinterpret_cast<const char*>(expected.GetData()), expected.GetSize());
    EmptyTheClipboard(w->hwnd);
    c.click(w);
    UserPress('C', {VK_CONTROL});
    const std::string copied = ClipboardText(w->hwnd);
    EXPECT_TRUE(copied == table) << "copied " << copied.size() << " bytes of " << table.size();
  }
}

// Ctrl+C on the keyboard copies the table whichever of the window's own controls the user clicked
// last: "Далее" (a next period runs), the zoom-in button, the "Разнести графики" toggle, the time
// bar; each click comes after a click on the plot, so the focus is in the window before it.
TEST_F(TransientProcessTest, KeyboardCtrlCAfterAClickOnAToolCopiesTheTable) {
  struct Case {
    const char* name;
    std::function<HWND(HtForm*)> control;
  };
  const Case cases[] = {
      {"Далее", [](HtForm* w) { return w->nextButton->hwnd; }},
      {"zoom in", [](HtForm* w) { return w->zoomInButton->hwnd; }},
      {"Разнести графики", [](HtForm* w) { return w->separateButton->hwnd; }},
      {"time bar", [](HtForm* w) { return w->timeBar->hwnd; }},
  };
  HtForm* w = RunStepLag();
  ASSERT_NE(w, nullptr);
  SetForegroundWindow(main->hwnd);
  PumpPending();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r;
    GetClientRect(w->plotBox->hwnd, &r);
    UserClick(w->plotBox->hwnd, {r.right / 2, r.bottom / 2});
    const HWND control = c.control(w);
    GetClientRect(control, &r);
    UserClick(control, {r.right / 2, r.bottom / 2});
    user_mouse::RunLoopFor(100);
    ASSERT_TRUE(w->IsIdle());
    CMemoryStream expected;
    ASSERT_TRUE(WriteTransientTable(expected, w->plots, w->run.step, false));
    const std::string table(reinterpret_cast<const char*>(expected.GetData()), expected.GetSize());
    EmptyTheClipboard(w->hwnd);
    UserPress('C', {VK_CONTROL});
    const std::string copied = ClipboardText(w->hwnd);
    EXPECT_TRUE(copied == table) << "copied " << copied.size() << " bytes of " << table.size();
  }
  g_separatePlots = false;
  SetCursorPos(0, 0);
}

// "Далее" and "Добавить" draw a new picture: the cross-hair of the old one and its read-out go.
TEST_F(TransientProcessTest, NextAndAddClearTheCrossHair) {
  HtForm* w = RunStepLag();
  ASSERT_NE(w, nullptr);
  auto hover = [&] {
    const HtPlot& y = *w->plots.items[w->plots.count - 1];
    const int x = TimeToX(w->view, w->view.viewStart + (w->view.viewEnd - w->view.viewStart) / 2);
    const double index = std::floor(XToTime(w->view, x) / w->view.step);
    const uint64_t i = std::min<uint64_t>(y.count - 1, static_cast<uint64_t>(std::max(0.0, index)));
    SendMessageW(w->hwnd, QM_MOUSEMOVE, reinterpret_cast<WPARAM>(w->plotBox->hwnd),
                 MAKELPARAM(x, ValueToY(w->view, y, y.samples[i])));
  };
  auto statusText = [&](int part) {
    wchar_t text[64] = {};
    SendMessageW(w->statusBar->hwnd, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
    std::wstring s = text;
    return s.substr(std::min(s.size(), s.find_first_not_of(L'\t')));
  };
  hover();
  ASSERT_NE(w->hovered, nullptr);
  ASSERT_EQ(statusText(2), L"y");
  SendMessageW(w->hwnd, WM_COMMAND, kHtNextCommand, reinterpret_cast<LPARAM>(w->nextButton->hwnd));
  EXPECT_EQ(w->hovered, nullptr) << "after \"Далее\"";
  for (int part = 1; part <= 3; ++part) EXPECT_EQ(statusText(part), L"") << "after \"Далее\", part " << part;
  hover();
  ASSERT_NE(w->hovered, nullptr);
  SendMessageW(w->hwnd, WM_COMMAND, kHtAddCommand, 0);
  EXPECT_EQ(g_dialogsSeen, 2);
  EXPECT_EQ(w->hovered, nullptr) << "after \"Добавить\"";
  for (int part = 1; part <= 3; ++part) EXPECT_EQ(statusText(part), L"") << "after \"Добавить\", part " << part;
}

// The curve's colour and scale are saved with its point: changing them marks the scheme
// modified; a run that changes nothing leaves the mark as it was.
TEST_F(TransientProcessTest, ColourOrScaleChangeMarksTheSchemeModified) {
  struct Case {
    const char* what;
    std::function<void(HtSetupDialog*)> edit;
    bool modified;
  };
  const Case cases[] = {
      {"nothing", [](HtSetupDialog*) {}, false},
      {"colour",
       [](HtSetupDialog* d) {
         g_appDialogs.colourAnswer = d->curves.items[0]->colour ^ 0x101010;
         d->grid->SelectCell(1, 1);
         d->grid->BeginEdit();
       },
       true},
      {"scale", [](HtSetupDialog* d) { d->grid->SetCellText(2, 1, u"В процентах"); }, true},
  };
  for (const Case& c : cases) {
    editor = OpenFixture("step_lag.dalv");
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->modified) << c.what;
    g_dialogAction = [&](HtSetupDialog* d) {
      c.edit(d);
      return kModalOk;
    };
    const std::string before = SaveSchemeBytes(*editor->scheme);
    RunCommand();
    EXPECT_NE(Window(editor->scheme), nullptr) << c.what;
    EXPECT_EQ(editor->modified, c.modified) << c.what;
    // A change is one step to undo, which gives the view points back as they were.
    EXPECT_EQ(editor->CanUndo(), c.modified) << c.what;
    SendMessageW(editor->hwnd, WM_COMMAND, CMD_UNDO, 0);
    EXPECT_EQ(SaveSchemeBytes(*editor->scheme), before) << c.what;
    g_appDialogs.colourAnswer = static_cast<COLORREF>(-1);
    CloseAllChildren();
  }
}

TEST_F(TransientProcessTest, NoViewPointsAndNoDocument) {
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  RunCommand();
  ASSERT_FALSE(g_appDialogs.messages.empty());
  EXPECT_EQ(g_appDialogs.messages.back(), u"На схеме не найдено контрольных точек!");
  EXPECT_EQ(g_dialogsSeen, 0);
  CloseAllChildren();
  main->ShowTransientProcess(nullptr, nullptr);  // no document window: nothing happens
  EXPECT_EQ(g_dialogsSeen, 0);
}

}  // namespace
