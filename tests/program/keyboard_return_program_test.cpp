// Where the display's keyboard goes when a window the user worked in goes: a message, a modal
// form, the system's open dialog, a box of that dialog or a close question closed by its keys
// leaves it in the window under it; a program closed by its keys leaves it to the program under
// it. The keys are the display's own, so the tests hold under a window manager as on a bare
// display.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "display_keys.h"
#include "model/points.h"
#include "model/registry.h"
#include "program_runner.h"
#include "support/block_harness.h"
#include "support/stream_builder.h"

namespace {

// A window the user opens over the scheme and closes with its keys.
struct ClosedWindow {
  const char* what;
  std::function<void(Program& program, HWND main)> open;  // with the scheme's window in front
  const char* closingKeys;
  // Keys that then close the window it was shown over, once that has the keyboard again; none for
  // a window shown over the scheme.
  const char* underClosingKeys = nullptr;
};

// The system's open dialog, and in it a name in a folder that does not exist: the dialog's own box
// says so over it.
void OpenDialogsBox(HWND main) {
  DisplayKeys("ctrl+o");
  HWND dialog = ModalShown(main);
  if (!dialog || !WaitForDisplayFocus(dialog)) return;
  DisplayKeys("n o n e backslash x Return");
  WaitUntil([&] { return ModalShown(main) != dialog; });
}

}  // namespace

// After each window is closed by its keys (and the open dialog under the dialog's own box by its
// Escape), the user's next Ctrl+N acts in the program (a new scheme), and Ctrl+F4 closes that
// scheme again. Under a window manager each is closed once more after the user went to another
// program's window while it was up, and came back to it (the manager gave the keyboard, as the
// window went, to that other program's window, focused last before it), and once more after a visit
// to a program of the desktop that is not Wine's (its visit went uncounted).
TEST_F(ProgramTest, AWindowClosedByItsKeysLeavesTheKeyboardInTheScheme) {
  const std::wstring file = TempFolder() + L"dalv keyboard return.dalv";
  const std::wstring text = TempFolder() + L"dalv keyboard return.txt";
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  WriteBytes(text, "no scheme");
  Program other(L"");
  ASSERT_TRUE(other.Started());
  HWND mainOther = other.MainWindow();
  ASSERT_NE(mainOther, nullptr);
  Program program(L"\"" + file + L"\"", {L"*", L"*", L"*", L"*", L"*", L"*"});  // the open dialog's six showings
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
      {"a box of the system's open dialog", [](Program&, HWND m) { OpenDialogsBox(m); }, "Return", "Escape"},
  };
  // A program of the desktop that is not Wine's: Wine hears of no window of it.
  const std::string native = "dalv-native-visit-" + std::to_string(GetCurrentProcessId());
  enum class Visit { kNone, kWineProgram, kNativeProgram };
  for (const Visit visit : {Visit::kNone, Visit::kWineProgram, Visit::kNativeProgram}) {
    if (visit != Visit::kNone && !DisplayHasWindowManager()) break;
    for (const ClosedWindow& w : windows) {
      SCOPED_TRACE(std::string(w.what) + (visit == Visit::kWineProgram     ? ", after a visit to another program"
                                          : visit == Visit::kNativeProgram ? ", after a visit to an X program"
                                                                           : ""));
      w.open(program, main);
      HWND modal = ModalShown(main);
      ASSERT_NE(modal, nullptr) << "shown with the keyboard";
      EXPECT_TRUE(WaitForDisplayFocus(modal)) << "and the display's keyboard";
      // The user looks there a moment, and the keyboard stays there meanwhile.
      constexpr DWORD kVisitMs = 2000;
      if (visit == Visit::kWineProgram) {
        ASSERT_TRUE(DisplayChoose(mainOther));
        EXPECT_TRUE(WaitForDisplayFocus(mainOther)) << "the other program has the display's keyboard";
        const auto otherFocus = reinterpret_cast<uintptr_t>(GetPropW(mainOther, L"__wine_x11_whole_window"));
        EXPECT_TRUE(HoldsFor(kVisitMs, [&] { return DisplayFocusWindow() == otherFocus; }))
            << "the keyboard stayed in the other program; " << DescribeDisplayFocus();
      } else if (visit == Visit::kNativeProgram) {
        ASSERT_TRUE(VisitXProgram(native)) << "the X program has the display's keyboard; " << DescribeDisplayFocus();
        EXPECT_TRUE(HoldsFor(kVisitMs, [&] { return XProgramHasDisplayFocus(native); }))
            << "the keyboard stayed in the X program; " << DescribeDisplayFocus();
      }
      if (visit == Visit::kNativeProgram) {
        // Back by a click into the window, near its client area's corner (no control there).
        POINT corner = {4, 4};
        ClientToScreen(modal, &corner);
        ASSERT_TRUE(DisplayClick(corner));
        EXPECT_TRUE(WaitForDisplayFocus(modal)) << "back in the window; " << DescribeDisplayFocus();
        EndXProgram(native);
      } else if (visit != Visit::kNone) {
        ASSERT_TRUE(DisplayChoose(modal));
        EXPECT_TRUE(WaitForDisplayFocus(modal)) << "back in the window";
      }
      ASSERT_TRUE(DisplayKeys(w.closingKeys));
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(modal) || !IsWindowVisible(modal); })) << "closed by its keys";
      if (w.underClosingKeys) {
        HWND under = ModalShown(main);
        ASSERT_NE(under, nullptr) << "the window under it active again";
        EXPECT_TRUE(WaitForDisplayFocus(under)) << "the display's keyboard in the window under it; " << DescribeDisplayFocus();
        ASSERT_TRUE(DisplayKeys(w.underClosingKeys));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(under) || !IsWindowVisible(under); })) << "closed by its keys";
      }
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

