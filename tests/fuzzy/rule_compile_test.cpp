// The rules panel's text: compiling it line by line (the failing line, blank lines counted, both
// line breaks, the rule limit), the list written back, the debugger's pause rule, and swapping a
// system in whole.
#include "fuzzy/rule_compile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fuzzy/fuzzy_block.h"
#include "fuzzy/limits.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"
#include "support/recording_notifier.h"

using namespace fuzzy;

namespace {

const char kTwoByTwo[] =
    "[System]\nNumInputs=2\nNumOutputs=1\n"
    "[Input1]\nName='in'\nRange=[-10 10]\nNumMFs=2\nMF1='minus':'zmf',[-1 1]\nMF2='plus':'smf',[-1 1]\n"
    "[Input2]\nName='in2'\nRange=[-10 10]\nNumMFs=2\nMF1='low':'trimf',[-10 -5 0]\nMF2='high':'trimf',[0 5 10]\n"
    "[Output1]\nName='out'\nRange=[-11 11]\nNumMFs=2\nMF1='back':'trimf',[-11 -10 -9]\n"
    "MF2='forward':'trimf',[9 10 11]\n";

// kTwoByTwo with three rules.
std::string WithThreeRules(const char* rules) {
  std::string text = kTwoByTwo;
  text.insert(text.find("[Input1]"), "NumRules=3\n");
  return text + "[Rules]\n" + rules;
}

class RuleCompileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadFis(system, kTwoByTwo)); }
  FuzzySystem system;
};

TEST_F(RuleCompileTest, FailingLineAndTheRulesAfterwards) {
  struct Case {
    const char* text;
    bool ok;
    int rules;
    int failingLine;
    size_t failingStart;
  };
  const Case cases[] = {
      {"", true, 0, -1, 0},
      {" \r\n\t\n", true, 0, -1, 0},
      {"if in is minus then out is back", true, 1, -1, 0},
      // The third line names no function: the rule of the last success stays, the caret goes to line 2.
      {"if in is minus then out is back\r\nif in is plus then out is forward\r\nif in is nothing then out is back\r\n",
       false, 1, 2, 68},
      {"if in is minus then out is back\nif in is plus then out is forward\nif in is nothing then out is back\n", false,
       1, 2, 66},
      // Blank lines are skipped but counted.
      {"\r\n  if in is minus then out is back  \r\n\r\n\r\nif in2 is higher then out is back\r\n", false, 1, 4, 43},
      {"in==minus => out=back (1)\nЕСЛИ in2 = high ТО out = forward\n\n", true, 2, -1, 0},
      {"if in is minus then out is back\r\n\r\nbroken", false, 2, 2, 35},
  };
  for (const Case& c : cases) {
    RecordingNotifier notifier;
    RuleCompileResult r = CompileRuleText(system, U16(c.text));
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_EQ(system.RuleCount(), c.rules) << c.text;
    EXPECT_EQ(r.failingLine, c.failingLine) << c.text;
    EXPECT_EQ(r.failingStart, c.failingStart) << c.text;
    // A failure is always reported (by the parser here); a success never.
    EXPECT_EQ(notifier.Messages().empty(), c.ok) << c.text;
    for (const FuzzyRule* rule : system.rules) EXPECT_EQ(rule->system, &system);
  }
}

TEST_F(RuleCompileTest, AFailedCompileKeepsTheRulesOfTheLastSuccess) {
  RecordingNotifier notifier;
  ASSERT_TRUE(CompileRuleText(system, u"if in is minus then out is back\nif in is plus then out is forward").ok);
  ASSERT_EQ(system.RuleCount(), 2);
  const std::string before = FisText(system);
  for (const char16_t* text : {u"nonsense\nif in is minus then out is back", u"if in is plus then out is back\nbroken"}) {
    EXPECT_FALSE(CompileRuleText(system, text).ok);
    EXPECT_EQ(FisText(system), before);
    for (const FuzzyRule* rule : system.rules) EXPECT_EQ(rule->system, &system);
  }
  ASSERT_TRUE(CompileRuleText(system, u"if in is plus then out is back").ok);
  EXPECT_EQ(system.RuleCount(), 1);
}

