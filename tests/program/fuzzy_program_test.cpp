// The fuzzy block in the real program: a scheme whose fuzzy record lost its counts or holds "inf"
// is refused by the program's open (naming the block, in a macro block too) and by the library, a
// paste of such a record is refused naming it; renames in the block's dialog keep the rule
// text the user typed (Ctrl+Z undoes one), change only the clauses about what they rename and leave
// a run's output as it was; names the rules could not name are refused; "Удалить все" says which
// rules go with the functions; "Сохранить в FIS-файл" writes the rules as typed, or nothing; numbers
// a ".fis" file gives beyond the fields' limits are shown and kept; names a scheme holds that the
// rules cannot name are renamed when the dialog opens; the output's editor a switch to "Мамдани"
// adds is reachable; an output range no double spans runs to finite outputs; a membership function
// on the clipboard that cannot be read is refused with words by the plot's menu and Ctrl+V.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "blocks/generators.h"
#include "fuzzy/fuzzy_block.h"
#include "model/dalv_file.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/typed_number.h"
#include "program_runner.h"
#include "support/block_harness.h"
#include "support/clipboard_bytes_ui.h"
#include "support/fuzzy_scheme_file.h"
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

constexpr int kCmdDeleteAllFunctions = 51176;  // "Удалить все" in a variable's plot
constexpr int kCmdPasteFunction = 16812;       // "Вставить" in a variable's plot

// A ".dalv" file of a fuzzy block with the system of `fis` (two inputs, one output) at (200, 100):
// a sine into its first input, the time into its second, its output into the view point "u".
std::wstring FuzzySchemeFile(const char* fis, const wchar_t* name) {
  BuildBlockPalette();
  BlockHarness h;
  auto* sine = h.Add<blk::SinGenerator>();
  sine->x = 40;
  sine->y = 60;
  auto* time = h.Add<blk::IdentityGenerator>();
  time->x = 40;
  time->y = 180;
  auto* block = h.Add<blk::Fuzzy>();
  EXPECT_TRUE(LoadFis(block->system, fis));
  block->UpdatePorts();
  block->x = 200;
  block->y = 100;
  auto* point = h.Add<blk::Point>();
  point->SetName(u"u");
  point->x = 400;
  point->y = 100;
  BlockHarness::Connect(sine, 0, block, 0);
  BlockHarness::Connect(time, 0, block, 1);
  BlockHarness::Connect(block, 0, point, 0);
  const std::wstring file = TempFolder() + name;
  WriteBytes(file, SchemeFileBytes(h.scheme));
  return file;
}

// The block's dialog opened by the user's double click on the block of FuzzySchemeFile, and its
// rule text once it shows the rules; null when either is missing.
HWND OpenFuzzyDialog(Program& program, HWND& rules) {
  HWND editor = OpenedDocument(program);
  if (!editor) return nullptr;
  UserDoubleClick(editor, POINT{220, 120});
  HWND dialog = program.FindForm(kDialogTitle);
  rules = dialog ? RuleText(dialog) : nullptr;
  if (!rules || !WaitUntil([&] { return !TextOf(rules).empty(); })) return nullptr;
  return dialog;
}

// Lines typed by the user at the end of the rule text, Enter between them; false when the text
// does not end with them within the wait.
bool TypeAtTheEnd(Program& program, HWND rules, std::initializer_list<const wchar_t*> lines) {
  ClickMiddle(rules);
  program.TakeInput();
  UserChord(VK_CONTROL, VK_END);
  std::wstring typed;
  for (const wchar_t* line : lines) {
    if (line != *lines.begin()) {
      UserKey(VK_RETURN);
      typed += L"\r\n";
    }
    UserType(line);
    typed += line;
  }
  return WaitUntil([&] {
    const std::wstring text = TextOf(rules);
    return text.size() >= typed.size() && text.compare(text.size() - typed.size(), typed.size(), typed) == 0;
  });
}

// The plots of the dialog's variables (inputs first), as they stand from the top: its bordered
// windows of the plots' height.
std::vector<HWND> VariablePlots(HWND dialog) {
  std::vector<std::pair<LONG, HWND>> found;
  for (HWND window : Children(dialog, L"MainClass")) {
    RECT r;
    GetWindowRect(window, &r);
    if (IsWindowVisible(window) && (GetWindowLongW(window, GWL_STYLE) & WS_BORDER) && r.bottom - r.top == 180)
      found.push_back({r.top, window});
  }
  std::sort(found.begin(), found.end());
  std::vector<HWND> plots;
  for (const auto& f : found) plots.push_back(f.second);
  return plots;
}

// A user's click of the right mouse button at a point of the window's client area.
void UserRightClick(HWND window, POINT client) {
  SetForegroundWindow(GetAncestor(window, GA_ROOT));
  ClientToScreen(window, &client);
  SetCursorPos(client.x, client.y);
  // Each press names the point, as UserClicksAtScreen's do.
  INPUT input[3] = {AbsoluteMouseInput(client, 0), AbsoluteMouseInput(client, MOUSEEVENTF_RIGHTDOWN),
                    AbsoluteMouseInput(client, MOUSEEVENTF_RIGHTUP)};
  SendInput(3, input, sizeof(INPUT));
}

// The program's message box: its text, then the user's click on its button `id`.
std::wstring AnswerBoxByMouse(Program& program, int id) {
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = program.FindBox()) != nullptr; })) return L"<no message box>";
  wchar_t said[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, said, 1024);
  HWND button = GetDlgItem(box, id);
  RECT r;
  GetClientRect(button, &r);
  UserClicks(button, POINT{r.right / 2, r.bottom / 2}, 1);
  WaitUntil([&] { return !IsWindow(box); });
  return said;
}

// The dialog's page of that tab ("База знаний" 0, "Параметры" 1) brought up by the user's click on
// its tab: the tabs' row is searched from the left until the page shows `shown`.
bool ClickTab(Program& program, HWND dialog, int tab, HWND shown) {
  for (int x = tab == 0 ? 8 : 120; x < 400; x += 16) {
    UserClicks(dialog, POINT{x, 12}, 1);
    program.TakeInput();
    if (IsWindowVisible(shown)) return true;
  }
  return false;
}

// "Сохранить в FIS-файл" clicked by the user on the parameters page; false when it is not there.
bool ClickFisSave(Program& program, HWND dialog) {
  HWND save = ButtonTitled(dialog, L"Сохранить в FIS-файл");
  if (!save || !ClickTab(program, dialog, 1, save)) return false;
  RECT r;
  GetClientRect(save, &r);
  UserClicks(save, POINT{r.right / 2, r.bottom / 2}, 1);
  program.TakeInput();
  return true;
}

