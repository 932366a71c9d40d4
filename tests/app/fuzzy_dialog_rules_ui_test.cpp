// The fuzzy dialog's rules panel and parameters page under Wine: compiling with the caret on the
// failing line, the rule style, the close that compiles first, the type and method groups, and
// ".fis" files loaded and saved through the dialog.
#include <windows.h>

#include "fuzzy/fuzzy_dialog_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app_test_env.h"
#include "fuzzy/mf_editor_ui.h"
#include "fuzzy/system_editing.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"
#include "support/recording_notifier.h"
#include "ui/edits.h"
#include "ui/group_boxes.h"
#include "ui/list_controls.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

int g_ruleChanges = 0;
void CountRuleChange(void*) { ++g_ruleChanges; }

void WriteBytes(const std::u16string& path, const std::string& bytes) {
  FILE* file = OpenFile(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

class FuzzyRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlockPalette();
    g_ruleChanges = 0;
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = IDOK;
    block = static_cast<blk::Fuzzy*>(CreateBlock(&scheme, "Fuzzy"));
    block->OnInsert();
    dialog = new FuzzyDialog(block, &CountRuleChange, nullptr);
    ShowWindow(dialog->hwnd, SW_SHOW);
    PumpPending();
    // The radio notifications of construction arrive before the first timer tick.
    for (int i = 0; i < 100 && dialog->startupGuard; ++i) {
      Sleep(10);
      PumpPending();
    }
  }
  void TearDown() override {
    g_appDialogs.messageAnswer = IDOK;
    if (dialog && IsWindow(dialog->hwnd)) DestroyWindow(dialog->hwnd);
    PumpPending();
  }
  void TypeRules(const wchar_t* text) {
    dialog->ruleText->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(dialog->ruleText->hwnd));
  }
  std::u16string RuleText() {
    char16_t* text = dialog->ruleText->GetText();
    std::u16string result = text ? text : u"";
    std::free(text);
    return result;
  }
  DWORD Caret() {
    DWORD start = 0, end = 0;
    dialog->ruleText->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start;
  }
  void Click(HWND control) {
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
  }
  void Compile() { Click(dialog->ruleButtons[0]->hwnd); }
  void ChooseStyle() {
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(dialog->ruleStyleBox->hwnd));
  }
  void ChooseRadio(int group, int item) {
    CQelRadioGroupBox* box = dialog->methodGroups[group];
    for (size_t i = 0; i < box->items.size(); ++i)
      box->items[i]->Send(BM_SETCHECK, static_cast<int>(i) == item ? BST_CHECKED : BST_UNCHECKED);
    Click(box->items[static_cast<size_t>(item)]->hwnd);
  }

  RecordingNotifier notifier;
  Scheme scheme;
  blk::Fuzzy* block = nullptr;
  FuzzyDialog* dialog = nullptr;
};

TEST_F(FuzzyRulesTest, CompilePutsTheCaretOnTheFailingLineAndNeverRewritesTheText) {
  EXPECT_EQ(g_ruleChanges, 0);  // construction, radio groups included, changed nothing
  EXPECT_TRUE(IsWindowEnabled(dialog->ruleButtons[0]->hwnd));
  TypeRules(L"if in is minus then out is back\r\n\r\n"
            L"if in is plus then out is forward\r\nif in is nothing then out is back");
  EXPECT_EQ(g_ruleChanges, 1);
  Compile();
  EXPECT_EQ(block->system.RuleCount(), 2);
  EXPECT_EQ(Caret(), 70u);  // line 3, blank line 1 counted
  EXPECT_EQ(notifier.Messages().size(), 1u);  // the parser's own message
  EXPECT_TRUE(g_appDialogs.messages.empty());

  const wchar_t good[] = L"  in==minus => out=back (1)\r\nif in is plus then out is forward";
  TypeRules(good);
  Compile();
  EXPECT_EQ(block->system.RuleCount(), 2);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Ошибок нет");
  EXPECT_EQ(RuleText(), AsU16(good));

  TypeRules(L"");
  Compile();
  EXPECT_EQ(block->system.RuleCount(), 0);
}