TEST_F(RuleCompileTest, OneRulePastTheLimitIsRefusedOnItsLine) {
  std::u16string text;
  for (int64_t i = 0; i <= kMaxRules; ++i) text += u"in==minus => out=back (1)\r\n";
  RecordingNotifier notifier;
  RuleCompileResult r = CompileRuleText(system, text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(system.RuleCount(), 0);
  EXPECT_EQ(r.failingLine, kMaxRules);
  EXPECT_EQ(r.failingStart, static_cast<size_t>(kMaxRules) * 27);
  ASSERT_EQ(notifier.Messages().size(), 1u);
  EXPECT_EQ(notifier.Messages()[0], u"Ошибка памяти при компиляции правил!");

  text.resize(text.size() - 27);  // exactly at the limit
  EXPECT_TRUE(CompileRuleText(system, text).ok);
  EXPECT_EQ(system.RuleCount(), kMaxRules);
}

TEST_F(RuleCompileTest, FormattedListCompilesToTheSameRulesInEveryStyle) {
  RecordingNotifier notifier;
  ASSERT_TRUE(CompileRuleText(system, u"if in is minus and in2 is not high then out is back (0.5)\n"
                                      u"in==plus | in2==low => out=forward (1)\n")
                  .ok);
  std::string fis = FisText(system);
  int32_t saved = g_ruleTextStyle;
  for (int32_t style : {0, 1, 2}) {
    g_ruleTextStyle = style;
    std::u16string list = FormatRuleList(system);
    EXPECT_EQ(list.substr(list.size() - 2), u"\r\n");
    FuzzySystem again;
    ASSERT_TRUE(LoadFis(again, kTwoByTwo));
    EXPECT_TRUE(CompileRuleText(again, list).ok) << Utf8(list);
    EXPECT_EQ(FisText(again), fis) << style;
  }
  g_ruleTextStyle = saved;
  EXPECT_TRUE(notifier.Messages().empty());
  FuzzySystem none;
  EXPECT_EQ(FormatRuleList(none), u"");
}

TEST(RuleLines, SplitKeepsEveryLineAndItsStart) {
  std::vector<RuleLine> lines = SplitRuleLines(u"a\r\n\r\n b \nc\r");
  ASSERT_EQ(lines.size(), 4u);
  const char16_t* texts[] = {u"a", u"", u"b", u"c"};
  const size_t starts[] = {0, 3, 5, 9};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].text, texts[i]) << i;
    EXPECT_EQ(lines[i].start, starts[i]) << i;
  }
  EXPECT_EQ(SplitRuleLines(u"").size(), 1u);
  EXPECT_EQ(SplitRuleLines(u"x\n").size(), 2u);
}

TEST(RulePause, ByRunModeAndIndex) {
  struct Case {
    int32_t mode, index;
    bool pauses;
  };
  const Case cases[] = {{kFuzzyRun, 0, false},   {kFuzzyRun, -1, false},  {kFuzzyStep, 0, true},
                        {kFuzzyStep, 5, true},   {kFuzzyStep, -1, true},  {kFuzzyCycle, 0, false},
                        {kFuzzyCycle, 2, false}, {kFuzzyCycle, -1, true}, {3, -1, false}};
  for (const Case& c : cases) EXPECT_EQ(PausesAtRule(c.mode, c.index), c.pauses) << c.mode << " " << c.index;
}

// ---- Swap ----------------------------------------------------------------------------------------

TEST(FuzzySystemSwap, ExchangesEverythingAndRepointsTheRules) {
  FuzzySystem a, b;
  MakeDefaultSystem(a);
  ASSERT_TRUE(LoadFis(b, WithThreeRules("1 1, 1 (1) : 1\n2 2, 2 (1) : 2\n-1 0, 1 (0.5) : 1\n")));
  b.type = TYPE_MAMDANI;
  b.andMethod = AND_PROD;
  b.orMethod = OR_PROBOR;
  b.implicationMethod = IMP_PROD;
  b.aggregationMethod = AGG_SUM;
  b.defuzzMethod = DEFUZZ_MOM;
  std::string textA = FisText(a), textB = FisText(b);
  a.Swap(b);
  EXPECT_EQ(FisText(a), textB);
  EXPECT_EQ(FisText(b), textA);
  ASSERT_EQ(a.RuleCount(), 3);
  for (const FuzzyRule* rule : a.rules) EXPECT_EQ(rule->system, &a);
  for (const FuzzyRule* rule : b.rules) EXPECT_EQ(rule->system, &b);
  EXPECT_EQ(a.defuzzMethod, DEFUZZ_MOM);
  EXPECT_EQ(b.defuzzMethod, DEFUZZ_CENTROID);
}