// The ".fis" file the user's "Сохранить в FIS-файл" writes at `path` (the program's scripted
// answer), once it has come; empty when the button is not there or no file comes.
std::string SaveFisByUser(Program& program, HWND dialog, const std::wstring& path) {
  std::string bytes;
  if (ClickFisSave(program, dialog)) WaitUntil([&] { return !(bytes = ReadBytes(path)).empty(); });
  return bytes;
}

// The dialog closed by its caption's close button (its rules compile, so it closes at once) and the
// scheme saved by the user's Ctrl+S in its editor: the file's new bytes, or none when a step failed.
std::string CloseDialogAndSaveScheme(Program& program, HWND dialog, const std::wstring& file,
                                     const std::string& original) {
  if (!ClickCaptionButton(dialog, HTCLOSE) || !WaitUntil([&] { return !IsWindow(dialog); })) {
    ADD_FAILURE() << "the rules compile: the dialog closes";
    return {};
  }
  HWND editor = OpenedDocument(program);
  if (!editor || !ClickCaption(editor) || !WaitForFocus(editor)) {
    ADD_FAILURE() << "the scheme's editor takes the keyboard";
    return {};
  }
  UserChord(VK_CONTROL, 'S');
  program.TakeInput();
  std::string saved;
  if (!WaitUntil([&] { return (saved = ReadBytes(file)) != original && !saved.empty(); })) ADD_FAILURE() << "saved";
  return saved;
}

// Inputs err (sine) and rate (time), output u, every variable with functions mf1, mf2, mf3 (u's
// listed from its high end to its low one), and ten rules, one of them negated and joined by OR.
const char kThreeAlike[] =
    "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=10\n"
    "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=3\nMF1='mf1':'zmf',[-0.8 0]\nMF2='mf2':'trimf',[-0.5 0 0.5]\n"
    "MF3='mf3':'smf',[0 0.8]\n"
    "[Input2]\nName='rate'\nRange=[0 10]\nNumMFs=3\nMF1='mf1':'zmf',[1 5]\nMF2='mf2':'trimf',[2 5 8]\n"
    "MF3='mf3':'smf',[5 9]\n"
    "[Output1]\nName='u'\nRange=[-10 10]\nNumMFs=3\nMF1='mf1':'trimf',[0 10 20]\nMF2='mf2':'trimf',[-5 0 5]\n"
    "MF3='mf3':'trimf',[-20 -10 0]\n"
    "[Rules]\n1 1, 3 (1) : 1\n1 2, 3 (0.8) : 1\n1 3, 2 (1) : 1\n2 1, 3 (0.6) : 1\n2 2, 2 (1) : 1\n"
    "2 3, 1 (0.6) : 1\n3 1, 2 (1) : 1\n3 2, 1 (0.8) : 1\n3 3, 1 (1) : 1\n-2 3, 1 (0.5) : 2\n";

// The words naming the fuzzy block whose record could not be read, and where it stands.
std::wstring FuzzyRecordWords(const wchar_t* place) {
  return std::wstring(L"Не удалось прочитать запись блока \"") + kDialogTitle + L"\" (" + place + L").";
}

}  // namespace

// A scheme (generator -> fuzzy block -> point) whose fuzzy record holds the header lines of its
// ".fis" text alone, or a parameter "inf" (a ".fis" file holding it is refused too): the program
// says it cannot read the file, naming the block, and opens nothing of it, the library refuses it,
// and the file stays as it was.
TEST_F(ProgramTest, SchemeWithADamagedFuzzyRecordFailsToOpen) {
  const std::string damaged[] = {kFisHeaderLinesOnly, FisSugenoText("10", "inf")};
  for (const std::string& fis : damaged) {
    const std::string bytes = FuzzySchemeFileWithText(fis);
    const std::wstring file = TempFolder() + L"dalv program fuzzy header.dalv";
    WriteBytes(file, bytes);
    {
      Program program(L"\"" + file + L"\"");
      ASSERT_TRUE(program.Started());
      EXPECT_EQ(program.AnswerMessageBox(),
                L"Ошибка чтения файла \"" + file + L"\"!\n" + FuzzyRecordWords(L"2-й блок схемы"))
          << fis;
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
    EXPECT_EQ(scheme, nullptr) << fis;
    if (scheme) release(scheme);
    FreeLibrary(library);
    EXPECT_EQ(ReadBytes(file), bytes) << "the file stays untouched";
    DeleteFileW(file.c_str());
  }
}

// The fuzzy block with "inf" in its record inside a macro block: the open names the block, the
// macro block and where each stands; the same block's record on the clipboard pasted with the
// user's Ctrl+V is refused naming it, and the scheme stays empty. (The open said only «Ошибка
// чтения файла "…"!», the paste nothing at all.)
TEST_F(ProgramTest, AFuzzyRecordThatCannotBeReadIsNamedByTheOpenAndThePaste) {
  const std::string fis = FisSugenoText("10", "inf");
  const std::wstring file = TempFolder() + L"dalv program fuzzy macro.dalv";
  WriteBytes(file, FuzzyMacroSchemeFileWithText(fis, u"Регулятор"));
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.AnswerMessageBox(),
            L"Ошибка чтения файла \"" + file + L"\"!\n" +
                FuzzyRecordWords(L"2-й блок макроблока \"Регулятор\", 2-й блок схемы"));
  HWND editor = OpenedDocument(program);
  ASSERT_NE(editor, nullptr);
  HWND main = program.MainWindow();
  const std::vector<std::string> before = Lines(program.Dump(main), "child");

  const std::string stream = FuzzySchemeFileWithText(fis).substr(kDalvFileSignatureSize);
  ASSERT_TRUE(PutBytesOnClipboard(RegisterClipboardFormatW(L"DALV2023_SCHEMA"), stream));
  ASSERT_TRUE(ClickCaption(editor));
  ASSERT_TRUE(WaitForFocus(editor));
  UserChord(VK_CONTROL, 'V');
  program.TakeInput();
  EXPECT_EQ(program.AnswerMessageBox(),
            L"Ошибка чтения блоков из буфера обмена!\n" + FuzzyRecordWords(L"2-й блок в буфере обмена"));
  EXPECT_EQ(Lines(program.Dump(main), "child"), before) << "nothing pasted, nothing changed";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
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
  program.Dump(program.MainWindow());  // painted
  EXPECT_TRUE(SaveScreenshot(dialog, u"fuzzy_program_renamed_rules.png"));
  UserChord(VK_CONTROL, 'Z');
  EXPECT_TRUE(WaitUntil([&] { return TextOf(rules) == texts[1]; }))
      << Utf8(TextOf(rules)) << "\nexpected\n" << Utf8(texts[1]);
  DeleteFileW(file.c_str());
}

