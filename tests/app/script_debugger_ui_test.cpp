// The script debugger in the real script block dialog over the real main window: a scheme script ->
// point, the transient process started with F5, its setup dialog answered from a timer, and the
// pauses driven from inside the nested loop by queued steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "analysis/ht_form.h"
#include "analysis/ht_setup_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "blocks/sampling.h"
#include "blocks/script.h"
#include "model/block.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "platform/wide.h"
#include "script/code_editor.h"
#include "script/console.h"
#include "script/console_ui.h"
#include "script/script_debugger.h"
#include "script/script_dialog_ui.h"
#include "script/script_text.h"
#include "script/value_viewer.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "support/window_capture_ui.h"
#include "ui/edits.h"
#include "ui/framework.h"
#include "ui/loop_guard.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"

namespace {

constexpr WPARAM kRunCommand = CMD_SCRIPT_RUN;
constexpr WPARAM kStepOverCommand = CMD_SCRIPT_STEP_OVER;
constexpr WPARAM kStepIntoCommand = CMD_SCRIPT_STEP_INTO;

// The destructor probe: the dialog's WM_DESTROY, seen by a thread hook, with the debugger's state
// at that moment (the object is still whole then).
IScriptDialog* g_probed = nullptr;
bool g_destroyedUnderRun = false;
int g_hostsDestroyed = 0;

LRESULT CALLBACK WatchDestroy(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && g_probed && call->message == WM_DESTROY && call->hwnd == g_probed->hwnd) {
    ++g_hostsDestroyed;
    if (g_probed->debugger->RunFrames() > 0 || g_probed->debugger->paused) g_destroyedUnderRun = true;
    g_probed = nullptr;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK ConfirmSetupDialog(HWND, UINT, UINT_PTR, DWORD) {
  for (int64_t i = 0; i < g_formList.count; ++i)
    if (auto* dialog = dynamic_cast<HtSetupDialog*>(g_formList.items[i]); dialog && dialog->created && !dialog->closing)
      PostMessageW(dialog->hwnd, QM_MODALRESULT, kModalOk, 0);
}

class ScriptDebuggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_calcStep = 0.01;
    g_calcPeriod = 100.0;  // 10 000 steps: the run's pump runs every 1 000
    g_destroyedUnderRun = false;
    g_hostsDestroyed = 0;
    answerTimer = SetTimer(nullptr, 0, 10, ConfirmSetupDialog);
    probe = SetWindowsHookExW(WH_CALLWNDPROC, WatchDestroy, nullptr, GetCurrentThreadId());
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    block = static_cast<blk::IScript*>(CreateBlock(editor->scheme, "IScript"));
    ASSERT_NE(block, nullptr);
    block->SetOutputCount(1);
    block->outputs[0]->SetName(u"y");
    auto* point = static_cast<blk::Point*>(CreateBlock(editor->scheme, "Point"));
    point->x = 200;
    point->SetName(u"Y");
    BlockHarness::Connect(block, 0, point, 0);
  }
  void TearDown() override {
    KillTimer(nullptr, answerTimer);
    UnhookWindowsHookEx(probe);
    ValueWindow::DestroyAll();
    CloseAllChildren();
  }
  // The block's text (LF breaks become CR LF) and the breakpoints the dialog's editor gets.
  void Open(const std::string& text, std::vector<int> lines = {}) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    block->SetText(crlf.c_str());
    breakpoints = std::move(lines);
  }
  // A step that finds the opened dialog, sets the breakpoints and starts a run with F5.
  std::function<bool()> Started() {
    return [this] {
      host = OpenForm<IScriptDialog>();
      if (!host) return false;
      g_probed = host;
      for (int line : breakpoints) host->editor->ToggleBreakpoint(line);
      Command(kRunCommand);
      return true;
    };
  }
  // Opens the block's dialog as the scheme editor does, with `steps` after Started.
  void ShowDialog(std::vector<std::function<bool()>> steps) {
    steps.insert(steps.begin(), Started());
    DriveModal(std::move(steps));
    block->PropertyDialog(nullptr, nullptr);
  }
  HtForm* RunWindow() { return static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), editor->scheme)); }
  void Command(WPARAM id) { PostMessageW(host->hwnd, WM_COMMAND, id, 0); }
  // The script's global now, or null.
  ScriptValue* Global(const char* name) {
    return FindHoverVariable(block->engine, ScriptTextToWide(name).c_str());
  }
  int GlobalInt(const char* name) {
    ScriptValue* v = Global(name);
    return v ? v->ToInt() : -1;
  }
  // A step that waits for a pause at `line`, records it and then acts.
  std::function<bool()> AtPause(int line, std::function<void()> act) {
    return [this, line, act] {
      if (!host->debugger->paused) return false;
      pauses.push_back(host->editor->executionLine);
      EXPECT_EQ(host->editor->executionLine, line);
      act();
      return true;
    };
  }
  // Opens the dialog and starts a run with F5; the steps run inside it and a last one closes it
  // once no run is left.
  void RunModal(std::vector<std::function<bool()>> steps) {
    steps.push_back([this] {
      if (host->debugger->RunFrames() > 0 || host->debugger->paused) return false;
      PostMessageW(host->hwnd, WM_CLOSE, kModalCancel, 0);
      return true;
    });
    ShowDialog(std::move(steps));
    PumpPending();
    EXPECT_TRUE(ModalStepsDone());
    EXPECT_EQ(g_hostsDestroyed, 1);
  }
  static bool Enabled(CQelControl* control) { return IsWindowEnabled(control->hwnd) != FALSE; }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
  blk::IScript* block = nullptr;
  IScriptDialog* host = nullptr;
  std::vector<int> breakpoints;
  UINT_PTR answerTimer = 0;
  HHOOK probe = nullptr;
  std::vector<int32_t> pauses;
};

