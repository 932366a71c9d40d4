// Closes asked for by the user while the real program copies a transient of a million rows, by
// the keys (Ctrl+F4, Alt+F4, the application menu opened by Alt), the window's close button, its
// window menu and Ctrl+Z in the scheme's editor (an undo closes the scheme's analysis windows):
// each stops the copy and closes the window (or the program) once, the clipboard as it was before
// the copy, the undo done and the ribbon following the scheme's window; and Ctrl+F4 right after a
// copy that showed its progress closes the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "display_keys.h"
#include "program_runner.h"

namespace {

constexpr int kTransientCommand = 16288;
constexpr int kExitCommand = SC_CLOSE;  // the application menu's "Выход"
constexpr int kTransientWindowExport = 59255;
// A million steps: the copy of their table runs for seconds, long past the key that closes it.
constexpr wchar_t kMillionRowsStep[] = L"0.001";
constexpr wchar_t kMillionRowsPeriod[] = L"1000";
constexpr DWORD kLongRunWaitMs = 8 * kWaitMs;
const wchar_t kBeforeTheCopy[] = L"на буфере обмена до копирования";
// The scheme's window in the dump after the close (index, kind, title, pristine, modified, blocks):
// the fixture's three blocks, as opened or after the undo of a paste.
const std::string kSchemeAsOpened = u8"0\tEditorForm\tstep_lag.dalv\t0\t0\t3";
const std::string kSchemeUndone = u8"0\tEditorForm\tstep_lag.dalv *\t0\t1\t3";

// The transient of a million rows run as a user sets it up: the step and the period typed into
// the setup dialog, Enter. The window once the run is idle, or null.
HWND RunMillionRowTransient(Program& program, HWND main) {
  if (!ClickRibbonButton(program, main, kTransientCommand)) return nullptr;
  HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
  if (!setup) return nullptr;
  const std::vector<HWND> fields = Children(setup, L"Edit");  // the step, then the period
  if (fields.size() != 2) return nullptr;
  UserTypeOverField(program, fields[0], kMillionRowsStep);
  UserTypeOverField(program, fields[1], kMillionRowsPeriod);
  SetForegroundWindow(setup);
  UserKey(VK_RETURN);
  for (DWORD until = GetTickCount() + kLongRunWaitMs; GetTickCount() < until;)
    if (HWND window = WaitForIdleTransientWindow(program, main)) return window;
  return nullptr;
}

// The clipboard given a text of the test's own, then the user's Ctrl+C in the transient's window;
// true once the copy shows its progress with rows still to write.
bool StartLongCopy(Program& program, HWND main) {
  PutTextOnClipboard(kBeforeTheCopy);
  SetForegroundWindow(main);
  UserChord(VK_CONTROL, 'C');
  std::vector<std::string> transfer;
  return WaitUntil([&] { return (transfer = TableTransferFields(program, main)).size() == 5 && transfer[3] == "1"; }) &&
         transfer[1] != transfer[2];
}

// Where the transient's window shows its close button and its window menu's icon, and the scheme's
// editor a point of its caption beside it, found before the copy starts.
struct WindowButtons {
  POINT close = {}, menu = {}, schemeCaption = {};
};

// The program's main window (into `main`) once it shows its scheme, with `changed` the scheme's
// blocks copied and pasted beside them by the user's keys (a change to undo), then the transient of
// a million rows run and copied by the user: the transient's window once the copy shows its
// progress (and, when asked, where the caption buttons were before), or null.
HWND CopyingMillionRows(Program& program, HWND& main, WindowButtons* buttons = nullptr, bool changed = false) {
  main = program.Started() ? program.MainWindow() : nullptr;
  HWND scheme = main ? OpenedDocument(program) : nullptr;
  if (!scheme) return nullptr;
  if (changed) {
    if (!WaitForFocus(scheme)) return nullptr;
    UserChord(VK_CONTROL, 'A');
    UserChord(VK_CONTROL, 'C');
    UserChord(VK_CONTROL, 'V');
    program.TakeInput();
  }
  HWND window = RunMillionRowTransient(program, main);
  if (!window) return nullptr;
  if (buttons && !(CaptionButtonPoint(window, HTCLOSE, buttons->close) &&
                   CaptionButtonPoint(window, HTSYSMENU, buttons->menu) &&
                   VisibleCaptionPoint(scheme, buttons->schemeCaption)))
    return nullptr;
  return StartLongCopy(program, main) ? window : nullptr;
}

// The ribbon's Save, Undo and Redo that show enabled in the dump: those of the active window.
std::vector<int> EnabledSaveUndoRedo(const std::vector<std::string>& dump) {
  std::vector<int> enabled;
  for (const int command : {CMD_SAVE, CMD_UNDO, CMD_REDO})
    for (const std::string& line : Lines(dump, "enabled"))
      if (line == std::to_string(command)) enabled.push_back(command);
  return enabled;
}

// A close asked for by the user while the copy runs: of the transient's window or of the program;
// `undoes`: the door is the undo of the scheme's one change.
struct CloseDoor {
  const char* name;
  bool closesProgram;
  std::function<void(Program& program, HWND main, const WindowButtons& buttons)> ask;
  bool undoes = false;
};

const CloseDoor kCloseDoors[] = {
    {"Ctrl+F4", false, [](Program&, HWND, const WindowButtons&) { UserChord(VK_CONTROL, VK_F4); }},
    {"the window's close button", false,
     [](Program&, HWND, const WindowButtons& buttons) { UserClicksAtScreen(buttons.close, 1); }},
    {"the window menu's Close, the menu opened on the window's icon", false,
     [](Program&, HWND, const WindowButtons& buttons) {
       UserClicksAtScreen(buttons.menu, 1);
       ASSERT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowExW(nullptr, nullptr, L"#32768", nullptr)); }))
           << "the window menu";
       UserKey(VK_UP);  // the menu's last entry, "Next"
       UserKey(VK_UP);
       UserKey(VK_RETURN);
     }},
    {"Alt+F4", true, [](Program&, HWND, const WindowButtons&) { UserChord(VK_MENU, VK_F4); }},
    {"the application menu's \"Выход\", the menu opened by Alt", true,
     [](Program& program, HWND main, const WindowButtons&) {
       UserKey(VK_MENU);
       ASSERT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowExW(nullptr, nullptr, L"menuBar2Class", nullptr)); }))
           << "the application menu";
       ASSERT_TRUE(ClickMenuEntry(program, main, kExitCommand));
     }},
    {"Ctrl+Z in the scheme's editor, clicked on its caption", false,
     [](Program&, HWND, const WindowButtons& buttons) {
       UserClicksAtScreen(buttons.schemeCaption, 1);
       UserChord(VK_CONTROL, 'Z');
     },
     true},
};

