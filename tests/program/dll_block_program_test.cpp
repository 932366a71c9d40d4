// The plug-in block in the real program, placed and set up with the mouse and the keys as a user
// does: the variables that the plug-in's parameter texts name show in the variables panel at once,
// and a variable that no text names any more leaves the panel and the saved file.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "model/registry.h"
#include "program_runner.h"
#include "support/typed_char.h"

namespace {

constexpr wchar_t kBlockTitle[] = L"DLL-плагин";  // the block's dialog and its parameter dialog
constexpr int kBrowseWidth = 28, kBrowseHeight = 25;

std::wstring PluginBesideTheProgram() {
  const std::wstring program = DALV_PROGRAM_PATH;
  return program.substr(0, program.find_last_of(L"/\\") + 1) + L"test_plugin.dll";
}

// The place of the palette button of the block class among the "place a block" buttons of its
// ribbon category, and that category's caption; -1 when the palette has no such class.
int PaletteButtonIndex(const char* className, std::u16string& category) {
  BuildBlockPalette();
  for (BlockPaletteTab* tab = GetFirstPaletteTab(); tab; tab = tab->next) {
    int index = 0;
    for (BlockPaletteGroup* group = tab->firstGroup; group; group = group->next)
      for (BlockClassEntry* entry = group->firstEntry; entry; entry = entry->next, ++index)
        if (std::strcmp(entry->className, className) == 0) {
          category = tab->caption;
          return index;
        }
  }
  return -1;
}

// The centre of the rectangle of a dump line "…\tleft\ttop\tright\tbottom" after `skip` fields.
POINT CentreOf(const std::string& line, int skip) {
  std::istringstream in(line);
  std::string field;
  for (int i = 0; i < skip; ++i) std::getline(in, field, '\t');
  RECT r = {};
  in >> r.left >> r.top >> r.right >> r.bottom;
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A user's click on the palette button of the block class: its ribbon tab first, then the button.
bool ClickPaletteButton(Program& program, HWND main, const char* className) {
  std::u16string category;
  const int index = PaletteButtonIndex(className, category);
  if (index < 0) return false;
  const std::string caption = Utf8(std::wstring(category.begin(), category.end()));
  bool tabFound = false;
  for (const std::string& tab : Lines(program.Dump(main), "tab"))
    if (tab.compare(0, caption.size() + 1, caption + "\t") == 0) {
      UserClicks(main, CentreOf(tab, 1), 1);
      tabFound = true;
    }
  if (!tabFound) return false;
  program.TakeInput();
  const std::string place = std::to_string(CMD_PLACE_BLOCK) + "\t";
  int seen = 0;
  for (const std::string& button : Lines(program.Dump(main), "button")) {
    if (button.compare(0, place.size(), place) != 0 || seen++ != index) continue;
    UserClicks(main, CentreOf(button, 1), 1);
    return true;
  }
  return false;
}

// A visible window of the program of that title other than `other`, waited for.
HWND FindFormBesides(HWND main, const wchar_t* title, HWND other) {
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50))
    for (HWND w = FindWindowExW(nullptr, nullptr, L"MainClass", title); w;
         w = FindWindowExW(nullptr, w, L"MainClass", title)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (w != other && owner == pid && IsWindowVisible(w)) return w;
    }
  return nullptr;
}

HWND ChildOfSize(HWND parent, int width, int height) {
  for (HWND child : Children(parent, L"MainClass")) {
    RECT r;
    GetWindowRect(child, &r);
    if (r.right - r.left == width && r.bottom - r.top == height) return child;
  }
  return nullptr;
}

HWND ButtonWithText(HWND parent, const wchar_t* text) { return ChildWithText(parent, L"Button", text); }

void ClickCentre(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  UserClicks(window, POINT{r.right / 2, r.bottom / 2}, 1);
}

// The names of the variables at the start of a saved scheme file: after the signature, each a
// wide string (int32 count, UTF-16 units) and a double, up to an empty name.
std::vector<std::string> SavedVariableNames(const std::string& bytes) {
  std::vector<std::string> names;
  size_t at = 8;
  for (;;) {
    int32_t count = 0;
    if (at + 4 > bytes.size()) return {"<short file>"};
    std::memcpy(&count, bytes.data() + at, 4);
    at += 4;
    if (count == 0) return names;
    if (count < 0 || at + 2 * static_cast<size_t>(count) + 8 > bytes.size()) return {"<bad record>"};
    std::wstring name(reinterpret_cast<const wchar_t*>(bytes.data() + at), static_cast<size_t>(count));
    names.push_back(Utf8(name));
    at += 2 * static_cast<size_t>(count) + 8;
  }
}

