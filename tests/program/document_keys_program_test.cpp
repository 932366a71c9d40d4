// The keyboard of the real program while a document window has the focus, keys sent as a user
// presses them: Alt alone opens the application menu, Ctrl+F6 / Ctrl+Tab (with Shift backwards)
// switch the document windows, Ctrl+F4 closes one with its usual question, and the window list
// chooses with the arrows and Enter.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "program_runner.h"
#include "support/typed_char.h"

namespace {

HWND MdiClientOf(HWND main) { return FindWindowExW(main, nullptr, L"MDICLIENT", nullptr); }

// The document windows in the MDI client's order (the active one first).
std::vector<HWND> Documents(HWND main) {
  std::vector<HWND> documents;
  for (HWND w = GetWindow(MdiClientOf(main), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) documents.push_back(w);
  return documents;
}

// A document key (Ctrl+F6 or Ctrl+Tab, with Shift or not) and the document active after it.
struct SwitchStep {
  bool shift;
  WORD key;
  HWND active;
};

// Presses each step's key as a user does; the steps whose document was not the active one after it.
std::vector<size_t> WrongSwitchSteps(Program& program, HWND main, const std::vector<SwitchStep>& steps) {
  std::vector<size_t> wrong;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].shift) {
      UserChord({VK_CONTROL, VK_SHIFT}, steps[i].key);
    } else {
      UserChord(VK_CONTROL, steps[i].key);
    }
    program.TakeInput();
    if (ActiveDocumentOf(main) != steps[i].active) wrong.push_back(i);
  }
  return wrong;
}

// Ctrl+F4 pressed twice on the changed ploop.dalv, the question answered Cancel (the window stays)
// and then No; the document windows left.
std::vector<HWND> CloseChangedPloopByKeys(Program& program, HWND main) {
  const std::wstring question = L"Файл \"ploop.dalv\" не сохранен! Сохранить?";
  const size_t before = Documents(main).size();
  UserChord(VK_CONTROL, VK_F4);
  EXPECT_EQ(program.AnswerMessageBox(IDCANCEL), question);
  program.TakeInput();
  EXPECT_EQ(Documents(main).size(), before) << "Cancel keeps it";
  UserChord(VK_CONTROL, VK_F4);
  EXPECT_EQ(program.AnswerMessageBox(IDNO), question);
  program.TakeInput();
  return Documents(main);
}