TEST_F(FuzzyRulesTest, StyleChangeWithAWrongRuleKeepsTheStyleAndTheText) {
  const int32_t style = fuzzy::g_ruleTextStyle;
  TypeRules(L"if in is minus then out is back\r\nwrong");
  dialog->ruleStyleBox->Send(CB_SETCURSEL, 2);
  ChooseStyle();
  EXPECT_EQ(fuzzy::g_ruleTextStyle, style);
  EXPECT_EQ(dialog->ruleStyleBox->Send(CB_GETCURSEL), style);
  EXPECT_EQ(RuleText(), u"if in is minus then out is back\r\nwrong");

  TypeRules(L"if in is minus then out is back");
  dialog->ruleStyleBox->Send(CB_SETCURSEL, 2);
  ChooseStyle();
  EXPECT_EQ(fuzzy::g_ruleTextStyle, 2);
  EXPECT_EQ(RuleText().rfind(u"ЕСЛИ", 0), 0u) << Utf8(RuleText());
  EXPECT_EQ(RuleText().substr(RuleText().size() - 2), u"\r\n");
  fuzzy::g_ruleTextStyle = style;
}

// The text no longer compiles: the block keeps its rules through the question, a save (refused
// with the compiler's message, nothing written) and the close until a compile succeeds.
TEST_F(FuzzyRulesTest, AFailedCompileKeepsTheBlocksRulesThroughCloseAndSave) {
  TypeRules(L"if in is minus then out is back\r\nif in is minus then nonsense");
  ASSERT_EQ(block->system.RuleCount(), 2);
  const std::string rules = FisText(block->system);
  g_appDialogs.messageAnswer = IDNO;
  dialog->tabs->SetActiveTab(1);  // closed from the parameters page: the rules come up
  SendMessageW(dialog->hwnd, WM_CLOSE, 0, 0);
  PumpPending();
  ASSERT_TRUE(IsWindow(dialog->hwnd));
  EXPECT_EQ(g_appDialogs.messages.back(), u"Вы желаете закрыть окно, не сохранив правила?");
  EXPECT_EQ(dialog->tabs->activeTab, 0);
  EXPECT_EQ(GetFocus(), dialog->ruleText->hwnd);
  EXPECT_EQ(FisText(block->system), rules);

  const std::u16string path = ScratchPath(u"dialog_kept_rules.fis");
  DeleteFileAt(path.c_str());
  g_appDialogs.saveAnswers = {path};
  notifier.Clear();
  Click(dialog->fisButtons[1]->hwnd);
  EXPECT_EQ(notifier.Messages(), std::vector<std::u16string>{
                                     u"Ожидалось название выхода или выходной функции принадлежности, а найдено "
                                     u"\"nonsense\"!"});
  EXPECT_FALSE(FileExists(path.c_str())) << "nothing written";
  EXPECT_EQ(g_appDialogs.saveAnswers.size(), 1u) << "no file asked for";
  g_appDialogs.saveAnswers.clear();
  EXPECT_EQ(FisText(block->system), rules);
  EXPECT_EQ(Caret(), 33u) << "the caret on the failing line";

  // A wrong line after good ones keeps the old rules too.
  TypeRules(L"if in is plus then out is forward\r\nnonsense\r\nif in is plus then out is back");
  g_appDialogs.messageAnswer = IDYES;
  const HWND dialogWindow = dialog->hwnd;  // the object goes with its window
  SendMessageW(dialogWindow, WM_CLOSE, 0, 0);
  PumpPending();
  EXPECT_FALSE(IsWindow(dialogWindow));
  dialog = nullptr;
  EXPECT_EQ(FisText(block->system), rules);
}

TEST_F(FuzzyRulesTest, ASuccessfulCompileReplacesTheRules) {
  TypeRules(L"if in is plus then out is forward");
  Compile();
  ASSERT_EQ(block->system.RuleCount(), 1);
  TypeRules(L"if in is minus then out is back\r\nbroken");
  Compile();
  EXPECT_EQ(block->system.RuleCount(), 1);
  EXPECT_EQ(block->system.rules[0]->consequent[0], 2);  // forward
}