const char kLoop[] =
    "function inc(v) {\n"  // 0
    "  return v + 1;\n"    // 1
    "}\n"                  // 2
    "n = 0;\n"             // 3
    "while (true) {\n"     // 4
    "  n = inc(n);\n"      // 5
    "  y = n;\n"           // 6
    "  sync();\n"          // 7
    "}";                   // 8

}  // namespace

TEST_F(ScriptDebuggerTest, BreakpointThenStepIntoOverAndRun) {
  Open(kLoop, {5});
  HtForm* window = nullptr;
  double firstTime = 0;
  RunModal({
      AtPause(5, [&] {
        window = RunWindow();
        firstTime = window ? window->run.time : 0;
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(host->editor->readOnly);
        EXPECT_TRUE(Enabled(host->stepOverButton));
        EXPECT_TRUE(Enabled(host->stepIntoButton));
        EXPECT_TRUE(Enabled(host->stopButton));
        EXPECT_FALSE(Enabled(host->inputButtons[0])) << "ports locked";
        EXPECT_FALSE(Enabled(host->outputButtons[0]));
        EXPECT_TRUE(IsSchemeBusy(editor->scheme));
        EXPECT_EQ(host->editor->caretLine, 5);
        EXPECT_EQ(GlobalInt("n"), 0);
        Command(kStepIntoCommand);
      }),
      AtPause(1, [&] { Command(kStepIntoCommand); }),
      AtPause(6, [&] { Command(kStepOverCommand); }),
      AtPause(7, [&] { Command(kRunCommand); }),
      AtPause(5, [&] {
        EXPECT_EQ(GlobalInt("n"), 1);
        EXPECT_NEAR(window->run.time, firstTime + window->run.step, 1e-9);  // one step between the pauses
        // Stop: the run ends at the script's next sync and its window goes.
        host->debugger->Stop();
      }),
  });
  EXPECT_EQ(pauses, std::vector<int32_t>({5, 1, 6, 7, 5}));
  EXPECT_EQ(RunWindow(), nullptr);
  EXPECT_EQ(host->editor->executionLine, -1);
  EXPECT_FALSE(IsSchemeBusy(editor->scheme));
}

TEST_F(ScriptDebuggerTest, RunningOnAfterAFinishedPeriodKeepsTheTime) {
  Open(kLoop);
  double firstEnd = 0;
  int firstN = 0;
  RunModal({
      [&] {
        HtForm* window = RunWindow();
        if (!window || host->debugger->RunFrames() > 0) return false;
        firstEnd = window->run.time;
        firstN = GlobalInt("n");
        Command(kRunCommand);  // the next period, no reset
        return true;
      },
      [&] {
        HtForm* window = RunWindow();
        if (!window || host->debugger->RunFrames() > 0 || window->run.time <= firstEnd) return false;
        EXPECT_NEAR(window->run.time, 2 * firstEnd, window->run.step);
        EXPECT_GT(GlobalInt("n"), firstN + 9000);
        return true;
      },
  });
  EXPECT_GT(firstN, 9000);
}

TEST_F(ScriptDebuggerTest, TypingWhilePausedStopsTheRun) {
  Open(kLoop, {6});
  RunModal({
      AtPause(6, [&] {
        SendMessageW(host->editor->hwnd, WM_CHAR, 'x', 1);
        EXPECT_TRUE(RunWindow()->run.stopFlag);
        EXPECT_EQ(host->editor->executionLine, -1);
      }),
  });
  EXPECT_EQ(pauses.size(), 1u);
  EXPECT_EQ(RunWindow(), nullptr);
}