TEST_F(ProgramTest, ACloseAskedForDuringALongCopyStopsItAndClosesOnce) {
  for (const CloseDoor& door : kCloseDoors) {
    Program program(L"\"" DALV_TRANSIENT_FIXTURE L"\"");
    HWND main = nullptr;
    WindowButtons buttons;
    HWND window = CopyingMillionRows(program, main, &buttons, door.undoes);
    ASSERT_NE(window, nullptr) << door.name << ": no copy of the transient showed its progress";
    door.ask(program, main, buttons);
    if (door.closesProgram) {
      EXPECT_EQ(program.ExitCode(), 0u) << door.name << ": the program closed";
    } else {
      ASSERT_TRUE(TableTransfersEnded(program, main)) << door.name;
      EXPECT_TRUE(WaitUntil([window] { return !IsWindow(window); })) << door.name << ": the window closed";
      const std::vector<std::string> dump = program.Dump(main);
      EXPECT_EQ(Lines(dump, "child"), std::vector<std::string>{door.undoes ? kSchemeUndone : kSchemeAsOpened})
          << door.name << ": the scheme's window and its blocks";
      const std::vector<int> ribbon = door.undoes ? std::vector<int>{CMD_SAVE, CMD_REDO} : std::vector<int>{CMD_SAVE};
      EXPECT_EQ(EnabledSaveUndoRedo(dump), ribbon) << door.name << ": the ribbon follows the scheme's window";
      EXPECT_FALSE(program.HasMessageBox()) << door.name;
    }
    EXPECT_TRUE(ClipboardWideText() == kBeforeTheCopy) << door.name << ": the copy was not stopped";
  }
}

