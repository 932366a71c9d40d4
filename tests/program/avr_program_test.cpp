// The AVR block in the real program: a saved block double-clicked in its editor opens the AVR
// dialog with its model and package, and the dialog closes with its caption's button.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avr/avr_block.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "program_runner.h"

namespace {

// The texts of the dialog's combo boxes, in z-order.
std::vector<std::wstring> ComboTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  EnumChildWindows(
      dialog,
      [](HWND window, LPARAM data) -> BOOL {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (lstrcmpiW(name, L"ComboBox") != 0) return TRUE;
        // The selected entry's text: a drop-down list's window text does not cross processes.
        wchar_t text[64] = {};
        const LRESULT entry = SendMessageW(window, CB_GETCURSEL, 0, 0);
        if (entry >= 0 && SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0) < 64)
          SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
        reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(text);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

TEST_F(ProgramTest, AvrDialogOpensOnTheSavedModelAndPackage) {
  BuildBlockPalette();
  Scheme scheme;
  auto* block = static_cast<blk::AVR*>(CreateBlock(&scheme, "AVR"));
  ASSERT_NE(block, nullptr);
  block->modelName = CopyString(u"ATmega328P");
  block->avr->packageName = CopyStringA("TQFP");
  ASSERT_TRUE(block->LoadPartDescription());
  block->x = 100;
  block->y = 100;
  block->id = 1;
  block->LayoutPorts();
  CMemoryStream stream;
  ASSERT_TRUE(scheme.Save(&stream, false));
  const std::wstring file = TempFolder() + L"dalv program avr.dalv";
  WriteBytes(file, "dalv2023" + std::string(reinterpret_cast<const char*>(stream.GetData()),
                                            static_cast<size_t>(stream.GetSize())));

  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  program.Dump(main);
  HWND editor = EditorWindow(main);
  ASSERT_NE(editor, nullptr);
  UserDoubleClick(editor, POINT{block->x + block->width / 2, block->y + block->height / 2});
  HWND dialog = program.FindForm(L"Микропроцессор AVR");
  ASSERT_NE(dialog, nullptr);
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.right - r.left, 1100);
  EXPECT_EQ(r.bottom - r.top, 700);
  const std::vector<std::wstring> combos = ComboTexts(dialog);
  ASSERT_GE(combos.size(), 2u);
  EXPECT_EQ(combos[0], L"ATmega328P");
  EXPECT_EQ(combos[1], L"TQFP");
  program.Dump(main);  // painted
  EXPECT_TRUE(SaveScreenshot(dialog, u"avr_program_dialog.png"));
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  for (DWORD until = GetTickCount() + kWaitMs; IsWindow(dialog) && GetTickCount() < until;) Sleep(20);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "nothing changed: no question at the close";
  DeleteFileW(file.c_str());
}

}  // namespace