TEST(FuzzySystemSwap, SwappedInSystemTicksLikeAFreshlyReadOne) {
  const std::string text = WithThreeRules("1 1, 1 (1) : 1\n2 2, 2 (1) : 1\n1 2, 2 (0.5) : 2\n");
  BlockHarness h;
  auto* swapped = h.Add<blk::Fuzzy>();
  swapped->SetDefaultContent();
  auto* fresh = h.Add<blk::Fuzzy>();
  {
    FuzzySystem loaded;
    ASSERT_TRUE(LoadFis(loaded, text));
    swapped->system.Swap(loaded);
  }  // the old system dies with `loaded`: nothing of the block may point into it
  swapped->UpdatePorts();
  ASSERT_TRUE(LoadFis(fresh->system, text));
  fresh->UpdatePorts();
  ASSERT_EQ(swapped->InputCount(), 2);
  ASSERT_TRUE(h.Prepare(0.01));
  for (double x : {-7.0, -0.5, 0.0, 0.25, 6.0}) {
    for (blk::Fuzzy* block : {swapped, fresh}) {
      h.Feed(block, 0, x);
      h.Feed(block, 1, -x / 2);
    }
    h.Tick(0.01);
    EXPECT_EQ(h.Out(swapped), h.Out(fresh)) << x;
  }
}

// ---- What the words of the text name -------------------------------------------------------------

// Inputs err and rate, outputs u and y; every variable has "mf1", and err has a function named "1"
// (a ".fis" file may carry one) for the weights.
const char kNamedAlike[] =
    "[System]\nNumInputs=2\nNumOutputs=2\n"
    "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=3\nMF1='mf1':'zmf',[-1 0]\nMF2='mf2':'smf',[0 1]\n"
    "MF3='1':'trimf',[-1 0 1]\n"
    "[Input2]\nName='rate'\nRange=[-1 1]\nNumMFs=3\nMF1='mf1':'zmf',[-1 0]\nMF2='mf2':'smf',[0 1]\n"
    "MF3='low':'trimf',[-1 -1 0]\n"
    "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=2\nMF1='mf1':'trimf',[-1 -1 0]\nMF2='mf2':'trimf',[0 1 1]\n"
    "[Output2]\nName='y'\nRange=[-1 1]\nNumMFs=2\nMF1='mf1':'trimf',[-1 -1 0]\nMF2='hi':'trimf',[0 1 1]\n";

// The rules of a compiled text, as their ".fis" lines: what they mean whatever the names are.
std::string CompiledRules(FuzzySystem& system, const std::u16string& text) {
  RecordingNotifier silent;
  if (!CompileRuleText(system, text).ok) return "<refused>";
  const std::string fis = FisText(system);
  return fis.substr(fis.find("[Rules]"));
}