// Every variable's functions named mf1, mf2, mf3, and named by the user by their shapes in their
// panels, u's in another order than the inputs': each rename changes the clauses about its own
// variable alone, the dialog closes without a word, and the run's output is the output before.
// (Naming err's mf1 "low" made every "mf1" of the text "low", u's "high" one too.)
TEST_F(ProgramTest, FuzzyRenamesOfEveryVariablesFunctionsKeepTheOutput) {
  const std::wstring file = FuzzySchemeFile(kThreeAlike, L"dalv program fuzzy named alike.dalv");
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);

  ASSERT_TRUE(ClickRibbonButton(program, main, 16288));  // "Переходный процесс"
  HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
  ASSERT_NE(setup, nullptr);
  SetForegroundWindow(setup);
  UserKey(VK_RETURN);
  ASSERT_NE(WaitForIdleTransientWindow(program, main), nullptr);
  const std::string before = CopyTransientTable(main);
  const std::vector<std::vector<std::string>> rows = Rows(before);
  ASSERT_GT(rows.size(), 10u);
  std::vector<std::string> outputs;
  for (size_t r = 1; r < rows.size(); ++r) outputs.push_back(rows[r].back());
  std::sort(outputs.begin(), outputs.end());
  ASSERT_GT(std::unique(outputs.begin(), outputs.end()) - outputs.begin(), 10) << "an output that varies";
  SetForegroundWindow(main);
  UserChord(VK_CONTROL, VK_F4);  // the run's window closes
  ASSERT_TRUE(WaitUntil([&] { return Lines(program.Dump(main), "transient").empty(); }));

  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);
  const std::wstring shown = TextOf(rules);
  ASSERT_NE(shown.find(L"if err is not mf2 or rate is mf3 then u is mf1 (0.5)"), std::wstring::npos) << Utf8(shown);
  // The tree: Входы, err, its mf1 mf2 mf3, rate, its three, Выходы, u, its three.
  struct Rename {
    int row;
    const wchar_t* variable;
    const wchar_t* from;
    const wchar_t* to;
  };
  const Rename renames[] = {{2, L"err", L"mf1", L"low"},  {3, L"err", L"mf2", L"zero"},  {4, L"err", L"mf3", L"high"},
                            {6, L"rate", L"mf1", L"low"}, {7, L"rate", L"mf2", L"zero"}, {8, L"rate", L"mf3", L"high"},
                            {11, L"u", L"mf1", L"high"},  {12, L"u", L"mf2", L"zero"},   {13, L"u", L"mf3", L"low"}};
  std::wstring expected = shown;
  for (const Rename& r : renames) {
    SelectTreeRow(program, dialog, r.row);
    HWND field = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (field = VisibleFieldShowing(dialog, r.from)) != nullptr; })) << r.row;
    TypeName(program, field, r.to);
    const std::wstring variable = r.variable;
    expected = Replaced(expected, variable + L" is " + r.from + L" ", variable + L" is " + r.to + L" ");
    expected = Replaced(expected, variable + L" is not " + r.from + L" ", variable + L" is not " + r.to + L" ");
    EXPECT_TRUE(WaitUntil([&] { return TextOf(rules) == expected; }))
        << Utf8(variable) << "'s " << Utf8(r.from) << " named " << Utf8(r.to) << ":\n"
        << Utf8(TextOf(rules)) << "\nexpected\n"
        << Utf8(expected);
  }
  EXPECT_NE(TextOf(rules).find(L"if err is low and rate is low then u is low (1)"), std::wstring::npos);

  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << "the rules compile: the dialog closes";
  EXPECT_FALSE(program.HasMessageBox());
  ASSERT_TRUE(ClickRibbonButton(program, main, 16288));
  setup = program.FindForm(L"Настройка параметров переходного процесса");
  ASSERT_NE(setup, nullptr);
  SetForegroundWindow(setup);
  UserKey(VK_RETURN);
  ASSERT_NE(WaitForIdleTransientWindow(program, main), nullptr);
  const std::string after = CopyTransientTable(main);
  EXPECT_TRUE(after == before) << "the output after the renames is the output before";
  DeleteFileW(file.c_str());
}

// "Удалить все" in err's plot, chosen from its menu by the mouse, with a rule typed and not
// compiled: the question says that the rules with err's functions go, "Да" compiles the typed
// rules first and then deletes them, and the rules without err stay, the typed one included.
TEST_F(ProgramTest, FuzzyDeleteAllSaysTheRulesGoWithTheFunctions) {
  const std::wstring file = FuzzySchemeFile(
      "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=2\n"
      "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=2\nMF1='mf1':'zmf',[-1 1]\nMF2='mf2':'smf',[-1 1]\n"
      "[Input2]\nName='rate'\nRange=[0 10]\nNumMFs=1\nMF1='mf1':'trimf',[0 5 10]\n"
      "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=2\nMF1='mf1':'trimf',[-1 -1 0]\nMF2='mf2':'trimf',[0 1 1]\n"
      "[Rules]\n1 0, 1 (1) : 1\n0 1, 2 (1) : 1\n",
      L"dalv program fuzzy delete all.dalv");
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(TextOf(rules), L"if err is mf1 then u is mf1 (1)\r\nif rate is mf1 then u is mf2 (1)\r\n");
  ASSERT_TRUE(TypeAtTheEnd(
      program, rules, {L"if err is mf2 and rate is mf1 then u is mf2 (0.4)", L"if rate is not mf1 then u is mf1 (0.7)"}));

  const std::vector<HWND> plots = VariablePlots(dialog);
  ASSERT_EQ(plots.size(), 3u);
  RECT r;
  GetClientRect(plots[0], &r);
  UserRightClick(plots[0], POINT{r.right / 2, r.bottom / 2});
  ASSERT_TRUE(WaitUntil([&] { return ClickMenuEntry(program, main, kCmdDeleteAllFunctions); })) << "the plot's menu";
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = program.FindBox()) != nullptr; })) << "the question";
  EXPECT_TRUE(SaveScreenshot(box, u"fuzzy_delete_all_question.png"));
  EXPECT_EQ(AnswerBoxByMouse(program, IDYES),
            L"Удалить все функции принадлежности по входу err? Правила, в которых они используются, будут удалены.");
  EXPECT_TRUE(WaitUntil([&] {
    return TextOf(rules) == L"if rate is mf1 then u is mf2 (1)\r\nif rate is not mf1 then u is mf1 (0.7)\r\n";
  })) << Utf8(TextOf(rules));
  EXPECT_FALSE(program.HasMessageBox());
  DeleteFileW(file.c_str());
}

// A membership function on the clipboard, as another program may leave it.
void PutFunctionOnClipboard(const std::string& type, const std::vector<double>& rows) {
  ASSERT_TRUE(PutBytesOnClipboard(RegisterClipboardFormatW(L"Dalv2023 membership function"),
                                  MembershipFunctionBlockBytes(type, rows)));
}