// The copy's "Отмена" gives way to the window at the copy's end: the keyboard stays in the window,
// where the display's Ctrl+F4 closes it (it went to no window, and the key did nothing until a
// click).
TEST_F(ProgramTest, CtrlF4RightAfterALongCopyClosesTheWindow) {
  Program program(L"\"" DALV_TRANSIENT_FIXTURE L"\"");
  HWND main = nullptr;
  HWND window = CopyingMillionRows(program, main);
  ASSERT_NE(window, nullptr) << "no copy of the transient showed its progress";
  ASSERT_TRUE(TableTransfersEnded(program, main));
  EXPECT_EQ(ClipboardWideText().substr(0, 5), L"t\ty\r\n") << "the table copied";
  EXPECT_TRUE(WaitForDisplayFocus(main)) << "the display's keyboard in the program";
  ASSERT_TRUE(DisplayKeys("ctrl+F4"));
  EXPECT_TRUE(WaitUntil([window] { return !IsWindow(window); })) << "the window closed";
  EXPECT_EQ(Lines(program.Dump(main), "child").size(), 1u);
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// The analyses of the running scheme that the ribbon shows enabled, from the dump.
std::vector<int> EnabledAnalyses(const std::vector<std::string>& dump) {
  std::vector<int> enabled;
  for (const int command : {CMD_TRANSIENT, CMD_PHASE_PORTRAIT, CMD_FREQUENCY_RESPONSE, CMD_POPOV, CMD_HODOGRAPH,
                            CMD_TRANSFER_FUNCTION, CMD_SIMPLIFY, CMD_SYNTHESIZE_CONTROLLER, CMD_OPTIMIZATION,
                            CMD_GENERATE_CODE})
    for (const std::string& line : Lines(dump, "enabled"))
      if (line == std::to_string(command)) enabled.push_back(command);
  return enabled;
}

// During a long copy of the transient, the scheme's editor clicked to the front: the ribbon shows
// the scheme's analyses disabled, as with the transient's window in front (they showed enabled,
// and a click on "Переходный процесс" did nothing, no word); once the copy has ended they show
// enabled, and that click opens the run's setup.
TEST_F(ProgramTest, TheSchemesAnalysesShowDisabledWhileItsTableIsCopiedWhicheverWindowIsInFront) {
  Program program(L"\"" DALV_TRANSIENT_FIXTURE L"\"");
  HWND main = nullptr;
  WindowButtons buttons;
  HWND window = CopyingMillionRows(program, main, &buttons);
  ASSERT_NE(window, nullptr) << "no copy of the transient showed its progress";
  EXPECT_EQ(EnabledAnalyses(program.Dump(main)), std::vector<int>{}) << "the transient's window in front";
  UserClicksAtScreen(buttons.schemeCaption, 1);
  ASSERT_TRUE(WaitUntil([&] { return ActiveDocumentOf(main) != window; })) << "the scheme's window in front";
  const std::vector<std::string> during = program.Dump(main);
  ASSERT_EQ(TableTransferFields(program, main).size(), 5u) << "the copy still runs";
  EXPECT_EQ(EnabledAnalyses(during), std::vector<int>{}) << "the scheme's window in front";
  ASSERT_TRUE(TableTransfersEnded(program, main));
  EXPECT_EQ(EnabledAnalyses(program.Dump(main)).size(), 10u) << "after the copy";
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_TRANSIENT));
  HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
  ASSERT_NE(setup, nullptr) << "the click on \"Переходный процесс\" after the copy";
  SetForegroundWindow(setup);
  UserKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([setup] { return !IsWindow(setup); }));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// The program's question, once it shows, answered by a click on the button; its text.
std::wstring AnswerQuestionByClick(Program& program, int id) {
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = program.FindBox()) != nullptr; })) return L"<no question>";
  wchar_t text[512] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 512);
  ClickDialogButton(box, id);
  WaitUntil([box] { return !IsWindow(box); });
  return text;
}

// The transient's window brought to the front by the user's Ctrl+F6; false when it does not come.
bool TransientForwardByKeys(Program& program, HWND main, HWND window) {
  SetForegroundWindow(main);
  for (int i = 0; i < 4 && ActiveDocumentOf(main) != window; ++i) {
    UserChord(VK_CONTROL, VK_F6);
    program.TakeInput();
  }
  return ActiveDocumentOf(main) == window;
}