// One rename in the text as the user left it: only the words that name the renamed variable or
// function change, in every style and clause form; weights and other variables' functions of the
// same name stay; a clause written by its function's name alone that would read another function
// (or a variable) afterwards is written in full. A text that compiles means the same rules after.
TEST(RuleTextNames, ARenameChangesOnlyWhatItNames) {
  struct Case {
    const char* name;
    const char16_t* text;
    bool isOutput;
    int variable;
    int function;  // -1: the variable itself
    const char16_t* to;
    const char16_t* renamed;
  };
  const Case cases[] = {
      {"English, err's mf1", u"if err is mf1 and rate is not mf1 then u is mf1, y is  not mf1 (1)\r\n", false, 0, 0,
       u"low", u"if err is low and rate is not mf1 then u is mf1, y is  not mf1 (1)\r\n"},
      {"short, u's mf1", u"err==mf1 | rate~=mf1 => u=~mf1, y=mf1 (0.5)\r\n", true, 0, 0, u"high",
       u"err==mf1 | rate~=mf1 => u=~high, y=mf1 (0.5)\r\n"},
      {"Russian, rate's mf2", u"ЕСЛИ err ЕСТЬ НЕ mf2 И rate ЕСТЬ mf2 ТО u ЕСТЬ  НЕ mf2 (1)\r\n", false, 1, 1,
       u"ноль", u"ЕСЛИ err ЕСТЬ НЕ mf2 И rate ЕСТЬ ноль ТО u ЕСТЬ  НЕ mf2 (1)\r\n"},
      {"any case, '=' and no blanks", u"IF ERR = MF1 THEN U = MF1\r\nerr==mf1=>u=mf1(1)", false, 0, 0, u"low",
       u"IF ERR = low THEN U = MF1\r\nerr==low=>u=mf1(1)"},
      {"the function named 1 is no weight", u"err==1 => u=mf1 (1)\r\nif err is 1 then u is mf1 weight 1\r\n", false, 0,
       2, u"one", u"err==one => u=mf1 (1)\r\nif err is one then u is mf1 weight 1\r\n"},
      {"weights after ':' and '(=' stay", u"if err is 1 then u is mf2 : 1\r\nerr==1 => u=mf2 (= 1)", false, 0, 2,
       u"one",
       u"if err is one then u is mf2 : 1\r\nerr==one => u=mf2 (= 1)"},
      {"an input", u"if err is mf1 and rate is err then u is mf1\r\n", false, 0, -1, u"e",
       u"if e is mf1 and rate is err then u is mf1\r\n"},
      {"an output", u"err==mf1 => u=mf1, y=hi (1)\r\n", true, 1, -1, u"out2", u"err==mf1 => u=mf1, out2=hi (1)\r\n"},
      {"named alone", u"if low then hi\r\nif not low then y is mf1\r\n", false, 1, 2, u"small",
       u"if small then hi\r\nif not small then y is mf1\r\n"},
      {"named alone, another variable's function keeps its name", u"if mf2 then hi\r\n", false, 1, 1, u"big",
       u"if mf2 then hi\r\n"},
      // "low" named alone is rate's; err's mf1 named "low" would take it.
      {"named alone, taken by an earlier variable's new name", u"if low then hi\r\nif not low then u is mf1\r\n",
       false, 0, 0, u"low", u"if rate is low then hi\r\nif rate is not low then u is mf1\r\n"},
      {"named alone, taken by a variable's new name", u"if low and err is mf2 then hi (1)\r\n", false, 0, -1, u"low",
       u"if rate is low and low is mf2 then hi (1)\r\n"},
      {"a conclusion named alone", u"if err is mf2 then hi\r\n", true, 0, 1, u"hi", u"if err is mf2 then y is hi\r\n"},
      {"a typed rule that does not compile yet", u"if err is mf1 and rate is then u is mf1\r\nif err is\r\n", false,
       0, 0, u"low", u"if err is low and rate is then u is mf1\r\nif err is\r\n"},
      {"after '<' the line has no words", u"err==mf1 <mf1\r\n", false, 0, 0, u"low", u"err==low <mf1\r\n"},
      {"blanks, tabs and a CR around the lines", u"  err==mf1\t\r\n\r\n\terr==mf1 => u=mf1\r", false, 0, 0, u"low",
       u"  err==low\t\r\n\r\n\terr==low => u=mf1\r"},
  };
  const int32_t savedStyle = g_ruleTextStyle;
  g_ruleTextStyle = 1;
  for (const Case& c : cases) {
    FuzzySystem system;
    ASSERT_TRUE(LoadFis(system, kNamedAlike)) << c.name;
    const std::string rules = CompiledRules(system, c.text);
    const std::vector<RuleTextClause> before = ReadRuleTextClauses(system, c.text);
    FuzzyVariable* v = (c.isOutput ? system.outputs : system.inputs)[static_cast<size_t>(c.variable)];
    MembershipFunction* f = c.function < 0 ? nullptr : v->functions[static_cast<size_t>(c.function)];
    ASSERT_TRUE(f ? f->SetName(c.to) : v->SetName(c.to)) << c.name;
    const std::u16string renamed = RuleTextAfterNameChange(system, c.text, before, f ? nullptr : v, f);
    EXPECT_EQ(Utf8(renamed), Utf8(c.renamed)) << c.name;
    if (rules != "<refused>") {
      EXPECT_EQ(CompiledRules(system, renamed), rules) << c.name << ": the same rules";
    }
  }
  g_ruleTextStyle = savedStyle;
}

// Two of err's names swapped through a third, rename by rename, then every function named as a
// user names them (by their shapes, u's in another order than err's): the rules stay the rules.
TEST(RuleTextNames, RenamesOneAfterAnotherKeepTheRules) {
  FuzzySystem system;
  ASSERT_TRUE(LoadFis(system, kNamedAlike));
  std::u16string text =
      u"if err is mf1 and rate is mf2 then u is mf1 (0.5)\r\nerr==mf2 | rate~=mf1 => u=mf2, y=~mf1\r\n";
  const std::string rules = CompiledRules(system, text);
  struct Step {
    bool isOutput;
    int variable, function;
    const char16_t* to;
  };
  const Step steps[] = {{false, 0, 0, u"tmp"},  {false, 0, 1, u"mf1"}, {false, 0, 0, u"mf2"},  // err's swap
                        {false, 0, 0, u"pos"},  {false, 0, 1, u"neg"}, {false, 1, 0, u"neg"},
                        {false, 1, 1, u"pos"},  {true, 0, 0, u"pos"},  {true, 0, 1, u"neg"},
                        {true, 1, 0, u"neg"}};
  for (const Step& step : steps) {
    const std::vector<RuleTextClause> before = ReadRuleTextClauses(system, text);
    MembershipFunction* f = (step.isOutput ? system.outputs : system.inputs)[static_cast<size_t>(step.variable)]
                                ->functions[static_cast<size_t>(step.function)];
    ASSERT_TRUE(f->SetName(step.to));
    text = RuleTextAfterNameChange(system, text, before, nullptr, f);
    EXPECT_EQ(CompiledRules(system, text), rules) << Utf8(step.to) << ":\n" << Utf8(text);
  }
  EXPECT_EQ(Utf8(text), "if err is pos and rate is pos then u is pos (0.5)\r\n"
                        "err==neg | rate~=neg => u=neg, y=~neg\r\n");
}

