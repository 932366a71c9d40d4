// Where the display's keyboard goes when a window the user worked in goes: a message, a modal
// form, the system's open dialog or a close question closed by its keys leaves it in the scheme's
// window; a program closed by its keys leaves it to the program under it. The keys are the
// display's own, so the tests hold under a window manager as on a bare display.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "display_keys.h"
#include "program_runner.h"

namespace {

// A window the user opens over the scheme and closes with its keys.
struct ClosedWindow {
  const char* what;
  std::function<void(Program& program, HWND main)> open;  // with the scheme's window in front
  const char* closingKeys;
};

}  // namespace

// After each window is closed by its keys, the user's next Ctrl+N acts in the program (a new
// scheme), and Ctrl+F4 closes that scheme again. Under a window manager each is closed once more
// after the user went to another program's window while it was up, and came back to it (the
// manager gave the keyboard, as the window went, to that other program's window, focused last
// before it).
TEST_F(ProgramTest, AWindowClosedByItsKeysLeavesTheKeyboardInTheScheme) {
  const std::wstring file = TempFolder() + L"dalv keyboard return.dalv";
  const std::wstring text = TempFolder() + L"dalv keyboard return.txt";
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  WriteBytes(text, "no scheme");
  Program other(L"");
  ASSERT_TRUE(other.Started());
  HWND mainOther = other.MainWindow();
  ASSERT_NE(mainOther, nullptr);
  Program program(L"\"" + file + L"\"", {L"*", L"*"});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND scheme = OpenedDocument(program);
  ASSERT_NE(scheme, nullptr);
  ASSERT_TRUE(WaitForFocus(scheme));
  ASSERT_TRUE(WaitForDisplayFocus(main)) << "the new program has the display's keyboard";
  ASSERT_TRUE(DisplayKeys("ctrl+a Right"));  // changed: its close asks
  ASSERT_TRUE(WaitUntil([&] {
    return Lines(program.Dump(main), "child") ==
           std::vector<std::string>{u8"0\tEditorForm\tdalv keyboard return.dalv *\t0\t1\t7"};
  })) << "the keys moved the blocks";

  const ClosedWindow windows[] = {
      {"a message", [&](Program& p, HWND m) { p.Drop(m, {text}); }, "Return"},
      {"a modal form", [](Program& p, HWND m) { ClickRibbonButton(p, m, CMD_SYNTHESIZE_STRUCTURE); }, "Escape"},
      {"the system's open dialog", [](Program&, HWND) { DisplayKeys("ctrl+o"); }, "Escape"},
      {"the close question", [](Program&, HWND) { DisplayKeys("ctrl+F4"); }, "Escape"},
  };
  for (const bool visit : {false, true}) {
    if (visit && !DisplayHasWindowManager()) break;
    for (const ClosedWindow& w : windows) {
      SCOPED_TRACE(std::string(w.what) + (visit ? ", after a visit to another program" : ""));
      w.open(program, main);
      HWND modal = ModalShown(main);
      ASSERT_NE(modal, nullptr) << "shown with the keyboard";
      EXPECT_TRUE(WaitForDisplayFocus(modal)) << "and the display's keyboard";
      if (visit) {
        ASSERT_TRUE(DisplayChoose(mainOther));
        EXPECT_TRUE(WaitForDisplayFocus(mainOther)) << "the other program has the display's keyboard";
        ASSERT_TRUE(DisplayChoose(modal));
        EXPECT_TRUE(WaitForDisplayFocus(modal)) << "back in the window";
      }
      ASSERT_TRUE(DisplayKeys(w.closingKeys));
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(modal) || !IsWindowVisible(modal); })) << "closed by its keys";
      EXPECT_TRUE(WaitForDisplayFocus(main)) << "the display's keyboard back in the program";
      ASSERT_TRUE(DisplayKeys("ctrl+n"));
      EXPECT_TRUE(WaitUntil([&] { return Lines(program.Dump(main), "child").size() == 2u; }))
          << "Ctrl+N made a new scheme; " << DescribeFront();
      ASSERT_TRUE(DisplayKeys("ctrl+F4"));
      ASSERT_TRUE(WaitUntil([&] { return Lines(program.Dump(main), "child").size() == 1u; })) << "closed again";
    }
  }
  EXPECT_EQ(Lines(other.Dump(mainOther), "child").size(), 1u) << "the other program took no key";
  EXPECT_EQ(other.CloseAndWait(mainOther), 0u);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.AnswerMessageBox(IDNO), L"Файл \"dalv keyboard return.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(program.ExitCode(), 0u);
  DeleteFileW(file.c_str());
  DeleteFileW(text.c_str());
}