// A close asked for during a long copy or export of the changed scheme's transient, the program's
// (Alt+F4, its close button, "Выход") or the scheme window's (Ctrl+F4, the window clicked to the
// front): the save question comes
// while the transfer waits under it. "Отмена" leaves the transfer running to its end, the table
// copied or written, every window open (the program's close had stopped it first, and its
// question's "Отмена" left it stopped with no word); asked again, "Нет" stops it and the program
// ends.
TEST_F(ProgramTest, ACloseCancelledAtItsQuestionLeavesTheCopyOrExportRunning) {
  const std::wstring exported = TempFolder() + L"dalv cancelled close.xls";
  DeleteFileW(exported.c_str());
  const std::wstring question = L"Файл \"step_lag.dalv\" не сохранен! Сохранить?";
  Program program(L"\"" DALV_TRANSIENT_FIXTURE L"\"", {exported});
  HWND main = nullptr;
  WindowButtons buttons;
  HWND window = CopyingMillionRows(program, main, &buttons, true);
  ASSERT_NE(window, nullptr) << "no copy of the transient showed its progress";
  std::string table;
  const struct {
    const char* name;
    std::function<void()> ask;
  } doors[] = {
      {"Alt+F4", [] { UserChord(VK_MENU, VK_F4); }},
      {"the program's close button", [&] { ASSERT_TRUE(ClickCloseButton(main)); }},
      {"the application menu's \"Выход\", the menu opened by Alt",
       [&] {
         UserKey(VK_MENU);
         ASSERT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowExW(nullptr, nullptr, L"menuBar2Class", nullptr)); }))
             << "the application menu";
         ASSERT_TRUE(ClickMenuEntry(program, main, kExitCommand));
       }},
      {"Ctrl+F4 in the scheme's window",
       [&] {
         UserClicksAtScreen(buttons.schemeCaption, 1);
         UserChord(VK_CONTROL, VK_F4);
       }},
  };
  for (const auto& door : doors) {
    SCOPED_TRACE(door.name);
    if (table.size()) {
      ASSERT_TRUE(TransientForwardByKeys(program, main, window));
      ASSERT_TRUE(StartLongCopy(program, main));
    }
    door.ask();
    EXPECT_EQ(AnswerQuestionByClick(program, IDCANCEL), question);
    const std::vector<std::string> copying = TableTransferFields(program, main);
    ASSERT_EQ(copying.size(), 5u) << "the copy goes on";
    EXPECT_EQ(copying[4], "0") << "and was not asked to stop";
    ASSERT_TRUE(TableTransfersEnded(program, main));
    table = ClipboardUtf16();
    EXPECT_EQ(table.substr(0, 4), std::string("t\0\t\0", 4)) << "the table copied";
    EXPECT_EQ(Lines(program.Dump(main), "child").size(), 2u) << "both windows stay";
  }

  // The export of the same table, the same close; the question brought the scheme's window forward.
  ASSERT_TRUE(TransientForwardByKeys(program, main, window));
  HWND exportButton = ToolbarButton(window, kTransientWindowExport);
  ASSERT_NE(exportButton, nullptr);
  UserClicksMiddle(exportButton);
  std::vector<std::string> exporting;
  ASSERT_TRUE(WaitUntil([&] { return (exporting = TableTransferFields(program, main)).size() == 5 && exporting[3] == "1"; }));
  UserChord(VK_MENU, VK_F4);
  EXPECT_EQ(AnswerQuestionByClick(program, IDCANCEL), question);
  ASSERT_TRUE(TableTransfersEnded(program, main));
  EXPECT_TRUE(ReadBytes(exported) == std::string("\xFF\xFE", 2) + table) << "the whole table written";
  EXPECT_TRUE(IsWindow(main));

  ASSERT_TRUE(TransientForwardByKeys(program, main, window));
  ASSERT_TRUE(StartLongCopy(program, main));
  UserChord(VK_MENU, VK_F4);
  EXPECT_EQ(AnswerQuestionByClick(program, IDNO), question);
  EXPECT_EQ(program.ExitCode(), 0u) << "the program closed";
  EXPECT_TRUE(ClipboardWideText() == kBeforeTheCopy) << "the copy was stopped";
  DeleteFileW(exported.c_str());
}

}  // namespace