// Whether the scheme's window in the dump is marked changed ("index, kind, title, pristine,
// modified, blocks").
bool SchemeMarkedChanged(Program& program, HWND main) {
  const std::vector<std::string> children = Lines(program.Dump(main), "child");
  return children.size() == 1 && DumpFields(children[0]).at(4) == "1";
}

// Schemes whose fuzzy output lies near the largest double, opened and run by the user: every row of
// the run's table is finite, the same scheme's with an output 2^1020 (Sugeno 2^1022) times smaller,
// times that. A Mamdani range no double spans (-1.1e308..1.1e308; every row was "inf" or "nan");
// a Sugeno line that no rule fires where the sine passes 2/3, and lies beyond a double there (those
// rows were "nan"), beside one whose partial sums leave a double from 1/3 on.
TEST_F(ProgramTest, AFuzzyOutputNearTheLargestDoubleRunsToFiniteOutputs) {
  const char kRangeFis[] =
      "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=4\n"
      "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=2\nMF1='neg':'zmf',[-0.8 0.8]\nMF2='pos':'smf',[-0.8 0.8]\n"
      "[Input2]\nName='rate'\nRange=[0 10]\nNumMFs=2\nMF1='slow':'zmf',[1 9]\nMF2='fast':'smf',[1 9]\n"
      "[Output1]\nName='u'\nRange=[-10 10]\nNumMFs=3\nMF1='up':'trimf',[0 5 10]\nMF2='hold':'trimf',[-5 0 5]\n"
      "MF3='down':'trimf',[-10 -5 0]\n"
      "[Rules]\n1 1, 1 (1) : 1\n2 2, 3 (1) : 1\n1 2, 2 (0.7) : 1\n2 1, 2 (0.7) : 1\n";
  const char kSugenoFis[] =
      "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\nNumRules=3\n"
      "[Input1]\nName='x'\nRange=[-1 1]\nNumMFs=3\nMF1='neg':'linzmf',[-0.6 0]\nMF2='pos':'linsmf',[0 0.6]\n"
      "MF3='zero':'trimf',[-0.1 0 0.1]\n"
      "[Input2]\nName='s'\nRange=[0 2]\nNumMFs=1\nMF1='one':'trimf',[0 1 2]\n"
      "[Output1]\nName='u'\nRange=[-3 3]\nNumMFs=3\nMF1='up':'linear',[3 2 0]\nMF2='down':'linear',[3 -3 3]\n"
      "MF3='mid':'constant',[0.5]\n"
      "[Rules]\n1 0, 1 (1) : 1\n2 0, 2 (1) : 1\n3 1, 3 (1) : 1\n";
  const struct {
    const char* name;
    const char* fis;
    int exponent;
  } cases[] = {{"mamdani", kRangeFis, 1020}, {"sugeno", kSugenoFis, 1022}};
  for (const auto& c : cases) {
    const double factor = std::ldexp(1.0, c.exponent);
    std::vector<double> outputs[2];
    for (int wide = 0; wide < 2; ++wide) {
      fuzzy::FuzzySystem system;
      ASSERT_TRUE(LoadFis(system, c.fis)) << c.name;
      if (wide) ScaleOutputs(system, factor);
      const std::wstring file =
          FuzzySchemeFile(FisText(system).c_str(), wide ? L"dalv program fuzzy wide.dalv" : L"dalv program fuzzy.dalv");
      Program program(L"\"" + file + L"\"");
      ASSERT_TRUE(program.Started()) << c.name;
      HWND main = program.MainWindow();
      ASSERT_NE(main, nullptr) << c.name;
      ASSERT_TRUE(IsWindow(RunTransientByUser(program, main))) << c.name;
      const std::vector<std::vector<std::string>> rows = Rows(CopyTransientTable(main));
      ASSERT_GT(rows.size(), 10u) << c.name;
      for (size_t r = 1; r < rows.size(); ++r) {
        std::string cell = rows[r].back();
        std::replace(cell.begin(), cell.end(), ',', '.');
        outputs[wide].push_back(std::strtod(cell.c_str(), nullptr));
      }
      DeleteFileW(file.c_str());
    }
    ASSERT_EQ(outputs[1].size(), outputs[0].size()) << c.name;
    for (size_t r = 0; r < outputs[0].size(); ++r) {
      ASSERT_TRUE(std::isfinite(outputs[1][r])) << c.name << " row " << r + 1;
      EXPECT_NEAR(outputs[1][r], outputs[0][r] * factor, 1e-6 * std::fabs(outputs[1][r]) + 1e-15 * factor)
          << c.name << " row " << r + 1;
    }
  }
}

// A function on the clipboard holding "inf", then "nan", pasted on an input's plot by the user:
// by the plot's menu "Вставить" and by Ctrl+V. Each paste says why in the program's box and changes
// nothing, the scheme's changed mark included; a readable function then pastes and marks it. (The
// paste did nothing, said nothing and marked the scheme changed.)
TEST_F(ProgramTest, AFuzzyFunctionOnTheClipboardThatCannotBeReadIsRefusedWithWords) {
  const std::wstring file = FuzzySchemeFile(
      "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=1\n"
      "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=1\nMF1='neg':'zmf',[-1 1]\n"
      "[Input2]\nName='rate'\nRange=[0 10]\nNumMFs=1\nMF1='mid':'trimf',[0 5 10]\n"
      "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=1\nMF1='low':'trimf',[-1 -1 0]\n"
      "[Rules]\n1 0, 1 (1) : 1\n",
      L"dalv program fuzzy paste.dalv");
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);
  const std::vector<HWND> plots = VariablePlots(dialog);
  ASSERT_EQ(plots.size(), 3u);
  HWND plot = plots[0];  // err's, the first in view
  RECT r;
  GetClientRect(plot, &r);
  const POINT empty = {r.right - 10, r.bottom - 5};  // under the axis: no curve there
  const std::wstring refusal = L"Не удалось вставить функцию принадлежности: параметр ";

  PutFunctionOnClipboard("trimf", {-1, HUGE_VAL, 1});
  UserRightClick(plot, empty);
  ASSERT_TRUE(WaitUntil([&] { return ClickMenuEntry(program, main, kCmdPasteFunction); })) << "the plot's menu";
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = program.FindBox()) != nullptr; })) << "the refusal";
  EXPECT_TRUE(SaveScreenshot(box, u"fuzzy_paste_refused.png"));
  EXPECT_EQ(AnswerBoxByMouse(program, IDOK),
            refusal + L"2 \"Центр (b)\" в буфере обмена не является конечным числом (inf).");

  PutFunctionOnClipboard("trimf", {std::nan(""), 0, 1});
  UserClicks(plot, empty, 1);
  program.TakeInput();
  UserChord(VK_CONTROL, 'V');
  program.TakeInput();
  EXPECT_EQ(AnswerBoxByMouse(program, IDOK),
            refusal + L"1 \"Начало левого фронта (a)\" в буфере обмена не является конечным числом (nan).");
  EXPECT_FALSE(SchemeMarkedChanged(program, main)) << "nothing pasted, the scheme unchanged";

  PutFunctionOnClipboard("trimf", {-0.5, 0, 0.5});
  UserClicks(plot, empty, 1);
  program.TakeInput();
  UserChord(VK_CONTROL, 'V');
  program.TakeInput();
  EXPECT_TRUE(WaitUntil([&] { return SchemeMarkedChanged(program, main); })) << "a readable function pastes";
  EXPECT_FALSE(program.HasMessageBox());
  DeleteFileW(file.c_str());
}