TEST_F(ScriptDebuggerTest, ErrorLineMarkedClearedByStopAndNotByACleanRun) {
  Open("y = 1;\nsync();\n\n\ny = missing + 1;\nwhile (true) sync();");
  RunModal({
      [&] {
        if (!RunWindow() || host->debugger->RunFrames() > 0) return false;
        EXPECT_EQ(host->editor->errorLine, 4);
        host->debugger->Stop();
        EXPECT_EQ(host->editor->errorLine, -1);
        return true;
      },
      [&] {
        if (RunWindow()) return false;
        host->editor->SetText(u"y = 1;\r\nsync();\r\n\r\n\r\ny = 2;\r\nwhile (true) sync();");
        Command(kRunCommand);
        return true;
      },
      [&] {
        if (!RunWindow() || host->debugger->RunFrames() > 0) return false;
        EXPECT_EQ(host->editor->errorLine, -1);
        EXPECT_EQ(GlobalInt("y"), 2) << block->scriptText << " t=" << RunWindow()->run.time;
        return true;
      },
  });
}

// A malformed number in a timer's code, run at a tick after the line that set the timer: the line
// of the SetTimer call is marked (the error had no place, and no line was marked).
TEST_F(ScriptDebuggerTest, AnErrorInATimersCodeMarksTheSetTimerLine) {
  Open("y = 1;\nsync();\nSetTimer('y = 1.5.5;', dT);\nsync();\nwhile (true) sync();");
  RunModal({
      [&] {
        if (!RunWindow() || host->debugger->RunFrames() > 0) return false;
        EXPECT_EQ(host->editor->errorLine, 2);
        return true;
      },
  });
}

// A close of the dialog, or of the main window, while paused or while the run goes: the run stops
// and the dialog is destroyed only once the run has returned.
TEST_F(ScriptDebuggerTest, ClosesWaitForTheRun) {
  struct Case {
    const char* name;
    bool paused;
    bool mainWindow;
  };
  const Case cases[] = {
      {"dialog, paused", true, false},
      {"dialog, running", false, false},
      {"main window, paused", true, true},
      {"main window, running", false, true},
  };
  // The main window's close, when it comes, is refused by the modified scheme's "Cancel".
  EditorForm::MarkModified(editor, true);
  g_appDialogs.messageAnswer = IDCANCEL;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_destroyedUnderRun = false;
    g_hostsDestroyed = 0;
    Open(kLoop, c.paused ? std::vector<int>{6} : std::vector<int>{});
    const bool toMain = c.mainWindow;
    auto closeNow = [this, toMain] { PostMessageW(toMain ? main->hwnd : host->hwnd, WM_CLOSE, 0, 0); };
    std::vector<std::function<bool()>> steps;
    if (c.paused) {
      steps.push_back(AtPause(6, closeNow));
    } else {
      steps.push_back([this, closeNow] {
        HtForm* window = RunWindow();
        if (!window || window->IsIdle()) return false;
        closeNow();
        return true;
      });
    }
    // After the main window's close the dialog stays: the test closes it once the run is over.
    if (c.mainWindow) {
      steps.push_back([this] {
        if (host->debugger->RunFrames() > 0 || host->debugger->paused) return false;
        HtForm* window = RunWindow();
        EXPECT_TRUE(!window || window->run.time < g_calcPeriod / 2) << "the run stopped early";
        PostMessageW(host->hwnd, WM_CLOSE, kModalCancel, 0);
        return true;
      });
    }
    ShowDialog(steps);
    PumpPending();
    PumpPending();
    EXPECT_TRUE(ModalStepsDone());
    EXPECT_EQ(g_hostsDestroyed, 1);
    EXPECT_FALSE(g_destroyedUnderRun);
    HtForm* window = RunWindow();
    EXPECT_TRUE(!window || (window->IsIdle() && window->run.time < g_calcPeriod / 2));
    // The main window's close was cancelled at its question: the run stopped for it keeps its window.
    if (c.mainWindow) {
      EXPECT_NE(window, nullptr);
    }
    EXPECT_FALSE(IsSchemeBusy(editor->scheme));
    EXPECT_FALSE(LoopGuard::AnyRunning());
    EXPECT_TRUE(IsWindow(main->hwnd));
    if (window) SendMessageW(window->hwnd, WM_CLOSE, 0, 0);
    PumpPending();
  }
  g_appDialogs.messageAnswer = IDOK;
  EditorForm::MarkModified(editor, false);
}

// "Далее" on the run window while paused, then its close box: the run ends, the window stays until
// the run has returned, and the pause ends for good.
TEST_F(ScriptDebuggerTest, NextThenCloseOfTheRunWindowWhilePaused) {
  Open(kLoop, {6});
  HtForm* window = nullptr;
  bool stayedDuringRun = false;
  RunModal({
      AtPause(6, [&] {
        window = RunWindow();
        SendMessageW(window->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                     reinterpret_cast<LPARAM>(window->nextButton->hwnd));
        EXPECT_TRUE(window->run.stopFlag);
        EXPECT_FALSE(window->QueryClose());
        SendMessageW(window->hwnd, WM_CLOSE, 0, 0);
        stayedDuringRun = IsWindow(window->hwnd) && RunWindow() == window;
      }),
  });
  EXPECT_TRUE(stayedDuringRun);
  EXPECT_EQ(pauses.size(), 1u);
  EXPECT_EQ(RunWindow(), nullptr);  // closed once the run had returned
}