// A visible popup menu of the program (the application menu), or null.
HWND OpenPopupMenu(HWND main) {
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  for (HWND w = FindWindowExW(nullptr, nullptr, L"menuBar2Class", nullptr); w;
       w = FindWindowExW(nullptr, w, L"menuBar2Class", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// With the focus in a scheme's editor, Alt alone opens the application menu (again after Escape);
// its entry "Сохранить к&ак..." chosen by its letter and Enter saves under the name the (scripted)
// dialog gives. The mouse rests where the menu shows, over "Открыть": the system's news of the
// pointer over the menu, come after the letter, chooses nothing.
TEST_F(ProgramTest, AltOpensTheApplicationMenuWhileADocumentHasTheFocus) {
  const std::wstring saved = TempFolder() + L"dalv saved from the keyboard.dalv";
  DeleteFileW(saved.c_str());
  Program program(L"\"" DALV_PLOOP_PATH L"\"", {saved});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ClickCaption(OpenedDocument(program)));
  program.TakeInput();
  // Twice: Escape closes the menu and leaves no menu mode of the system behind.
  POINT resting = {};
  for (int round = 0; round < 2; ++round) {
    UserKey(VK_MENU);
    program.TakeInput();
    ASSERT_NE(OpenPopupMenu(main), nullptr) << "the application menu, round " << round;
    if (round == 1) break;
    RECT open;
    ASSERT_TRUE(DumpedRect(program.Dump(main), "menuentry", CMD_OPEN, open));
    resting = {(open.left + open.right) / 2, (open.top + open.bottom) / 2};
    UserKey(VK_ESCAPE);
    program.TakeInput();
    ASSERT_EQ(OpenPopupMenu(main), nullptr);
    SendMouseMove(resting);  // the hand leaves the mouse where the menu shows
    program.TakeInput();
  }
  SendTypedChar(L'а');
  program.TakeInput();
  SendMouseMove(resting);  // the system's news of the pointer over the menu: no move of the hand
  program.TakeInput();
  UserKey(VK_RETURN);
  program.TakeInput();
  EXPECT_EQ(OpenPopupMenu(main), nullptr);
  EXPECT_EQ(Lines(program.Dump(main), "child"),
            std::vector<std::string>{u8"0\tEditorForm\tdalv saved from the keyboard.dalv\t0\t0\t7"});
  EXPECT_EQ(ReadBytes(saved), ReadBytes(DALV_PLOOP_PATH));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(saved.c_str());
}

// Three documents (ploop.dalv and two new ones by Ctrl+N): Ctrl+F6 and Ctrl+Tab bring the next
// one to the front (the one that was in front goes to the back), with Shift the one at the back;
// the window list chooses with the arrows and Enter; Ctrl+F4 closes the active one, asking first
// when it is changed.
TEST_F(ProgramTest, DocumentWindowsSwitchAndCloseByKeys) {
  Program program(L"\"" DALV_PLOOP_PATH L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ClickCaption(OpenedDocument(program)));
  // Each Ctrl+N once the window before it has come and taken the keyboard.
  for (size_t count = 2; count <= 3; ++count) {
    ASSERT_TRUE(WaitForFocus(ActiveDocumentOf(main)));
    UserChord(VK_CONTROL, 'N');
    ASSERT_TRUE(WaitUntil([&] { return Documents(main).size() == count; })) << count << " documents";
  }
  program.TakeInput();
  const std::vector<HWND> start = Documents(main);  // the second new one, the first, ploop.dalv
  ASSERT_EQ(start.size(), 3u);
  const HWND second = start[0], first = start[1], ploop = start[2];
  EXPECT_EQ(WrongSwitchSteps(program, main,
                             {
                                 {false, VK_F6, first},   // first, ploop, second
                                 {false, VK_TAB, ploop},  // ploop, second, first
                                 {true, VK_F6, first},    // first, ploop, second
                                 {true, VK_TAB, second},  // second, first, ploop
                             }),
            std::vector<size_t>{});

  // The window list in the windows' order: Down twice and Enter choose ploop.dalv.
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_WINDOW_LIST));
  ASSERT_NE(program.FindForm(L"Выберите окно"), nullptr);
  UserKey(VK_DOWN);
  UserKey(VK_DOWN);
  UserKey(VK_RETURN);
  program.TakeInput();
  EXPECT_EQ(ActiveDocumentOf(main), ploop);

  // Changed (Ctrl+A and a move to the right): Ctrl+F4 asks; Cancel keeps it, No closes it.
  UserChord(VK_CONTROL, 'A');
  UserKey(VK_RIGHT);
  EXPECT_EQ(CloseChangedPloopByKeys(program, main).size(), 2u);
  // An unchanged one closes without a question.
  UserChord(VK_CONTROL, VK_F4);
  program.TakeInput();
  EXPECT_EQ(Documents(main).size(), 1u);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// Two documents, the changed ploop.dalv minimised by its caption button: Ctrl+F6 makes the icon
// the active document, and from there Ctrl+F6, Ctrl+Tab and their Shift forms move on to the
// other one and back; Ctrl+F4 on the icon asks about its changes and closes it.
TEST_F(ProgramTest, DocumentKeysMoveOnFromAMinimisedDocument) {
  Program program(L"\"" DALV_PLOOP_PATH L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  const HWND ploop = OpenedDocument(program);
  ASSERT_TRUE(ClickCaption(ploop));
  UserChord(VK_CONTROL, 'A');
  UserKey(VK_RIGHT);
  UserChord(VK_CONTROL, 'N');
  program.TakeInput();
  ASSERT_EQ(Documents(main).size(), 2u);
  const HWND untitled = ActiveDocumentOf(main);
  ASSERT_NE(untitled, ploop);
  ASSERT_TRUE(ClickMinimiseButton(ploop));
  program.TakeInput();
  ASSERT_TRUE(IsIconic(ploop));
  ASSERT_TRUE(ClickCaption(untitled));
  program.TakeInput();
  ASSERT_EQ(ActiveDocumentOf(main), untitled);

  ASSERT_EQ(WrongSwitchSteps(program, main,
                             {{false, VK_F6, ploop},
                              {false, VK_F6, untitled},
                              {false, VK_F6, ploop},
                              {false, VK_TAB, untitled},
                              {true, VK_TAB, ploop},
                              {true, VK_F6, untitled},
                              {true, VK_F6, ploop}}),
            std::vector<size_t>{});
  ASSERT_TRUE(IsIconic(ploop));
  EXPECT_TRUE(SaveScreenshot(main, u"minimised_document_active.png"));

  // The icon is the active document: Ctrl+F4 asks about its changes; Cancel keeps it, No closes it.
  EXPECT_EQ(CloseChangedPloopByKeys(program, main), std::vector<HWND>{untitled});
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

}  // namespace
