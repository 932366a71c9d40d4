// The keyboard of the real program while a document window has the focus, keys sent as a user
// presses them: Alt alone opens the application menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "program_runner.h"
#include "support/typed_char.h"

namespace {

HWND MdiClientOf(HWND main) { return FindWindowExW(main, nullptr, L"MDICLIENT", nullptr); }

HWND ActiveDocument(HWND main) {
  return reinterpret_cast<HWND>(SendMessageW(MdiClientOf(main), WM_MDIGETACTIVE, 0, 0));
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
// dialog gives.
TEST_F(ProgramTest, AltOpensTheApplicationMenuWhileADocumentHasTheFocus) {
  const std::wstring saved = TempFolder() + L"dalv saved from the keyboard.dalv";
  DeleteFileW(saved.c_str());
  Program program(L"\"" DALV_PLOOP_PATH L"\"", {saved});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ClickCaption(ActiveDocument(main)));
  program.TakeInput();
  // Twice: Escape closes the menu and leaves no menu mode of the system behind.
  for (int round = 0; round < 2; ++round) {
    UserKey(VK_MENU);
    program.TakeInput();
    ASSERT_NE(OpenPopupMenu(main), nullptr) << "the application menu, round " << round;
    if (round == 1) break;
    UserKey(VK_ESCAPE);
    program.TakeInput();
    ASSERT_EQ(OpenPopupMenu(main), nullptr);
  }
  SendTypedChar(L'а');
  UserKey(VK_RETURN);
  program.TakeInput();
  EXPECT_EQ(OpenPopupMenu(main), nullptr);
  EXPECT_EQ(Lines(program.Dump(main), "child"),
            std::vector<std::string>{u8"0\tEditorForm\tdalv saved from the keyboard.dalv\t0\t0\t7"});
  EXPECT_EQ(ReadBytes(saved), ReadBytes(DALV_PLOOP_PATH));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(saved.c_str());
}

}  // namespace