// A WM_QUIT taken by the pause ends it as Stop does and waits for the outer loop.
TEST_F(ScriptDebuggerTest, QuitWhilePausedIsPostedAgain) {
  Open(kLoop, {6});
  ShowDialog({AtPause(6, [] { PostQuitMessage(7); })});  // ends on the quit, which it posts again
  EXPECT_EQ(host->debugger->RunFrames(), 0);
  bool quitSeen = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitSeen = message.wParam == 7;
      break;
    }
    DispatchMessageW(&message);
  }
  EXPECT_TRUE(quitSeen);
  EXPECT_EQ(pauses.size(), 1u);
  HtForm* window = RunWindow();
  EXPECT_TRUE(!window || window->IsIdle());
  SendMessageW(host->hwnd, WM_CLOSE, kModalCancel, 0);
  PumpPending();
  EXPECT_EQ(g_hostsDestroyed, 1);
}

// While paused, a new run, the run window's next period and the scheme editor's edits are refused.
TEST_F(ScriptDebuggerTest, CommandsWhilePausedAreRefused) {
  auto blockCount = [&] {
    int n = 0;
    for (blk::Block* b = editor->scheme->firstBlock; b; b = b->next) ++n;
    return n;
  };
  // Something to undo, and a block on the clipboard to paste.
  blk::Block* spare = CreateBlock(editor->scheme, "Proportional");
  spare->x = 300;
  spare->flags |= blk::BLOCK_SELECTED;
  editor->Copy();
  editor->Delete();
  const int blocks = blockCount();
  Open(kLoop, {6});
  RunModal({
      AtPause(6, [&] {
        HtForm* window = RunWindow();
        const double timeBefore = window->run.time;
        main->ShowTransientProcess(nullptr, nullptr);
        window->CalculatePeriod();
        block->flags |= blk::BLOCK_SELECTED;
        editor->Delete();
        editor->Cut();
        editor->Paste();
        editor->Undo();
        editor->Redo();
        block->flags &= ~blk::BLOCK_SELECTED;
        EXPECT_EQ(window->run.time, timeBefore);
        EXPECT_EQ(blockCount(), blocks);
        EXPECT_FALSE(window->run.stopFlag);
        EXPECT_EQ(RunWindow(), window);
        host->debugger->Stop();
      }),
  });
  EXPECT_EQ(blockCount(), blocks);
  EXPECT_EQ(pauses.size(), 1u);
}

// Hover while paused: x = 42 shows "x" with 42; the same name keeps the popup, another replaces it,
// a name that is no variable shows nothing; an edit made in a popup is seen by the script after F5.
TEST_F(ScriptDebuggerTest, HoverShowsAndEditsValues) {
  Open("x = 42;\ncount = 3;\nwhile (true) {\n  y = x + count;\n  sync();\n}", {3});
  RunModal({
      AtPause(3, [&] {
        CodeEditor* e = host->editor;
        auto hover = [&](int column, int line) {
          e->lastMousePoint[0] = kCodeTextLeft + column * e->charWidth + 1;
          e->lastMousePoint[1] = line * e->lineHeight + e->lineHeight / 2;
          SendMessageW(host->hwnd, WM_COMMAND, MAKEWPARAM(0, CEN_HOVER), reinterpret_cast<LPARAM>(e->hwnd));
          return static_cast<ValueWindow*>(e->valueWindow);
        };
        ValueWindow* first = hover(6, 3);  // "x" of "y = x + count"
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::u16string(first->name), u"x");
        EXPECT_EQ(first->value->payload.integer, 42);
        EXPECT_EQ(hover(6, 3), first);
        ValueWindow* second = hover(11, 3);  // "count"
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(ValueWindow::LiveCount(), 1);
        EXPECT_EQ(std::u16string(second->name), u"count");
        EXPECT_EQ(hover(2, 2), second);  // "while" is no variable: nothing changes
        // An edit left open is committed when the script runs on.
        SendMessageW(second->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(second->valueX + 2, 8));
        ASSERT_NE(second->edit, nullptr);
        SetWindowTextW(second->edit->hwnd, L"100");
        Command(kRunCommand);
      }),
      AtPause(3, [&] {
        EXPECT_EQ(ValueWindow::LiveCount(), 0);
        EXPECT_EQ(GlobalInt("y"), 142);
        EXPECT_EQ(GlobalInt("count"), 100);
        host->debugger->Stop();
      }),
  });
}

