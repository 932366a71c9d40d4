// The fuzzy block in the real program: a scheme whose fuzzy record lost its counts is refused by
// the program's open and by the library, and renames in the block's dialog keep the rule text the
// user typed, with the rename undone by Ctrl+Z; names the rules could not name (keywords, numbers,
// words the rule text splits) are refused.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzzy/fuzzy_block.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "program_runner.h"
#include "support/fuzzy_systems.h"
#include "support/stream_builder.h"

namespace {

constexpr wchar_t kDialogTitle[] = L"Блок на основе нечеткой логики (Fuzzy)";

// The text of a window of the program, asked of the window itself (an edit keeps its own).
std::wstring TextOf(HWND window) {
  wchar_t text[4096] = {};
  SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
  return text;
}

HWND RuleText(HWND dialog) {
  for (HWND edit : Children(dialog, L"Edit"))
    if (GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) return edit;
  return nullptr;
}

// The visible one-line field of the dialog that shows `text` (the name field of a panel).
HWND VisibleFieldShowing(HWND dialog, const std::wstring& text) {
  for (HWND edit : Children(dialog, L"Edit"))
    if (IsWindowVisible(edit) && !(GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) && TextOf(edit) == text)
      return edit;
  return nullptr;
}

void ClickMiddle(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  UserClicks(window, POINT{r.right / 2, r.bottom / 2}, 1);
}

// The tree's item `downs` rows below its first, selected with the keys as a user does.
void SelectTreeRow(Program& program, HWND dialog, int downs) {
  std::vector<HWND> trees = Children(dialog, L"SysTreeView32");
  ASSERT_EQ(trees.size(), 1u);
  RECT r;
  GetClientRect(trees[0], &r);
  UserClicks(trees[0], POINT{r.right / 2, r.bottom - 4}, 1);  // below the items
  program.TakeInput();
  UserKey(VK_HOME);
  for (int i = 0; i < downs; ++i) UserKey(VK_DOWN);
  program.TakeInput();
}

// Types a new name over the one the field shows and leaves the field with Tab.
void TypeName(Program& program, HWND field, const wchar_t* name) {
  ClickMiddle(field);
  program.TakeInput();
  UserKey(VK_END);
  UserChord(VK_SHIFT, VK_HOME);
  UserType(name);
  UserKey(VK_TAB);
  program.TakeInput();
}

std::wstring Replaced(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// A scheme (generator -> fuzzy block -> point) whose fuzzy record holds the header lines of its
// ".fis" text alone: the program says it cannot read the file and opens nothing of it, the library
// refuses it, and the file stays as it was.
TEST_F(ProgramTest, SchemeWithAFuzzyRecordWithoutCountsFailsToOpen) {
  const std::string bytes = FuzzySchemeFileWithText(kFisHeaderLinesOnly);
  const std::wstring file = TempFolder() + L"dalv program fuzzy header.dalv";
  WriteBytes(file, bytes);
  {
    Program program(L"\"" + file + L"\"");
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.AnswerMessageBox(), L"Ошибка чтения файла \"" + file + L"\"!");
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    const std::vector<std::string> children = Lines(program.Dump(main), "child");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].find("fuzzy header"), std::string::npos) << children[0];
    EXPECT_EQ(program.CloseAndWait(main), 0u);
  }
  HMODULE library = LoadLibraryW(DALV_LIBRARY_PATH);
  ASSERT_NE(library, nullptr);
  using Load = void*(__cdecl*)(const wchar_t*);
  using Free = void(__cdecl*)(void*);
  auto load = reinterpret_cast<Load>(reinterpret_cast<void*>(GetProcAddress(library, "LoadDalvSchemeW")));
  auto release = reinterpret_cast<Free>(reinterpret_cast<void*>(GetProcAddress(library, "FreeDalvScheme")));
  ASSERT_TRUE(load && release);
  void* scheme = load(file.c_str());
  EXPECT_EQ(scheme, nullptr);
  if (scheme) release(scheme);
  FreeLibrary(library);
  EXPECT_EQ(ReadBytes(file), bytes) << "the file stays untouched";
  DeleteFileW(file.c_str());
}