// A rule typed and not compiled, then "Сохранить в FIS-файл" clicked on the parameters page: the
// file holds the typed rule. A rule that does not compile is then refused with the compiler's
// message and no file is asked for or written; the rule text shows with the caret on its line.
TEST_F(ProgramTest, FuzzyFisExportWritesTheTypedRulesOrNothing) {
  const std::wstring file = FuzzySchemeFile(
      "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=1\n"
      "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=2\nMF1='neg':'zmf',[-1 1]\nMF2='pos':'smf',[-1 1]\n"
      "[Input2]\nName='rate'\nRange=[0 10]\nNumMFs=1\nMF1='mid':'trimf',[0 5 10]\n"
      "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=2\nMF1='low':'trimf',[-1 -1 0]\nMF2='high':'trimf',[0 1 1]\n"
      "[Rules]\n1 0, 1 (1) : 1\n",
      L"dalv program fuzzy export.dalv");
  const std::wstring exported = TempFolder() + L"dalv program fuzzy export.fis";
  const std::wstring refused = TempFolder() + L"dalv program fuzzy refused.fis";
  DeleteFileW(exported.c_str());
  DeleteFileW(refused.c_str());
  Program program(L"\"" + file + L"\"", {exported, refused});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);

  ASSERT_TRUE(TypeAtTheEnd(program, rules, {L"if err is pos and rate is mid then u is high (0.4)"}));
  const std::string bytes = SaveFisByUser(program, dialog, exported);
  ASSERT_FALSE(bytes.empty()) << "the file";
  EXPECT_NE(bytes.find("NumRules=2\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("[Rules]\r\n1 0, 1 (1.000000): 1\r\n2 1, 2 (0.400000): 1\r\n"), std::string::npos) << bytes;

  ASSERT_TRUE(ClickTab(program, dialog, 0, rules)) << "the rules page";
  ASSERT_TRUE(TypeAtTheEnd(program, rules, {L"", L"if err is pos then u is nothing"}));
  const std::wstring typed = TextOf(rules);
  ASSERT_TRUE(ClickFisSave(program, dialog)) << "the parameters page";
  EXPECT_EQ(AnswerBoxByMouse(program, IDOK),
            L"Ожидалось название функции принадлежности по выходу \"u\", а найдено \"nothing\"!");
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(rules) != FALSE; })) << "the rule text shows";
  DWORD start = 0, end = 0;
  SendMessageW(rules, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, typed.rfind(L"if err is pos then u is nothing")) << "the caret at the failing line";
  EXPECT_EQ(TextOf(rules), typed);
  EXPECT_EQ(ReadBytes(refused), "") << "nothing written";
  EXPECT_EQ(ReadBytes(exported), bytes);
  DeleteFileW(exported.c_str());
  DeleteFileW(file.c_str());
}

// Fields whose value acts as soon as it is taken: a number typed into err's range ("Диапазон до:")
// or into a Sugeno function's weight that the field cannot hold (beyond its limit, nearer 0 than a
// double) is refused with the field's message when the field is left by Tab, and the value in
// force comes back; the exported ".fis" holds the values as they were.
TEST_F(ProgramTest, FuzzyFieldsRefuseNumbersTheyCannotHold) {
  const std::wstring file = FuzzySchemeFile(
      "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\nNumRules=1\n"
      "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=1\nMF1='lo':'trimf',[-1 0 1]\n"
      "[Input2]\nName='rate'\nRange=[0 10]\nNumMFs=1\nMF1='mid':'trimf',[0 5 10]\n"
      "[Output1]\nName='u'\nRange=[-10 10]\nNumMFs=1\nMF1='lin':'linear',[2 -1 0.5]\n"
      "[Rules]\n1 1, 1 (1) : 1\n",
      L"dalv program fuzzy fields.dalv");
  const std::wstring exported = TempFolder() + L"dalv program fuzzy fields.fis";
  DeleteFileW(exported.c_str());
  Program program(L"\"" + file + L"\"", {exported});
  ASSERT_TRUE(program.Started());
  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);

  // The tree: Входы, err, lo, rate, mid, Выходы, u, lin.
  struct Typed {
    int row;
    const wchar_t* shown;  // what the field shows before and after
    const wchar_t* typed;
    const wchar_t* message;
  };
  const Typed cases[] = {
      {1, L"1", L"2e10", L"Введено число вне пределов поля (от -0.999 до 1.000000e+10): \"2e10\""},
      {1, L"1", L"1e-400", L"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""},
      {1, L"-1", L"-1e-400", L"Введено число, слишком малое для поля (оно стало бы 0): \"-1e-400\""},
      {7, L"2", L"-1e-400", L"Введено число, слишком малое для поля (оно стало бы 0): \"-1e-400\""},
  };
  for (const Typed& c : cases) {
    SelectTreeRow(program, dialog, c.row);
    HWND field = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (field = VisibleFieldShowing(dialog, c.shown)) != nullptr; })) << c.row;
    TypeName(program, field, c.typed);
    EXPECT_EQ(program.AnswerMessageBox(), c.message) << Utf8(c.typed);
    EXPECT_TRUE(WaitUntil([&] { return TextOf(field) == c.shown; })) << Utf8(c.typed) << ": " << Utf8(TextOf(field));
  }

  const std::string bytes = SaveFisByUser(program, dialog, exported);
  ASSERT_FALSE(bytes.empty()) << "the file";
  EXPECT_NE(bytes.find("Name='err'\r\nRange=[-1.000000 1.000000]\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("MF1='lin':'linear',[2.000000 -1.000000 0.500000]"), std::string::npos) << bytes;
  EXPECT_FALSE(program.HasMessageBox());
  DeleteFileW(exported.c_str());
  DeleteFileW(file.c_str());
}

// The editor's undo history in the dump: snapshots, the step shown, newer than every snapshot.
std::string UndoHistoryOf(Program& program, HWND main) {
  const std::vector<std::string> undo = Lines(program.Dump(main), "undo");
  return undo.size() == 1 ? undo[0] : "";
}

// A number typed with the real keys into a function's field and refused when the field is left
// ("1e400": its "1" acts at once, the field shows its number again), and a click on the method
// already chosen, leave the scheme without its changed mark and its undo history as it was, the
// dialog still open and once it is closed; a number the field takes marks the scheme at once,
// the dialog still open, and is one step to undo once it is closed. (The refused number and the
// click on the method left the scheme marked changed, with a step to undo.)
TEST_F(ProgramTest, AFuzzyNumberRefusedOrAMethodChosenAgainMarksNothing) {
  const std::wstring file = FuzzySchemeFile(
      "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=1\n"
      "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=1\nMF1='lo':'trimf',[-1 0 1]\n"
      "[Input2]\nName='rate'\nRange=[0 10]\nNumMFs=1\nMF1='mid':'trimf',[0 5 10]\n"
      "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=1\nMF1='low':'trimf',[-1 -1 0]\n"
      "[Rules]\n1 1, 1 (1) : 1\n",
      L"dalv program fuzzy marks.dalv");
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  const std::string history = UndoHistoryOf(program, main);
  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);
  // The tree: Входы, err, lo …; lo's middle (b) takes 1 as it is typed, 1e400 not.
  SelectTreeRow(program, dialog, 2);
  HWND middle = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (middle = VisibleFieldShowing(dialog, L"0")) != nullptr; }));
  TypeName(program, middle, L"1e400");
  EXPECT_NE(program.AnswerMessageBox().find(L"\"1e400\""), std::wstring::npos) << "the refusal names it";
  EXPECT_TRUE(WaitUntil([&] { return TextOf(middle) == L"0"; })) << Utf8(TextOf(middle));
  EXPECT_TRUE(WaitUntil([&] { return !SchemeMarkedChanged(program, main); })) << "the refused number";
  EXPECT_EQ(UndoHistoryOf(program, main), history);

  HWND chosen = ButtonTitled(dialog, L"max");  // a method already chosen (OR or aggregation)
  ASSERT_NE(chosen, nullptr);
  ASSERT_TRUE(ClickTab(program, dialog, 1, chosen));
  EXPECT_EQ(SendMessageW(chosen, BM_GETCHECK, 0, 0), BST_CHECKED);
  ClickMiddle(chosen);
  program.TakeInput();
  EXPECT_TRUE(HoldsFor(500, [&] { return !SchemeMarkedChanged(program, main); })) << "the method chosen again";
  EXPECT_EQ(UndoHistoryOf(program, main), history);

  ASSERT_TRUE(ClickTab(program, dialog, 0, middle));
  TypeName(program, middle, L"0.25");
  EXPECT_TRUE(WaitUntil([&] { return SchemeMarkedChanged(program, main); })) << "a number taken, the dialog open";
  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_TRUE(SchemeMarkedChanged(program, main));
  EXPECT_EQ(UndoHistoryOf(program, main), "0\t1\t0\t1") << "one step for the opening";
  EXPECT_FALSE(program.HasMessageBox());
  DeleteFileW(file.c_str());
}