// Real keys: an in-place edit ended by Enter (committed) or Escape (dropped) gives the keyboard back
// to the code editor, so that F10 steps on at once.
TEST_F(ScriptDebuggerTest, AnInPlaceEditEndedByAKeyGivesTheKeysBackToTheEditor) {
  Open("x = 42;\ncount = 3;\nwhile (true) {\n  y = x + count;\n  sync();\n}", {3});
  auto press = [](WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
  };
  ValueWindow* popup = nullptr;
  // Opens the value popup of "count" and its in-place edit, then types a digit and the end key.
  auto editCount = [&](WORD digit, WORD end) {
    CodeEditor* e = host->editor;
    e->lastMousePoint[0] = kCodeTextLeft + 11 * e->charWidth + 1;  // "count" of "  y = x + count;"
    e->lastMousePoint[1] = 3 * e->lineHeight + e->lineHeight / 2;
    SendMessageW(host->hwnd, WM_COMMAND, MAKEWPARAM(0, CEN_HOVER), reinterpret_cast<LPARAM>(e->hwnd));
    popup = static_cast<ValueWindow*>(e->valueWindow);
    ASSERT_NE(popup, nullptr);
    SendMessageW(popup->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(popup->valueX + 2, 8));
    ASSERT_NE(popup->edit, nullptr);
    ASSERT_EQ(GetFocus(), popup->edit->hwnd);
    press(digit);
    press(end);
  };
  // Once the edit has gone: the editor has the focus and F10 goes to it.
  auto editEnded = [&](int count) {
    return [&, count] {
      if (!popup || popup->edit) return false;
      EXPECT_EQ(GetFocus(), host->editor->hwnd);
      EXPECT_EQ(GlobalInt("count"), count);
      press(VK_F10);
      return true;
    };
  };
  RunModal({
      AtPause(3, [&] { editCount('7', VK_RETURN); }),
      editEnded(7),
      [&] { return host->debugger->paused && host->editor->executionLine == 4; },
      [&] {
        editCount('9', VK_ESCAPE);
        return true;
      },
      editEnded(7),
      [&] {
        if (!host->debugger->paused || host->editor->executionLine == 4) return false;
        EXPECT_EQ(GlobalInt("y"), 49);
        host->debugger->Stop();
        return true;
      },
  });
}

namespace {

// The value popup of the name at (column, line) of the paused editor, opened where a user's mouse
// rests on it (the popup opens at the mouse, below the name).
ValueWindow* HoverValue(IScriptDialog* dialog, int column, int line) {
  CodeEditor* e = dialog->editor;
  e->lastMousePoint[0] = kCodeTextLeft + column * e->charWidth + 1;
  e->lastMousePoint[1] = line * e->lineHeight + e->lineHeight / 2;
  POINT at = {e->lastMousePoint[0], e->lastMousePoint[1] + e->lineHeight};
  ClientToScreen(e->hwnd, &at);
  user_mouse::MoveScreen(at);
  SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CEN_HOVER), reinterpret_cast<LPARAM>(e->hwnd));
  return static_cast<ValueWindow*>(e->valueWindow);
}

// A point of the row's value column (client coordinates of the popup).
POINT ValuePoint(ValueWindow* w, int row) {
  return {w->valueX + 4, row * value_viewer::kRowHeight + value_viewer::kTopMargin + 8};
}

}  // namespace

// Real clicks on a value popup beside its value (its name, an element's label, the space below
// the rows) leave the keyboard with the code editor, where the user had it: F10, pressed at once,
// steps on.
TEST_F(ScriptDebuggerTest, ClicksBesideAPopupsValueLeaveTheKeysWithTheEditor) {
  Open("s = 5;\na = array(1, 2);\nwhile (true) {\n  y = s + a[0];\n  sync();\n}", {3});
  struct Place {
    const char* name;
    int column;  // of the hovered name on line 3
    POINT (*at)(ValueWindow*);
  };
  const Place places[] = {
      {"the name of a number", 6, [](ValueWindow*) { return POINT{value_viewer::kLeftMargin + 2, 12}; }},
      {"an element's label", 10, [](ValueWindow* w) { return POINT{w->labelX + 2, ValuePoint(w, 1).y}; }},
      {"below the rows", 10, [](ValueWindow* w) { return POINT{w->valueX + 4, w->contentHeight - 2}; }},
  };
  size_t stepped = 0;
  int32_t lastLine = -1;
  auto clickThenStep = [&] {
    const Place& p = places[stepped];
    CodeEditor* e = host->editor;
    UserClick(e->hwnd, POINT{kCodeTextLeft + 2, e->lineHeight / 2});  // the user works in the editor
    ASSERT_EQ(GetFocus(), e->hwnd) << p.name;
    ValueWindow* popup = HoverValue(host, p.column, 3);
    ASSERT_NE(popup, nullptr) << p.name;
    const HWND popupWindow = popup->hwnd;
    UserClick(popupWindow, p.at(popup));
    EXPECT_EQ(GetFocus(), e->hwnd) << p.name;
    ASSERT_TRUE(IsWindow(popupWindow)) << p.name;
    EXPECT_EQ(popup->edit, nullptr) << p.name;
    EXPECT_EQ(GlobalInt("s"), 5) << p.name;
    lastLine = e->executionLine;
    user_keys::SendKey(VK_F10, false);
    user_keys::SendKey(VK_F10, true);
  };
  // The next pause after F10, on another line: the key went to the editor. A key that went
  // elsewhere leaves the pause as it was, and the last step stops the run.
  auto steppedOn = [&] {
    if (!host->debugger->paused || host->editor->executionLine == lastLine) return false;
    if (++stepped < std::size(places)) clickThenStep();
    return true;
  };
  std::vector<std::function<bool()>> steps = {AtPause(3, [&] { clickThenStep(); })};
  for (size_t i = 0; i < std::size(places); ++i) steps.push_back(steppedOn);
  steps.push_back([&] {
    host->debugger->Stop();
    return true;
  });
  RunModal(steps);
  EXPECT_EQ(stepped, std::size(places)) << "every F10 stepped";
}