// A sixth rule typed and not compiled, then an input and a function renamed in their panels: the
// text keeps the typed rule and its weight, with the new names in every use; Ctrl+Z in the text
// takes the last rename back. Keywords of the rules are refused as names.
TEST_F(ProgramTest, FuzzyRenamesKeepTheTypedRules) {
  BuildBlockPalette();
  Scheme scheme;
  auto* block = static_cast<blk::Fuzzy*>(CreateBlock(&scheme, "Fuzzy"));
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(LoadFis(block->system,
                      "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=5\n"
                      "[Input1]\nName='err'\nRange=[-10 10]\nNumMFs=2\nMF1='neg':'zmf',[-1 1]\nMF2='pos':'smf',[-1 1]\n"
                      "[Input2]\nName='rate'\nRange=[-10 10]\nNumMFs=2\nMF1='mid':'trimf',[-5 0 5]\n"
                      "MF2='fast':'trimf',[0 5 10]\n"
                      "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=2\nMF1='low':'trimf',[-1 -1 0]\n"
                      "MF2='high':'trimf',[0 1 1]\n"
                      "[Rules]\n1 0, 1 (1) : 1\n2 0, 2 (1) : 1\n0 1, 1 (0.2) : 1\n0 2, 2 (1) : 1\n1 2, 2 (1) : 2\n"));
  block->UpdatePorts();
  block->x = 100;
  block->y = 100;
  block->id = 1;
  const std::wstring file = TempFolder() + L"dalv program fuzzy rules.dalv";
  WriteBytes(file, "dalv2023" + SaveSchemeBytes(scheme));

  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND editor = OpenedDocument(program);
  ASSERT_NE(editor, nullptr);
  UserDoubleClick(editor, POINT{block->x + 20, block->y + 20});
  HWND dialog = program.FindForm(kDialogTitle);
  ASSERT_NE(dialog, nullptr);
  HWND rules = RuleText(dialog);
  ASSERT_NE(rules, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(rules).find(L"(0.2)") != std::wstring::npos; })) << Utf8(TextOf(rules));

  // The sixth rule, typed at the end of the text.
  ClickMiddle(rules);
  program.TakeInput();
  UserChord(VK_CONTROL, VK_END);
  const std::wstring typed = L"if rate is fast then u is low (0.3)";
  UserType(typed.c_str());
  ASSERT_TRUE(WaitUntil([&] { return TextOf(rules).find(typed) != std::wstring::npos; })) << Utf8(TextOf(rules));
  const std::wstring asTyped = TextOf(rules);

  // A name typed over the one the tree's row `row` shows in its panel, the field left with Tab.
  auto renameRow = [&](int row, const wchar_t* shown, const wchar_t* typed) {
    SelectTreeRow(program, dialog, row);
    HWND field = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (field = VisibleFieldShowing(dialog, shown)) != nullptr; })) << Utf8(shown);
    TypeName(program, field, typed);
  };
  // The input "rate" (the tree: Входы, err, neg, pos, rate, mid, fast) renamed "r2", then its
  // function "fast" renamed "quick".
  struct Rename {
    int row;
    const wchar_t* from;
    const wchar_t* to;
  };
  std::vector<std::wstring> texts = {asTyped};
  for (const Rename& r : {Rename{4, L"rate", L"r2"}, Rename{6, L"fast", L"quick"}}) {
    renameRow(r.row, r.from, r.to);
    texts.push_back(Replaced(texts.back(), r.from, r.to));
    EXPECT_TRUE(WaitUntil([&] { return TextOf(rules) == texts.back(); }))
        << Utf8(TextOf(rules)) << "\nexpected\n" << Utf8(texts.back());
  }
  EXPECT_NE(TextOf(rules).find(L"if r2 is quick then u is low (0.3)"), std::wstring::npos);
  EXPECT_NE(TextOf(rules).find(L"(0.2)"), std::wstring::npos);

  // Names that are keywords of the rules are refused; the names in force stay.
  struct Refusal {
    int row;
    const wchar_t* name;
    const wchar_t* keyword;
    const wchar_t* message;
  };
  // So are numbers (a rule's weight "(1)" would name a function "1") and words the rule text splits.
  for (const Refusal& r : {Refusal{4, L"r2", L"not", L"Запрещенный символ в названии!"},
                           Refusal{5, L"mid", L"ИЛИ", L"Запрещенные символы в названии функции принадлежности!"},
                           Refusal{5, L"mid", L"1", L"Запрещенные символы в названии функции принадлежности!"},
                           Refusal{5, L"mid", L"0.2", L"Запрещенные символы в названии функции принадлежности!"},
                           Refusal{4, L"r2", L"a|b", L"Запрещенный символ в названии!"},
                           Refusal{5, L"mid", L"a,b", L"Запрещенные символы в названии функции принадлежности!"}}) {
    renameRow(r.row, r.name, r.keyword);
    EXPECT_EQ(program.AnswerMessageBox(), r.message);
    EXPECT_TRUE(WaitUntil([&] { return VisibleFieldShowing(dialog, r.name) != nullptr; })) << Utf8(r.name);
  }
  EXPECT_EQ(TextOf(rules), texts.back());

  // Back to the rules ("Правила", the tree's last row): Ctrl+Z in the text takes the last rename back.
  SelectTreeRow(program, dialog, 0);
  UserKey(VK_END);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(rules) != FALSE; }));
  ClickMiddle(rules);
  program.TakeInput();
  Sleep(500);  // the last paints
  EXPECT_TRUE(SaveScreenshot(dialog, u"fuzzy_program_renamed_rules.png"));
  UserChord(VK_CONTROL, 'Z');
  EXPECT_TRUE(WaitUntil([&] { return TextOf(rules) == texts[1]; }))
      << Utf8(TextOf(rules)) << "\nexpected\n" << Utf8(texts[1]);
  DeleteFileW(file.c_str());
}