// In the parameter dialog of the plug-in's block: the first field (its "k") typed over with the
// text, then OK; waits until the dialog has gone.
void TypeFirstParameter(HWND main, HWND blockDialog, const wchar_t* text) {
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(ButtonWithText(blockDialog, L"Свойства")) != FALSE; }));
  ClickCentre(ButtonWithText(blockDialog, L"Свойства"));
  HWND parameters = FindFormBesides(main, kBlockTitle, blockDialog);
  ASSERT_NE(parameters, nullptr) << "the parameter dialog";
  HWND field = FindWindowExW(parameters, nullptr, L"Edit", nullptr);
  ASSERT_NE(field, nullptr);
  ClickCentre(field);
  ASSERT_TRUE(WaitForFocus(field));
  UserKey(VK_HOME);
  UserChord(VK_SHIFT, VK_END);
  UserType(text);
  ClickCentre(ButtonWithText(parameters, L"OK"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(parameters); })) << "OK closes the parameter dialog";
}

}  // namespace

// A plug-in block placed from the palette and given the kind "Sum": its "k" typed as a new variable
// abc shows abc in the panel at once (it showed nothing); typed as 1, abc has left the panel, and
// "Сохранить как…" writes no abc (it did, and the next open dropped it).
TEST_F(ProgramTest, PluginParameterVariablesShowAndLeaveWithTheirTexts) {
  const std::wstring saved = TempFolder() + L"dalv plugin variables.dalv";
  DeleteFileW(saved.c_str());
  Program program(L"", {PluginBesideTheProgram(), saved});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  program.Dump(main);  // the start-up document is there
  HWND editor = EditorWindow(main);
  ASSERT_NE(editor, nullptr);

  ASSERT_TRUE(ClickPaletteButton(program, main, "DLLBlock"));
  UserClicks(editor, POINT{300, 150}, 1);
  HWND dialog = program.FindForm(kBlockTitle);
  ASSERT_NE(dialog, nullptr) << "placing opens the block's dialog";
  HWND browse = ChildOfSize(dialog, kBrowseWidth, kBrowseHeight);
  ASSERT_NE(browse, nullptr) << "\"Обзор\"";
  ClickCentre(browse);
  std::vector<HWND> lists = Children(dialog, WC_LISTVIEWW);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(lists[0], LVM_GETITEMCOUNT, 0, 0) == 3; })) << "the plug-in's kinds";
  UserClicks(lists[0], POINT{60, 8}, 1);  // the first kind, "Sum"
  ASSERT_TRUE(WaitUntil(
      [&] { return SendMessageW(lists[0], LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 0; }));
  ClickCentre(ButtonWithText(dialog, L"Применить"));

  TypeFirstParameter(main, dialog, L"abc");
  std::vector<std::string> dump = program.Dump(main);
  EXPECT_EQ(Lines(dump, "variables"), std::vector<std::string>{"1"}) << "the panel shows";
  EXPECT_EQ(Lines(dump, "variable"), std::vector<std::string>{"abc\t1"});

  TypeFirstParameter(main, dialog, L"1");
  dump = program.Dump(main);
  EXPECT_EQ(Lines(dump, "variables"), std::vector<std::string>{"0"}) << "no variable is left to show";
  EXPECT_TRUE(Lines(dump, "variable").empty());
  ClickCentre(ButtonWithText(dialog, L"Закрыть"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));

  // "Сохранить как…" from the application menu, by the keyboard.
  ASSERT_TRUE(WaitForFocus(main));
  ChooseSaveAsByKeys();
  program.TakeInput();
  ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(saved.c_str()) != INVALID_FILE_ATTRIBUTES; })) << "saved";
  program.Dump(main);
  EXPECT_EQ(SavedVariableNames(ReadBytes(saved)), std::vector<std::string>{}) << "abc is not written";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(saved.c_str());
}