// Real typing over the elements of an array in a value popup: a click on the element's value,
// the text typed from left to right, Enter; the script's element is read back. A text that is
// no number of the element's kind, or no text at all, or a number the kind cannot hold, is refused
// with a message and the element keeps its value; the keyboard then is the editor's again.
TEST_F(ScriptDebuggerTest, NumbersTypedOverArrayElementsAreReadStrictly) {
  Open("a = array(7, 2.5);\nwhile (true) {\n  y = a[0] + a[1];\n  sync();\n}", {2});
  struct Case {
    int row;  // 0: an int element, 1: a float one
    const wchar_t* typed;
    double expected;
    const char16_t* message;
  };
  const Case cases[] = {
      {0, L"abc", 7, u"Введено не число: \"abc\""},
      {0, L"5abc", 7, u"Введено не число: \"5abc\""},
      {0, L"2.5", 7, u"Введено не целое число: \"2.5\""},
      {0, L"", 7, u"Поле пусто: введите целое число"},
      {0, L"-12", -12, nullptr},
      {0, L"1e10", -12, u"Введено число вне пределов поля (от -2147483648 до 2147483647): \"1e10\""},
      {1, L"abc", 2.5, u"Введено не число: \"abc\""},
      {1, L"2 3", 2.5, u"Введено не число: \"2 3\""},
      {1, L"", 2.5, u"Поле пусто: введите число"},
      {1, L"1e400", 2.5, u"Введено не конечное число: \"1e400\""},
      {1, L"1,5", 1.5, nullptr},
      {1, L"-0.25e1", -2.5, nullptr},
  };
  bool stepped = false;
  RunModal({
      AtPause(2, [&] {
        CodeEditor* e = host->editor;
        UserClick(e->hwnd, POINT{kCodeTextLeft + 2, e->lineHeight / 2});  // the user works in the editor
        ValueWindow* popup = HoverValue(host, 6, 2);  // "a" of "  y = a[0] + a[1];"
        ASSERT_NE(popup, nullptr);
        for (const Case& c : cases) {
          const std::string name = Utf8(AsU16(c.typed));
          g_appDialogs.messages.clear();
          UserClick(popup->hwnd, ValuePoint(popup, c.row));
          ASSERT_NE(popup->edit, nullptr) << name;
          if (*c.typed) UserType(c.typed);
          else UserPress(VK_BACK);  // the value's text, selected in its edit
          UserPress(VK_RETURN);
          EXPECT_EQ(popup->edit, nullptr) << name;
          const ScriptValue* element = Global("a")->payload.array->Get(c.row);
          EXPECT_EQ(element->kind, c.row == 0 ? SCRIPT_INT : SCRIPT_FLOAT) << name;
          EXPECT_EQ(element->ToDouble(), c.expected) << name;
          if (c.message) {
            ASSERT_EQ(g_appDialogs.messages.size(), 1u) << name;
            EXPECT_EQ(Utf8(g_appDialogs.messages[0]), Utf8(c.message)) << name;
          } else {
            EXPECT_TRUE(g_appDialogs.messages.empty()) << name;
          }
          EXPECT_EQ(GetFocus(), host->editor->hwnd) << name;
        }
        user_keys::SendKey(VK_F10, false);
        user_keys::SendKey(VK_F10, true);
      }),
      [&] {
        if (!host->debugger->paused || host->editor->executionLine == 2) return false;
        stepped = true;
        return true;
      },
      [&] {
        host->debugger->Stop();
        return true;
      },
  });
  EXPECT_TRUE(stepped) << "F10 after the last refusal stepped";
}