TEST_F(FuzzyRulesTest, TypeAndMethodGroupsChangeTheSystem) {
  ASSERT_EQ(dialog->editors.size(), 2u);
  ChooseRadio(0, 1);  // Sugeno: no output editors
  EXPECT_EQ(block->system.type, fuzzy::TYPE_SUGENO);
  EXPECT_EQ(dialog->editors.size(), 1u);
  EXPECT_EQ(g_ruleChanges, 1);
  ChooseRadio(0, 1);  // the same type again rebuilds nothing
  EXPECT_EQ(dialog->editors.size(), 1u);
  ChooseRadio(0, 0);
  EXPECT_EQ(dialog->editors.size(), 2u);
  ChooseRadio(1, 1);
  ChooseRadio(4, 2);
  ChooseRadio(5, 4);
  EXPECT_EQ(block->system.andMethod, fuzzy::AND_PROD);
  EXPECT_EQ(block->system.aggregationMethod, 2);
  EXPECT_EQ(block->system.defuzzMethod, fuzzy::DEFUZZ_LOM);
  EXPECT_EQ(g_ruleChanges, 5);  // a notice before each change: the type twice, three methods
}

TEST_F(FuzzyRulesTest, FisFilesThroughTheDialog) {
  std::u16string path = ScratchPath(u"dialog_round.fis");
  ChooseRadio(1, 1);  // AND prod
  TypeRules(L"if in is minus then out is forward\r\nif in is plus then out is back (0.5)");
  Compile();
  // Typed and not compiled: the save compiles it first and writes what the text says.
  TypeRules(L"if in is minus then out is back\r\nif in is plus then out is back (0.5)");
  g_appDialogs.saveAnswers = {path};
  Click(dialog->fisButtons[1]->hwnd);
  EXPECT_EQ(g_appDialogs.lastSaveFlags & OFN_OVERWRITEPROMPT, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
  const std::string saved = FisText(block->system);
  EXPECT_EQ(ReadFileBytes(path), saved);
  EXPECT_NE(saved.find("[Rules]\r\n1, 1 (1.000000): 1\r\n2, 1 (0.500000): 1\r\n"), std::string::npos) << saved;
  ASSERT_EQ(block->system.RuleCount(), 2);

  // Failures leave the block, its ports and the dialog as they were.
  const std::string keep = FisText(block->system);
  const int changes = g_ruleChanges;
  struct Bad {
    std::string bytes;
    const char16_t* message;
  };
  const Bad bad[] = {{"", u"Ошибка разбора FIS-файла!"},
                     {std::string("\0\1\2\3binary\xff", 11), u"Ошибка разбора FIS-файла!"},
                     {"[Input1]\nName='x'\n", u"Ошибка разбора FIS-файла!"},
                     {"[System]\nNumInputs=5000\n", u"Ошибка разбора FIS-файла!"}};
  std::u16string badPath = ScratchPath(u"dialog_bad.fis");
  for (const Bad& b : bad) {
    WriteBytes(badPath, b.bytes);
    g_appDialogs.messages.clear();
    g_appDialogs.openAnswers = {badPath};
    Click(dialog->fisButtons[0]->hwnd);
    ASSERT_EQ(g_appDialogs.messages.size(), 1u);
    EXPECT_EQ(g_appDialogs.messages[0], b.message);
    EXPECT_EQ(FisText(block->system), keep);
    EXPECT_EQ(block->InputCount(), 1);
    EXPECT_EQ(dialog->editors.size(), 2u);
  }
  DeleteFileAt(badPath.c_str());
  g_appDialogs.messages.clear();
  g_appDialogs.openAnswers = {ScratchPath(u"dialog_missing.fis")};
  Click(dialog->fisButtons[0]->hwnd);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Не удалось открыть файл!");
  EXPECT_EQ(g_ruleChanges, changes);

  // Into another block's dialog: the same system, ports, editors and rule text.
  blk::Fuzzy* other = static_cast<blk::Fuzzy*>(CreateBlock(&scheme, "Fuzzy"));
  other->OnInsert();
  fuzzy::AddVariable(*other, false);
  FuzzyDialog* second = new FuzzyDialog(other, &CountRuleChange, nullptr);
  g_appDialogs.openAnswers = {path};
  SendMessageW(second->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
               reinterpret_cast<LPARAM>(second->fisButtons[0]->hwnd));
  EXPECT_EQ(FisText(other->system), saved);
  EXPECT_EQ(other->InputCount(), 1);
  EXPECT_EQ(second->editors.size(), 2u);
  EXPECT_EQ(second->methodGroups[1]->GetItemIndex(), 1);
  char16_t* text = second->ruleText->GetText();
  EXPECT_EQ(fuzzy::SplitRuleLines(text ? text : u"").size(), 3u);  // two rules and the empty end
  std::free(text);
  DestroyWindow(second->hwnd);
  DeleteFileAt(path.c_str());
}

// A system made only through the dialog (a second input with functions of two more kinds, a new
// output function, rules typed in all three styles, AND and implication by product), saved with
// "Сохранить в FIS-файл": the file is the committed fixture the fuzzylite comparison checks.
TEST_F(FuzzyRulesTest, SystemMadeInTheDialogSavesTheFuzzyliteFixture) {
  // Typed, then left (a name is taken when its field is left).
  auto type = [&](CQelControl* field, const wchar_t* text) {
    field->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    field->Send(EM_SETMODIFY, TRUE);
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(field->hwnd));
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, EN_KILLFOCUS), reinterpret_cast<LPARAM>(field->hwnd));
  };
  auto selectFunction = [&](bool isOutput, int variable, int function) {
    HTREEITEM item = TreeView_GetChild(dialog->tree->hwnd, dialog->VariableItem(isOutput, variable));
    for (int i = 0; item && i < function; ++i) item = TreeView_GetNextSibling(dialog->tree->hwnd, item);
    TreeView_SelectItem(dialog->tree->hwnd, item);
  };
  auto changeKind = [&](const char* typeName) {
    for (int k = 0; k < fuzzy::kMembershipFunctionKindCount; ++k)
      if (std::string(fuzzy::g_membershipFunctionKinds[k].typeName) == typeName) dialog->kindBox->Send(CB_SETCURSEL, k);
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(dialog->kindBox->hwnd));
  };

  SendMessageW(dialog->hwnd, WM_COMMAND, CMD_FUZZY_ADD_INPUT, 0);
  type(dialog->variableNameEdit, L"load");
  type(dialog->fromEdit, L"0");
  type(dialog->toEdit, L"8");
  SendMessageW(dialog->hwnd, WM_COMMAND, CMD_NEW_MF, 0);  // a trapezoid in the middle: "mf1"
  SendMessageW(dialog->hwnd, WM_COMMAND, CMD_NEW_MF, 0);  // "mf2", made a Gaussian
  changeKind("gaussmf");
  type(dialog->parameterEdits[0], L"1.5");
  type(dialog->parameterEdits[1], L"6");
  selectFunction(false, 0, 1);  // in's "plus", made a generalised bell
  changeKind("gbellmf");
  type(dialog->functionNameEdit, L"plus");
  // A third output function through the output's editor, named in its panel.
  ASSERT_EQ(dialog->editors.size(), 3u);
  SendMessageW(dialog->editors[2]->hwnd, WM_COMMAND, CMD_NEW_MF, 0);
  ASSERT_EQ(block->system.outputs[0]->MFCount(), 3);
  selectFunction(true, 0, 2);
  type(dialog->functionNameEdit, L"hold");
  ChooseRadio(1, 1);  // AND prod
  ChooseRadio(3, 1);  // implication prod
  TypeRules(L"in==minus & load==mf1 => out=back (1)\r\n"
            L"if in is plus or load is mf2 then out is forward (0.8)\r\n"
            L"ЕСЛИ in ЕСТЬ НЕ minus И load ЕСТЬ mf1 ТО out ЕСТЬ hold (1)\r\n");
  Compile();
  ASSERT_EQ(block->system.RuleCount(), 3);
  const std::u16string path = ScratchPath(u"dialog_made.fis");
  g_appDialogs.saveAnswers = {path};
  Click(dialog->fisButtons[1]->hwnd);
  const std::string saved = ReadFileBytes(path);
  DeleteFileAt(path.c_str());
  EXPECT_EQ(saved, ReadFileBytes(FixturePath("fuzzy/dialog_made.fis"))) << saved;
}

}  // namespace