// A function added, or a variable moved, changes which function a name alone reads first: such a
// clause is written in full, the others stay as typed.
TEST(RuleTextNames, AnAddedFunctionOrAMovedVariableKeepsWhatANameAloneNamed) {
  const int32_t savedStyle = g_ruleTextStyle;
  g_ruleTextStyle = 0;
  FuzzySystem system;
  ASSERT_TRUE(LoadFis(system, kNamedAlike));
  const std::u16string text = u"low & err==mf2 => hi (1)\r\n";
  const std::string rules = CompiledRules(system, text);
  auto* added = CreateMembershipFunction("trimf");
  ASSERT_TRUE(added->SetName(u"LOW"));
  ASSERT_GE(system.inputs[0]->AddMF(added), 0);
  std::u16string after = RuleTextAfterNameChange(system, text, ReadRuleTextClauses(system, text, {added, u""}),
                                                 nullptr, nullptr);
  EXPECT_EQ(Utf8(after), "rate==low & err==mf2 => hi (1)\r\n");
  EXPECT_EQ(CompiledRules(system, after), rules);

  ASSERT_TRUE(added->SetName(u"other"));
  const std::vector<RuleTextClause> before = ReadRuleTextClauses(system, u"mf1 => mf1");  // err's, u's
  std::swap(system.inputs[0], system.inputs[1]);
  after = RuleTextAfterNameChange(system, u"mf1 => mf1", before, nullptr, nullptr);
  EXPECT_EQ(Utf8(after), "err==mf1 => mf1");
  g_ruleTextStyle = savedStyle;
}

// What a deletion takes from the rules the text names: a rule with a condition on it goes, and so
// does one whose conclusions are all on it; one with other conclusions only loses that one.
TEST(RuleTextNames, ADeletionTellsTheRulesItDeletesAndChanges) {
  FuzzySystem system;
  ASSERT_TRUE(LoadFis(system, kNamedAlike));
  const std::u16string text =
      u"if err is mf1 then u is mf1\r\nif rate is mf1 then u is mf1, y is hi\r\nif rate is low then y is mf1\r\n"
      u"if err is 1 then u is mf2 (1)\r\n";
  const std::vector<RuleTextClause> clauses = ReadRuleTextClauses(system, text);
  const FuzzyVariable* u = system.outputs[0];
  const MembershipFunction* uMf1 = u->functions[0];
  const MembershipFunction* errMf1 = system.inputs[0]->functions[0];
  struct Case {
    const char* name;
    std::function<bool(const RuleTextClause&)> goes;
    int32_t deleted, changed;
  };
  const Case cases[] = {
      {"u's mf1", [&](const RuleTextClause& c) { return c.function == uMf1; }, 1, 1},
      {"err's mf1", [&](const RuleTextClause& c) { return c.function == errMf1; }, 1, 0},
      {"the output u", [&](const RuleTextClause& c) { return c.variable == u; }, 2, 1},
      {"the input rate", [&](const RuleTextClause& c) { return c.variable == system.inputs[1]; }, 2, 0},
      {"y's hi", [&](const RuleTextClause& c) { return c.function == system.outputs[1]->functions[1]; }, 0, 1},
      {"err's mf2, which no rule names",
       [&](const RuleTextClause& c) { return c.function == system.inputs[0]->functions[1]; }, 0, 0},
  };
  for (const Case& c : cases) {
    const RuleTextLoss loss = RuleTextLossOnDeleting(clauses, c.goes);
    EXPECT_EQ(loss.deletedRules, c.deleted) << c.name;
    EXPECT_EQ(loss.changedRules, c.changed) << c.name;
  }
}

}  // namespace