// Every value popup shows above the dialog, also once a value typed in one was taken with Enter
// (all with the real mouse and keys, through the pause's own loop): the popup that had the edit,
// a nested one opened from it afterwards, both again after an edit in the nested one, and the
// popup of the next name. The dialog came up over a popup that had had the keyboard, or over the
// popup that a nested one opened from, and the screen showed the code where the popup was. The
// screen is read where the popup lies, and mostly shows its background.
TEST_F(ScriptDebuggerTest, EveryPopupShowsAboveTheDialogAfterAnEdit) {
  Open("x = 42;\ncount = 3;\na = array(array(1, 2), 5);\nwhile (true) {\n  y = x + count + a[1];\n  sync();\n}", {4});
  // The share of the popup's background colour on the screen where the popup lies, left of its
  // nested popup (which covers the rest of it).
  const auto shownShare = [](ValueWindow* w, const char16_t* shotName) {
    CImage shot;
    if (!CaptureShownWindowPng(w->hwnd, shotName, &shot)) return 0.0;
    int width = shot.GetWidth();
    if (w->child) {
      RECT own, nested;
      GetWindowRect(w->hwnd, &own);
      GetWindowRect(w->child->hwnd, &nested);
      width = std::min<int>(width, nested.left - own.left);
    }
    int background = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
      for (int x = 0; x < width; ++x) background += shot.GetPixel(x, y) == value_viewer::kBackColor;
    return width > 0 ? static_cast<double>(background) / (width * shot.GetHeight()) : 0.0;
  };
  // The mouse rests on the name at (column, line). Each popup opens below the mouse: the names
  // are taken from the bottom up, so that none lies under an open popup.
  const auto restOn = [this](int column, int line) {
    CodeEditor* e = host->editor;
    POINT at = {kCodeTextLeft + column * e->charWidth + 1, line * e->lineHeight + e->lineHeight / 2};
    ClientToScreen(e->hwnd, &at);
    user_mouse::MoveScreen(at);
  };
  const auto click = [](ValueWindow* w, int row) {
    POINT at = ValuePoint(w, row);
    ClientToScreen(w->hwnd, &at);
    user_mouse::MoveScreen(at);
    user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
    user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  };
  const auto type = [](WORD digit) {
    for (WORD key : {digit, static_cast<WORD>(VK_RETURN)}) {
      user_keys::SendKey(key, false);
      user_keys::SendKey(key, true);
    }
  };
  ValueWindow* popup = nullptr;
  HWND popupWindow = nullptr;  // a new popup may take the place in memory of the one it replaced
  DWORD settled = 0;
  bool hidden = false;  // a popup found under the dialog ends the walk: clicks there reach the dialog
  const auto expectShown = [&](ValueWindow* w, const char16_t* shotName, const char* what) {
    const double share = shownShare(w, shotName);
    EXPECT_GT(share, 0.5) << what;
    hidden = hidden || share <= 0.5;
  };
  // A step that waits for the editor's next popup (the mouse rests on its name first).
  const auto nextPopup = [&] {
    auto* shown = static_cast<ValueWindow*>(host->editor->valueWindow);
    if (!shown || shown->hwnd == popupWindow) return false;
    popup = shown;
    popupWindow = shown->hwnd;
    return true;
  };
  // True once `milliseconds` have passed since the first call of a series: the screen has settled.
  const auto settledFor = [&](DWORD milliseconds) {
    if (!settled) settled = GetTickCount();
    if (GetTickCount() - settled < milliseconds) return false;
    settled = 0;
    return true;
  };
  // A step that waits until the popup's edit has gone and the screen has settled.
  const auto editTaken = [&] { return !popup->edit && settledFor(300); };
  std::vector<std::function<bool()>> steps = {
      AtPause(4, [&] { restOn(6, 4); }),  // "x" of "  y = x + count + a[1];"
      [&] {
        if (!nextPopup()) return false;
        click(popup, 0);
        return true;
      },
      [&] {
        if (!popup->edit) return false;
        type('7');
        return true;
      },
      [&] {
        if (!editTaken()) return false;
        EXPECT_EQ(GlobalInt("x"), 7);
        expectShown(popup, u"value_popup_after_enter.png", "the popup whose edit was taken");
        restOn(0, 2);  // "a" of "a = array(array(1, 2), 5);"
        return true;
      },
      [&] {
        if (!nextPopup()) return false;
        click(popup, 1);  // the element 5
        return true;
      },
      [&] {
        if (!popup->edit) return false;
        type('8');
        return true;
      },
      [&] {
        if (!editTaken()) return false;
        click(popup, 0);  // the nested array
        return true;
      },
      [&] {
        if (!popup->child || !settledFor(300)) return false;
        expectShown(popup, u"value_popup_with_nested.png", "the array's popup");
        expectShown(popup->child, u"value_popup_nested.png", "the nested popup");
        click(popup->child, 0);  // the nested array's element 1
        return true;
      },
      [&] {
        if (!popup->child || !popup->child->edit) return false;
        type('9');
        return true;
      },
      [&] {
        if (!popup->child || popup->child->edit || !settledFor(300)) return false;
        expectShown(popup, u"value_popup_after_nested_enter.png", "the array's popup after an edit in the nested one");
        expectShown(popup->child, u"value_popup_nested_after_enter.png", "the nested popup after its edit");
        CImage dialogShot;  // for people to look at: the dialog with both popups over it
        CaptureShownWindowPng(host->hwnd, u"value_popups_over_the_dialog.png", &dialogShot);
        restOn(0, 1);  // "count" of "count = 3;"
        return true;
      },
      nextPopup,
      [&] {
        if (!settledFor(300)) return false;
        expectShown(popup, u"value_popup_next_name.png", "the next name's popup");
        EXPECT_EQ(Global("a")->payload.array->Get(1)->ToInt(), 8);
        EXPECT_EQ(Global("a")->payload.array->Get(0)->payload.array->Get(0)->ToInt(), 9);
        return true;
      },
  };
  // Every step is skipped once a popup was found hidden; the run stops at the end.
  // A step that waited in vain counts as not done.
  size_t done = 0;
  const size_t walk = steps.size();
  for (size_t k = 0; k < walk; ++k)
    steps[k] = [&, step = steps[k]] {
      if (hidden) return true;
      if (!step()) return false;
      ++done;
      return true;
    };
  steps.push_back([&] {
    host->debugger->Stop();
    return true;
  });
  RunModal(steps);
  if (!hidden) {
    EXPECT_EQ(done, walk) << "every step of the walk";
  }
}