// Under a window manager a click on a document window's caption started the system's own move,
// whose grab of the display's pointer stayed once the click was up: no later click reached the
// program (the ribbon, the scheme) until the user went to another program and back. After a click
// on the caption, a click on "Переходный процесс" opens the run's setup; a drag by the caption
// moves the window, and the ribbon takes clicks after it too.
TEST_F(ProgramTest, AClickOnADocumentsCaptionLeavesTheMouseToTheProgram) {
  Program program(L"\"" DALV_TRANSIENT_FIXTURE L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND scheme = OpenedDocument(program);
  ASSERT_NE(scheme, nullptr);
  ASSERT_TRUE(WaitForDisplayFocus(main));
  RECT button;
  ASSERT_TRUE(DumpedRect(program.Dump(main), "button", CMD_TRANSIENT, button));
  POINT transient = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  ClientToScreen(main, &transient);
  const auto setupOpensByClick = [&] {
    if (!DisplayClick(transient)) return false;
    HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
    if (!setup) return false;
    DisplayKeys("Escape");
    return WaitUntil([setup] { return !IsWindow(setup) || !IsWindowVisible(setup); });
  };
  POINT caption;
  ASSERT_TRUE(VisibleCaptionPoint(scheme, caption));
  ASSERT_TRUE(DisplayClick(caption));
  EXPECT_TRUE(setupOpensByClick()) << "a click on the caption, then on the ribbon";

  RECT before;
  GetWindowRect(scheme, &before);
  ASSERT_TRUE(VisibleCaptionPoint(scheme, caption));
  const std::string from = std::to_string(caption.x) + " " + std::to_string(caption.y);
  const std::string to = std::to_string(caption.x + 60) + " " + std::to_string(caption.y + 40);
  ASSERT_NE(DisplayCommandOutput("xdotool mousemove " + from + " mousedown 1 mousemove " + to + " mouseup 1"), "<none>");
  EXPECT_TRUE(WaitUntil([&] {
    RECT now;
    GetWindowRect(scheme, &now);
    return now.left == before.left + 60 && now.top == before.top + 40;
  })) << "the drag moved the window";
  EXPECT_TRUE(setupOpensByClick()) << "a drag by the caption, then a click on the ribbon";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// A program started while another program has the keyboard, with a file whose open says a word (a
// file it cannot read, a scheme with two view points of one name, which the open renames), shows the
// word with the keyboard; once the word is closed by its key, the program the user started has the
// keyboard, where Ctrl+N acts. (Under a window manager the keyboard went back to the other program
// as the word went, and the new program lay hidden behind it.)
TEST_F(ProgramTest, AStartWhoseOpenSaysAWordEndsWithTheKeyboard) {
  const std::wstring text = TempFolder() + L"dalv not a scheme.xyz";
  WriteBytes(text, "no scheme");
  const std::wstring renamed = TempFolder() + L"dalv alike points.dalv";
  {
    BuildBlockPalette();
    BlockHarness h;
    for (int i = 0; i < 2; ++i) {
      auto* point = static_cast<blk::Point*>(h.Create("Point"));
      point->SetName(u"p");
      point->x = 100 + 100 * i;
      point->y = 100;
    }
    WriteBytes(renamed, SchemeFileBytes(h.scheme));
  }
  Program other(L"");
  ASSERT_TRUE(other.Started());
  HWND mainOther = other.MainWindow();
  ASSERT_NE(mainOther, nullptr);
  for (const std::wstring& file : {text, renamed}) {
    SCOPED_TRACE(Utf8(file));
    ASSERT_TRUE(DisplayBringForward(mainOther));
    ASSERT_TRUE(WaitForDisplayFocus(mainOther)) << "the other program has the keyboard";
    Program program(L"\"" + file + L"\"");
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND word = ModalShown(main);
    ASSERT_NE(word, nullptr) << "the open says a word";
    EXPECT_TRUE(WaitForDisplayFocus(word)) << "with the display's keyboard; " << DescribeDisplayFocus();
    ASSERT_TRUE(DisplayKeys("Return"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(word) || !IsWindowVisible(word); }));
    const size_t windows = Lines(program.Dump(main), "child").size();
    EXPECT_TRUE(WaitForDisplayFocus(main)) << "the display's keyboard in the started program; " << DescribeDisplayFocus();
    ASSERT_TRUE(DisplayKeys("ctrl+n"));
    EXPECT_TRUE(WaitUntil([&] { return Lines(program.Dump(main), "child").size() == windows + 1; }))
        << "Ctrl+N acted in it; " << DescribeFront();
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (file == renamed) {  // the names replaced are a change of the scheme
      EXPECT_EQ(program.AnswerMessageBox(IDNO), L"Файл \"dalv alike points.dalv\" не сохранен! Сохранить?");
    }
    EXPECT_EQ(program.ExitCode(), 0u);
  }
  EXPECT_EQ(Lines(other.Dump(mainOther), "child").size(), 1u) << "the other program took no key";
  EXPECT_EQ(other.CloseAndWait(mainOther), 0u);
  DeleteFileW(text.c_str());
  DeleteFileW(renamed.c_str());
}

// The user starts the program and, once it has come up with the keyboard, goes to a program of the
// desktop that is not Wine's while the started program still looks where the desktop's keyboard is
// (a window manager may pass it on slowly, and a busy machine answer late): the keyboard stays where
// the user went, and the program takes it when the user comes back.
TEST_F(ProgramTest, AnXProgramTheUserGoesToRightAfterAStartKeepsTheKeyboard) {
  if (!DisplayHasWindowManager()) GTEST_SKIP() << "a bare display has no list of windows to choose from";
  Program program(L"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitForDisplayFocus(main)) << "the started program has the display's keyboard";
  const std::string native = "dalv-start-visit-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(VisitXProgram(native)) << "the X program has the display's keyboard; " << DescribeDisplayFocus();
  constexpr DWORD kVisitMs = 3000;  // longer than the started program looks
  EXPECT_TRUE(HoldsFor(kVisitMs, [&] { return XProgramHasDisplayFocus(native); }))
      << "the keyboard stayed in the X program; " << DescribeDisplayFocus();
  ASSERT_TRUE(DisplayChoose(main));
  EXPECT_TRUE(WaitForDisplayFocus(main)) << "back in the program";
  EndXProgram(native);
  ASSERT_TRUE(DisplayKeys("ctrl+n"));
  EXPECT_TRUE(WaitUntil([&] { return Lines(program.Dump(main), "child").size() == 2u; }))
      << "Ctrl+N made a new scheme; " << DescribeFront();
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}