namespace {

// A Sugeno system whose output function "lin" weighs err by 2 and rate by -1 with the constant 0.5.
const char kSugenoLinear[] =
    "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\nNumRules=1\n"
    "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=1\nMF1='lo':'trimf',[-1 0 1]\n"
    "[Input2]\nName='rate'\nRange=[0 10]\nNumMFs=1\nMF1='mid':'trimf',[0 5 10]\n"
    "[Output1]\nName='u'\nRange=[-10 10]\nNumMFs=1\nMF1='lin':'linear',[2 -1 0.5]\n"
    "[Rules]\n1 1, 1 (1) : 1\n";

// The numbers of the test below: the function's rows and the typed rule's weight.
const double kTypedRows[] = {2.5e-7, 4e-7, -9.1234567};
constexpr double kTypedWeight = 4e-7;

// The fuzzy block of a scheme file's bytes; null when the bytes do not load or hold none.
const blk::Fuzzy* FuzzyBlockOf(Scheme& scheme, const std::string& bytes) {
  if (!LoadSchemeFileBytes(scheme, bytes)) return nullptr;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (auto* fuzzy = dynamic_cast<const blk::Fuzzy*>(b)) return fuzzy;
  return nullptr;
}

// Whether the system holds the typed numbers exactly: lin's rows and the weight of its last rule.
void ExpectTypedNumbers(const fuzzy::FuzzySystem& s, const char* where) {
  ASSERT_EQ(s.OutputCount(), 1) << where;
  ASSERT_EQ(s.outputs[0]->MFCount(), 1) << where;
  const fuzzy::MembershipFunction& lin = *s.outputs[0]->functions[0];
  ASSERT_EQ(lin.parameterCount, 3) << where;
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(*lin.parameters[i].value, kTypedRows[i]) << where << " row " << i;
  ASSERT_EQ(s.RuleCount(), 2) << where;
  EXPECT_EQ(s.rules[1]->weight, kTypedWeight) << where;
}

}  // namespace