// Program C, started over program B, is closed by the user's keys: Alt+F4 with nothing to ask, or
// its close question answered "Нет" by Tab and Enter. B, the program under it, then has the
// display's keyboard, where the user's Ctrl+A and Delete empty its scheme.
TEST_F(ProgramTest, AProgramClosedByItsKeysLeavesTheKeyboardToTheProgramUnderIt) {
  const std::wstring fileB = TempFolder() + L"dalv under the closed.dalv";
  const std::wstring fileC = TempFolder() + L"dalv closed by keys.dalv";
  struct CloseWay {
    const char* what;
    bool changed;  // C's scheme changed: its close asks
    const char* keys;
  };
  const CloseWay ways[] = {{"Alt+F4, nothing to ask", false, "alt+F4"},
                           {"the close question answered \"Нет\"", true, "Tab Return"}};
  for (const CloseWay& way : ways) {
    SCOPED_TRACE(way.what);
    WriteBytes(fileB, ReadBytes(DALV_EXAMPLE_PATH));
    WriteBytes(fileC, ReadBytes(DALV_PLOOP_PATH));
    Program b(L"\"" + fileB + L"\"");
    ASSERT_TRUE(b.Started());
    HWND mainB = b.MainWindow();
    ASSERT_NE(mainB, nullptr);
    ASSERT_NE(OpenedDocument(b), nullptr);
    Program c(L"\"" + fileC + L"\"");
    ASSERT_TRUE(c.Started());
    HWND mainC = c.MainWindow();
    ASSERT_NE(mainC, nullptr);
    ASSERT_NE(OpenedDocument(c), nullptr);
    ASSERT_TRUE(WaitForDisplayFocus(mainC)) << "C, started last, has the display's keyboard";
    if (way.changed) {
      ASSERT_TRUE(DisplayKeys("ctrl+a Right"));
      ASSERT_TRUE(WaitUntil([&] {
        return Lines(c.Dump(mainC), "child") == std::vector<std::string>{u8"0\tEditorForm\tdalv closed by keys.dalv *\t0\t1\t7"};
      })) << "the keys moved C's blocks";
      ASSERT_TRUE(ClickCloseButton(mainC));
      HWND question = ModalShown(mainC);
      ASSERT_NE(question, nullptr);
      EXPECT_TRUE(WaitForDisplayFocus(question)) << "the display's keyboard in the question";
    }
    ASSERT_TRUE(DisplayKeys(way.keys));
    EXPECT_EQ(c.ExitCode(), 0u) << "C ended";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainB; })) << DescribeFront();
    // B takes the display's keyboard itself (on a bare display it was left to the display's root
    // window, which hands the keys to whatever window lies under the pointer).
    EXPECT_TRUE(WaitForDisplayFocus(mainB)) << DescribeDisplayFocus();
    ASSERT_TRUE(DisplayKeys("ctrl+a Delete"));
    EXPECT_TRUE(WaitUntil([&] {
      return Lines(b.Dump(mainB), "child") == std::vector<std::string>{u8"0\tEditorForm\tdalv under the closed.dalv *\t0\t1\t0"};
    })) << "the keys emptied B's scheme; " << DescribeDisplayFocus();
    PostMessageW(mainB, WM_CLOSE, 0, 0);
    EXPECT_EQ(b.AnswerMessageBox(IDNO), L"Файл \"dalv under the closed.dalv\" не сохранен! Сохранить?");
    EXPECT_EQ(b.ExitCode(), 0u);
  }
  DeleteFileW(fileB.c_str());
  DeleteFileW(fileC.c_str());
}
