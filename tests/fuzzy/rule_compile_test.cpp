// The rules panel's text: compiling it line by line (the failing line, blank lines counted, both
// line breaks, the rule limit), the list written back, the debugger's pause rule, and swapping a
// system in whole.
#include "fuzzy/rule_compile.h"

#include <gtest/gtest.h>

#include <string>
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

// Renames reach the text as typed: whole words as the tokenizer reads them, in any case, on every
// line; parts of longer words, other words and everything between stay as they were.
TEST(RuleTextWords, RenameTouchesWholeWordsOnly) {
  struct Case {
    const char* name;
    std::u16string text;
    const char16_t* from;
    const char16_t* to;
    std::u16string renamed;
  };
  const Case cases[] = {
      {"short form", u"rate==low => u=high (0.3)\r\n", u"rate", u"r2", u"r2==low => u=high (0.3)\r\n"},
      {"long forms, any case, every line",
       u"if RATE is low then u is high (1)\r\nЕСЛИ Rate ЕСТЬ НЕ low ТО u ЕСТЬ high\r\n\tif rate is low",
       u"rate", u"скорость",
       u"if скорость is low then u is high (1)\r\nЕСЛИ скорость ЕСТЬ НЕ low ТО u ЕСТЬ high\r\n\tif скорость is low"},
      {"parts of words stay", u"rates==low & rate2==x | xrate==y\r\n", u"rate", u"r", u"rates==low & rate2==x | xrate==y\r\n"},
      {"between operators and brackets", u"in~=минус=>out=~назад(0.5)\n(минус)", u"минус", u"м",
       u"in~=м=>out=~назад(0.5)\n(м)"},
      {"a CR before the break ends the word", u"a==low\r\nb==low\r\n", u"low", u"lo", u"a==lo\r\nb==lo\r\n"},
      {"nothing to rename", u"in==minus\r\n", u"plus", u"p", u"in==minus\r\n"},
      {"after a '<' the line has no words", u"in==minus <plus\r\nplus", u"plus", u"p", u"in==minus <plus\r\np"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenameRuleTextWord(c.text, c.from, c.to), c.renamed) << c.name;
    EXPECT_EQ(RuleTextUsesWord(c.text, c.from), c.text != c.renamed) << c.name;
  }
  EXPECT_FALSE(RuleTextUsesWord(u"in==minus", u""));
  EXPECT_FALSE(RuleTextUsesWord(u"in==minus", nullptr));
}

}  // namespace