// A Sugeno function's rows typed with real keys (2.5e-7, 0.0000004, -9.1234567) and a rule typed
// with the weight (0.0000004): "Сохранить в FIS-файл" and Ctrl+S write them so that they read back
// as typed, and the scheme opened again shows them and holds the same doubles. (They were written
// 0.000000 0.000000 and -9.123457, the weight (0.000000): after the reopening they were 0.)
TEST_F(ProgramTest, FuzzyNumbersTypedComeBackAfterSaveAndOpen) {
  const std::wstring file = FuzzySchemeFile(kSugenoLinear, L"dalv program fuzzy numbers.dalv");
  const std::wstring exported = TempFolder() + L"dalv program fuzzy numbers.fis";
  DeleteFileW(exported.c_str());
  // The tree: Входы, err, lo, rate, mid, Выходы, u, lin.
  constexpr int kLinRow = 7;
  struct Field {
    const wchar_t* before;
    const wchar_t* typed;
    const wchar_t* shown;
  };
  const Field fields[] = {{L"2", L"2.5e-7", L"2.500000e-07"},
                          {L"-1", L"0.0000004", L"4.000000e-07"},
                          {L"0.5", L"-9.1234567", L"-9.1234567"}};
  const std::string original = ReadBytes(file);
  {
    Program program(L"\"" + file + L"\"", {exported});
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND rules = nullptr;
    HWND dialog = OpenFuzzyDialog(program, rules);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(TypeAtTheEnd(program, rules, {L"if err is lo then u is lin (0.0000004)"}));
    SelectTreeRow(program, dialog, kLinRow);
    for (const Field& f : fields) {
      HWND field = nullptr;
      ASSERT_TRUE(WaitUntil([&] { return (field = VisibleFieldShowing(dialog, f.before)) != nullptr; }))
          << Utf8(f.before);
      TypeName(program, field, f.typed);
      EXPECT_TRUE(WaitUntil([&] { return TextOf(field) == f.shown; })) << Utf8(f.typed) << ": " << Utf8(TextOf(field));
    }
    EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox(IDOK));

    const std::string fis = SaveFisByUser(program, dialog, exported);
    ASSERT_FALSE(fis.empty()) << "the .fis file";
    EXPECT_NE(fis.find("MF1='lin':'linear',[2.5e-07 4e-07 -9.1234567]\r\n"), std::string::npos) << fis;
    EXPECT_NE(fis.find("1 0, 1 (4e-07): 1\r\n"), std::string::npos) << fis;
    fuzzy::FuzzySystem fromFile;
    ASSERT_TRUE(LoadFis(fromFile, fis));
    ExpectTypedNumbers(fromFile, "the .fis file");

    const std::string saved = CloseDialogAndSaveScheme(program, dialog, file, original);
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved.find("[2.5e-07 4e-07 -9.1234567]"), std::string::npos) << "the block record's text";
    Scheme scheme;
    const blk::Fuzzy* block = FuzzyBlockOf(scheme, saved);
    ASSERT_NE(block, nullptr);
    ExpectTypedNumbers(block->system, "the saved scheme");
    EXPECT_EQ(program.CloseAndWait(main), 0u);
  }

  // Opened again: the fields and the rule show what they showed before the save.
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(TextOf(rules).find(L"if err is lo then u is lin (4.000000e-07)"), std::wstring::npos)
      << Utf8(TextOf(rules));
  SelectTreeRow(program, dialog, kLinRow);
  for (const Field& f : fields)
    EXPECT_TRUE(WaitUntil([&] { return VisibleFieldShowing(dialog, f.shown) != nullptr; })) << Utf8(f.shown);
  EXPECT_TRUE(SaveScreenshot(dialog, u"fuzzy_program_numbers_reopened.png"));
  DeleteFileW(exported.c_str());
  DeleteFileW(file.c_str());
}

namespace {

// Inputs x (range -1e12 … 1e12) and rate, and a Sugeno output y whose constant k is 1e70 and whose
// linear function l weighs x by 1e25, and a rule of weight 1e25: numbers beyond the dialog's fields'
// limits, within a double.
const char kBeyondTheFieldsLimits[] =
    "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\nNumRules=1\n"
    "[Input1]\nName='x'\nRange=[-1e12 1e12]\nNumMFs=1\nMF1='a':'trimf',[-1 0 1]\n"
    "[Input2]\nName='rate'\nRange=[0 10]\nNumMFs=1\nMF1='mid':'trimf',[0 5 10]\n"
    "[Output1]\nName='y'\nRange=[-10 10]\nNumMFs=2\nMF1='k':'constant',[1e+70]\nMF2='l':'linear',[1e25 -1 0.5]\n"
    "[Rules]\n1 1, 1 (1e25) : 1\n";

// The tree of that system: Входы, x, a, rate, mid, Выходы, y, k, l.
constexpr int kBeyondRangeRow = 1, kBeyondConstantRow = 7, kBeyondLinearRow = 8;

std::wstring FieldText(double value) {
  char16_t text[kNumberBufferSize];
  FormatFieldNumber(value, text);
  return std::wstring(text, text + std::char_traits<char16_t>::length(text));
}

// Whether the system holds the file's numbers beyond the fields' limits.
void ExpectBeyondTheLimits(const fuzzy::FuzzySystem& s, const char* where) {
  ASSERT_EQ(s.InputCount(), 2) << where;
  ASSERT_EQ(s.OutputCount(), 1) << where;
  ASSERT_EQ(s.outputs[0]->MFCount(), 2) << where;
  EXPECT_EQ(s.inputs[0]->min, -1e12) << where;
  EXPECT_EQ(s.inputs[0]->max, 1e12) << where;
  EXPECT_EQ(*s.outputs[0]->functions[0]->parameters[0].value, 1e70) << where;
  EXPECT_EQ(*s.outputs[0]->functions[1]->parameters[0].value, 1e25) << where;
  ASSERT_EQ(s.RuleCount(), 1) << where;
  EXPECT_EQ(s.rules[0]->weight, 1e25) << where;
}

// "Загрузить из FIS-файла" clicked by the user on the parameters page, then the knowledge page
// brought back by a click on its tab; false when either is not there.
bool ClickFisLoadAndComeBack(Program& program, HWND dialog) {
  HWND load = ButtonTitled(dialog, L"Загрузить из FIS-файла");
  if (!load || !ClickTab(program, dialog, 1, load)) return false;
  RECT r;
  GetClientRect(load, &r);
  UserClicks(load, POINT{r.right / 2, r.bottom / 2}, 1);
  program.TakeInput();
  const std::vector<HWND> trees = Children(dialog, L"SysTreeView32");
  return trees.size() == 1 && ClickTab(program, dialog, 0, trees[0]);
}

}  // namespace

