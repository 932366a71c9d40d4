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

}  // namespace
