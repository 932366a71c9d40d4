// The script block's dialog in the real program: a double click opens it, typed text with « » №
// goes into the block byte for byte when it closes, the scheme saves it, and undo in the scheme
// editor brings the old text back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "blocks/script.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "program_runner.h"

namespace {

constexpr int kCmdSave = 16666;
constexpr int kCmdUndo = 20764;
constexpr wchar_t kDialogTitle[] = L"Блок на основе iScript";
constexpr char kOldText[] = "sync();";

// A scheme file with one script block at (100, 100) holding kOldText.
std::string ScriptScheme() {
  BuildBlockPalette();
  Scheme scheme;
  auto* block = static_cast<blk::IScript*>(CreateBlock(&scheme, "IScript"));
  block->x = 100;
  block->y = 100;
  block->SetText(kOldText);
  block->id = 1;
  CMemoryStream stream;
  EXPECT_TRUE(scheme.Save(&stream, false));
  return "dalv2023" + std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

// The script text of the file's script block; "<none>" when it does not load.
std::string SavedScript(const std::string& bytes) {
  if (bytes.size() < 8) return "<none>";
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data() + 8, static_cast<int64_t>(bytes.size() - 8));
  Scheme scheme;
  if (!scheme.Load(&stream) || !scheme.firstBlock) return "<none>";
  const char* text = static_cast<blk::IScript*>(scheme.firstBlock)->scriptText;
  return text ? text : "";
}

// The dialog's code editor: its one child with a static edge.
HWND CodeEditorOf(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND window, LPARAM data) -> BOOL {
        if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_STATICEDGE) {
          *reinterpret_cast<HWND*>(data) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

TEST_F(ProgramTest, ScriptTypedInTheDialogIsSavedByteForByteAndUndone) {
  const std::string original = ScriptScheme();
  const std::wstring file = TempFolder() + L"dalv script dialog.dalv";
  WriteBytes(file, original);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  program.Dump(main);
  HWND editor = EditorWindow(main);
  ASSERT_NE(editor, nullptr);
  UserDoubleClick(editor, POINT{110, 110});
  HWND dialog = program.FindForm(kDialogTitle);
  ASSERT_NE(dialog, nullptr);
  HWND code = CodeEditorOf(dialog);
  ASSERT_NE(code, nullptr);
  // The user clicks into the script, goes to its start and types.
  RECT area;
  GetClientRect(code, &area);
  UserClicks(code, POINT{area.right / 2, 8}, 1);
  ASSERT_TRUE(WaitForFocus(code)) << "the keys go where the user sees the caret";
  UserChord(VK_CONTROL, VK_HOME);
  UserType(L"s = '« » №';");
  // Closed by its caption's button, as a user does: the click comes after the typed keys, however
  // long the program takes over them.
  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  for (DWORD until = GetTickCount() + kWaitMs; IsWindow(dialog) && GetTickCount() < until;) Sleep(20);
  ASSERT_FALSE(IsWindow(dialog));

  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_EQ(SavedScript(ReadBytes(file)), std::string("s = '\xAB \xBB \xB9';") + kOldText);
  PostMessageW(main, WM_COMMAND, kCmdUndo, 0);
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_EQ(SavedScript(ReadBytes(file)), kOldText) << "undo restores the old text";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

// The code editor's shortcuts that open a modal window, as a user presses them: Ctrl+F and Ctrl+H
// (the find and the replace dialog, a word typed and Escape) leave the script as it was, and so
// do F9 (a breakpoint) and F1.
TEST_F(ProgramTest, ScriptEditorShortcutsThatOpenDialogsTypeNothing) {
  const std::wstring file = TempFolder() + L"dalv script shortcuts.dalv";
  WriteBytes(file, ScriptScheme());
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND editor = OpenedDocument(program);
  ASSERT_NE(editor, nullptr);
  HWND main = program.MainWindow();
  UserDoubleClick(editor, POINT{110, 110});
  HWND dialog = program.FindForm(kDialogTitle);
  ASSERT_NE(dialog, nullptr);
  HWND code = CodeEditorOf(dialog);
  ASSERT_NE(code, nullptr);
  UserClicks(code, POINT{60, 8}, 1);
  ASSERT_TRUE(WaitForFocus(code));
  for (const wchar_t* title : {L"Поиск", L"Замена"}) {
    UserChord(VK_CONTROL, title[0] == L'П' ? 'F' : 'H');
    HWND find = program.FindForm(title);
    ASSERT_NE(find, nullptr) << Utf8(title);
    ASSERT_TRUE(WaitForFocus(find));
    UserType(L"sync");
    UserKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(find); })) << Utf8(title);
    ASSERT_TRUE(WaitForFocus(code)) << Utf8(title);
  }
  UserKey(VK_F9);
  UserKey(VK_F1);
  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_EQ(SavedScript(ReadBytes(file)), kOldText);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}