// A ".fis" file whose Sugeno constant is 1e+70, a range end 1e12 and a weight 1e25, loaded through
// "Загрузить из FIS-файла": each field shows the number the system holds, a number typed beyond
// the field's limit is refused and the field and the system keep the file's number; the ".fis"
// written back, the scheme saved with Ctrl+S and the scheme opened again hold it and show it.
// (The fields showed 1.000000e+20 and 1.000000e+10, and a refused typing stored those limits.)
TEST_F(ProgramTest, FuzzyNumbersBeyondTheFieldsLimitsFromAFisFileStay) {
  const std::wstring file = FuzzySchemeFile(kSugenoLinear, L"dalv program fuzzy beyond.dalv");
  const std::wstring fis = TempFolder() + L"dalv program fuzzy beyond.fis";
  const std::wstring exported = TempFolder() + L"dalv program fuzzy beyond back.fis";
  WriteBytes(fis, kBeyondTheFieldsLimits);
  DeleteFileW(exported.c_str());
  struct Typed {
    int row;
    double held;
    const wchar_t* typed;
    const wchar_t* message;
  };
  const Typed cases[] = {
      {kBeyondRangeRow, 1e12, L"2e10",
       L"Введено число вне пределов поля (от -1.000000e+10 до 1.000000e+10): \"2e10\""},
      {kBeyondConstantRow, 1e70, L"5e20",
       L"Введено число вне пределов поля (от -1.000000e+20 до 1.000000e+20): \"5e20\""},
      {kBeyondLinearRow, 1e25, L"3e25",
       L"Введено число вне пределов поля (от -1.000000e+20 до 1.000000e+20): \"3e25\""},
  };
  const std::string original = ReadBytes(file);
  {
    Program program(L"\"" + file + L"\"", {fis, exported});
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND rules = nullptr;
    HWND dialog = OpenFuzzyDialog(program, rules);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ClickFisLoadAndComeBack(program, dialog));
    EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
    for (const Typed& c : cases) {
      SelectTreeRow(program, dialog, c.row);
      HWND field = nullptr;
      ASSERT_TRUE(WaitUntil([&] { return (field = VisibleFieldShowing(dialog, FieldText(c.held))) != nullptr; }))
          << Utf8(FieldText(c.held));
      TypeName(program, field, c.typed);
      EXPECT_EQ(program.AnswerMessageBox(), c.message) << Utf8(c.typed);
      EXPECT_TRUE(WaitUntil([&] { return TextOf(field) == FieldText(c.held); }))
          << Utf8(c.typed) << ": " << Utf8(TextOf(field));
    }
    SelectTreeRow(program, dialog, kBeyondConstantRow);
    ASSERT_TRUE(WaitUntil([&] { return VisibleFieldShowing(dialog, FieldText(1e70)) != nullptr; }));
    EXPECT_TRUE(SaveScreenshot(dialog, u"fuzzy_program_constant_beyond_limit.png"));

    const std::string back = SaveFisByUser(program, dialog, exported);
    ASSERT_FALSE(back.empty()) << "the .fis file";
    fuzzy::FuzzySystem fromFile;
    ASSERT_TRUE(LoadFis(fromFile, back));
    ExpectBeyondTheLimits(fromFile, "the .fis written back");

    const std::string saved = CloseDialogAndSaveScheme(program, dialog, file, original);
    ASSERT_FALSE(saved.empty());
    Scheme scheme;
    const blk::Fuzzy* block = FuzzyBlockOf(scheme, saved);
    ASSERT_NE(block, nullptr);
    ExpectBeyondTheLimits(block->system, "the saved scheme");
    EXPECT_EQ(program.CloseAndWait(main), 0u);
  }

  // Opened again: the fields show the numbers the scheme holds.
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);
  for (const Typed& c : cases) {
    SelectTreeRow(program, dialog, c.row);
    EXPECT_TRUE(WaitUntil([&] { return VisibleFieldShowing(dialog, FieldText(c.held)) != nullptr; }))
        << Utf8(FieldText(c.held));
  }
  DeleteFileW(exported.c_str());
  DeleteFileW(fis.c_str());
  DeleteFileW(file.c_str());
}

// A scheme whose fuzzy block holds names the rule text cannot name ("e,r", a function "n|g", as an
// older program took them): the dialog opens, says what it renamed as a ".fis" load does, its
// rules compile, so the dialog closes at once, and Ctrl+S saves the new names. (The rules did not
// compile: the close asked whether to drop them, and a Yes kept no rule.)
TEST_F(ProgramTest, FuzzyNamesTheRulesCannotNameAreRenamedWhenTheDialogOpens) {
  std::string fis = kThreeAlike;
  fis.replace(fis.find("'err'"), 5, "'e,r'");
  fis.replace(fis.find("'mf1'"), 5, "'n|g'");
  const std::wstring file = FuzzySchemeFile(fis.c_str(), L"dalv program fuzzy unnamable.dalv");
  const std::string original = ReadBytes(file);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(AnswerBoxByMouse(program, IDOK),
            L"Названия из схемы, которые нельзя записать в правилах, заменены: \"e,r\" (вход) на \"in1\", "
            L"\"n|g\" (функция входа \"in1\") на \"mf1\"!");
  EXPECT_TRUE(WaitUntil([&] { return TextOf(rules).find(L"if in1 is mf1 ") == 0; })) << Utf8(TextOf(rules));
  const std::string saved = CloseDialogAndSaveScheme(program, dialog, file, original);
  ASSERT_FALSE(saved.empty());
  Scheme scheme;
  const blk::Fuzzy* block = FuzzyBlockOf(scheme, saved);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::u16string(block->system.inputs[0]->name), u"in1");
  EXPECT_EQ(std::u16string(block->system.inputs[0]->functions[0]->name), u"mf1");
  EXPECT_EQ(block->system.RuleCount(), 10) << "every rule kept";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

namespace {

// The box scrolls an editor in to its outer height less its edges: its last pixels may stand on
// the box's sunken edge.
constexpr int kBoxEdgePixels = 4;

// Whether the window shows whole within the client area of the box that scrolls it.
bool ShownWholeIn(HWND window, HWND box) {
  RECT r, client;
  GetWindowRect(window, &r);
  GetClientRect(box, &client);
  MapWindowPoints(box, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return r.top >= client.top && r.bottom <= client.bottom + kBoxEdgePixels;
}

}  // namespace

// A Sugeno system switched to "Мамдани" on the parameters page gets an editor for its output u
// below the inputs' editors: back on "База знаний" the editors' box scrolls as far as it, and
// choosing u's function in the tree scrolls it into view. (The box kept the range it had while its
// page was hidden: no scroll bar, only u's title bar at the box's bottom edge, and the choice
// scrolled nothing.)
TEST_F(ProgramTest, FuzzyOutputEditorAfterTheMamdaniSwitchIsReachable) {
  const std::wstring file = FuzzySchemeFile(kSugenoLinear, L"dalv program fuzzy mamdani.dalv");
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND rules = nullptr;
  HWND dialog = OpenFuzzyDialog(program, rules);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(VariablePlots(dialog).size(), 2u) << "a Sugeno system's inputs alone";

  HWND mamdani = ButtonTitled(dialog, L"Мамдани");
  ASSERT_NE(mamdani, nullptr);
  ASSERT_TRUE(ClickTab(program, dialog, 1, mamdani));
  ClickMiddle(mamdani);
  program.TakeInput();
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(mamdani, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  ASSERT_TRUE(ClickTab(program, dialog, 0, rules));

  std::vector<HWND> plots;
  ASSERT_TRUE(WaitUntil([&] { return (plots = VariablePlots(dialog)).size() == 3; })) << plots.size();
  HWND box = GetParent(plots[2]);
  ASSERT_FALSE(ShownWholeIn(plots[2], box)) << "u's editor starts below the box's edge";
  EXPECT_TRUE(GetWindowLongW(box, GWL_STYLE) & WS_VSCROLL) << "a scroll bar";

  SelectTreeRow(program, dialog, 7);  // Входы, err, lo, rate, mid, Выходы, u, lin
  EXPECT_TRUE(WaitUntil([&] { return ShownWholeIn(plots[2], box); })) << "choosing lin scrolls u's editor into view";
  EXPECT_TRUE(SaveScreenshot(dialog, u"fuzzy_program_mamdani_output.png"));
  EXPECT_FALSE(program.HasMessageBox());
  DeleteFileW(file.c_str());
}