// For people to look at: a paused dialog with a breakpoint dot, the execution line and a value
// popup with a nested popup open.
TEST_F(ScriptDebuggerTest, ScreenshotOfAPause) {
  Open("a = array(1, 2.5, 'text', true);\na[4] = array(10, 20);\nwhile (true) {\n  y = a[0];\n  sync();\n}", {3});
  RunModal({
      AtPause(3, [&] {
        CodeEditor* e = host->editor;
        e->lastMousePoint[0] = kCodeTextLeft + 6 * e->charWidth + 1;  // "a" of "  y = a[0];"
        e->lastMousePoint[1] = 3 * e->lineHeight + e->lineHeight / 2;
        POINT at = {e->lastMousePoint[0], e->lastMousePoint[1] + e->lineHeight};
        ClientToScreen(e->hwnd, &at);
        SetCursorPos(at.x, at.y);
        SendMessageW(host->hwnd, WM_COMMAND, MAKEWPARAM(0, CEN_HOVER), reinterpret_cast<LPARAM>(e->hwnd));
        auto* popup = static_cast<ValueWindow*>(e->valueWindow);
        ASSERT_NE(popup, nullptr);
        SendMessageW(popup->hwnd, WM_LBUTTONUP, 0,
                     MAKELPARAM(popup->valueX + 4, 4 * value_viewer::kRowHeight + value_viewer::kTopMargin + 5));
        ASSERT_NE(popup->child, nullptr);
        PumpPending();
        EXPECT_TRUE(SaveScreenshot(host->hwnd, u"script_debugger_paused.png"));
        host->debugger->Stop();
        EXPECT_EQ(ValueWindow::LiveCount(), 0);
      }),
  });
}

// A print opens the console in a run the user started with F5: the console button shows it open,
// so that the user's next click on it closes it, and the button comes up with it.
TEST_F(ScriptDebuggerTest, AConsoleOpenedByAPrintShowsOnTheConsoleButton) {
  ScriptConsole* previous = SetScriptConsole(nullptr);
  InstallConsoleWindow();
  if (g_consoleWindow) SendMessageW(g_consoleWindow->hwnd, WM_CLOSE, 2, 0);
  PumpPending();
  ASSERT_EQ(g_consoleWindow, nullptr);
  g_calcPeriod = 1.0;  // 100 steps
  Open("print('hello');\nwhile (true) { y = 1; sync(); }\n");
  bool checked = false;
  DriveModal({[this] {
                host = OpenForm<IScriptDialog>();
                if (!host) return false;
                EXPECT_FALSE(host->consoleButton->down) << "no console yet";
                SetFocus(host->editor->hwnd);
                // F5 on the keyboard, taken by the dialog's loop once this step has returned.
                user_keys::SendKey(VK_F5, false);
                user_keys::SendKey(VK_F5, true);
                return true;
              },
              [&] {
                HtForm* window = RunWindow();
                if (!window || !window->IsIdle() || host->debugger->RunFrames() > 0) return false;
                EXPECT_NE(g_consoleWindow, nullptr) << "the print opened the console";
                EXPECT_TRUE(host->consoleButton->down) << "the button shows the console open";
                SaveScreenshot(host->hwnd, u"script_dialog_console_opened_by_print.png");
                RECT button;
                GetClientRect(host->consoleButton->hwnd, &button);
                UserClick(host->consoleButton->hwnd, {button.right / 2, button.bottom / 2});
                PumpPending();
                EXPECT_EQ(g_consoleWindow, nullptr) << "the click closed it";
                EXPECT_FALSE(host->consoleButton->down);
                checked = true;
                PostMessageW(host->hwnd, WM_CLOSE, kModalCancel, 0);
                return true;
              }});
  block->PropertyDialog(nullptr, nullptr);
  PumpPending();
  EXPECT_TRUE(checked);
  if (g_consoleWindow) SendMessageW(g_consoleWindow->hwnd, WM_CLOSE, 2, 0);
  PumpPending();
  SetScriptConsole(previous);
}
