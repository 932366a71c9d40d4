// Rule text: the forms that give the same rule, every message with its text, the silent
// failures, the tokenizer's edges, the three formatting styles and random rules read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fuzzy/system.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"
#include "support/recording_notifier.h"

using namespace fuzzy;

namespace {

// The default block's variables plus inputs in2 and in3 with "plus" and "zero", and a second
// output out2 with "p" and "q".
class RuleTextTest : public testing::Test {
 protected:
  // Rule entries count a variable's functions from 1, in the order they are declared here, so the
  // same word can mean different numbers: "plus" is 2 for in but 1 for in2 and in3. Reordering the
  // functions or the variables changes the expected vectors throughout these tests.
  void SetUp() override {
    ASSERT_TRUE(LoadFis(system, "[System]\nNumInputs=3\nNumOutputs=2\nNumRules=0\n"
                                "[Input1]\nName='in'\nNumMFs=2\nMF1='minus':'zmf',[-1 1]\nMF2='plus':'smf',[-1 1]\n"
                                "[Input2]\nName='in2'\nNumMFs=2\nMF1='plus':'smf',[-1 1]\nMF2='zero':'trimf',[-1 0 1]\n"
                                "[Input3]\nName='in3'\nNumMFs=2\nMF1='plus':'smf',[-1 1]\nMF2='zero':'trimf',[-1 0 1]\n"
                                "[Output1]\nName='out'\nNumMFs=2\nMF1='back':'trimf',[-11 -10 -9]\n"
                                "MF2='forward':'trimf',[9 10 11]\n"
                                "[Output2]\nName='out2'\nNumMFs=2\nMF1='p':'trimf',[0 1 2]\nMF2='q':'trimf',[1 2 3]\n"));
  }
  // What is left of a parse once the rule and the notifier of Parse are gone. The vectors hold one
  // entry per input and per output: 0 for a variable the rule leaves out, a negative number for a
  // negated function.
  struct Parsed {
    bool ok;
    std::vector<int32_t> antecedent, consequent;
    double weight;
    int32_t connection;
    std::vector<std::u16string> messages;
  };
  // Parses into a fresh rule and hands back its fields even when the parse fails, so a test can
  // look at a half-filled rule too.
  Parsed Parse(const char16_t* text) {
    // The rule is never handed this notifier, so it has to exist before ParseText runs for the
    // messages to be collected.
    RecordingNotifier notifier;
    FuzzyRule rule(&system);
    bool ok = rule.ParseText(text);
    // Caption and icon are checked here for every parse, which leaves the tests to compare only
    // the message text.
    for (const auto& call : notifier.calls) {
      EXPECT_EQ(call.caption, u"Ошибка");
      EXPECT_EQ(call.icon, NoticeIcon::Error);
    }
    return {ok, rule.antecedent, rule.consequent, rule.weight, rule.connection, notifier.Messages()};
  }
  FuzzySystem system;
};

// Keywords and names match in any letter case, a function can stand without its variable, and a
// missing weight counts as 1. In the last form the first ':' takes the place of "=>" and the
// second one introduces the weight.
TEST_F(RuleTextTest, FormsThatGiveTheSameRule) {
  for (const char16_t* text : {u"in==minus => out=back (1)", u"ЕСЛИ in ЕСТЬ minus ТО out ЕСТЬ back ВЕС 1",
                               u"if IN is MINUS then OUT is BACK", u"minus => back", u"если In есть Minus то Out есть Back",
                               u"IF in = minus THEN out = back WEIGHT = 1", u"in==minus : out=back : 1"}) {
    Parsed p = Parse(text);
    EXPECT_TRUE(p.ok) << Utf8(text);
    EXPECT_EQ(p.antecedent, (std::vector<int32_t>{1, 0, 0})) << Utf8(text);
    EXPECT_EQ(p.consequent, (std::vector<int32_t>{1, 0})) << Utf8(text);
    EXPECT_EQ(p.weight, 1.0) << Utf8(text);
    EXPECT_EQ(p.connection, CONNECT_AND) << Utf8(text);
    EXPECT_TRUE(p.messages.empty()) << Utf8(text);
  }
}

// Besides the entries, these cases fix the defaults: conditions with no connective between them
// are joined by AND, conclusions may be missing altogether, and words after the closing bracket of
// the weight are ignored.
TEST_F(RuleTextTest, AcceptedRules) {
  struct Case {
    const char16_t* text;
    std::vector<int32_t> antecedent, consequent;
    double weight;
    int32_t connection;
  };
  // Entries go by the variable's position, not by the order of the text. In the third rule "out2
  // is q" comes first but fills consequent[1] with 2, and "out is not forward" fills consequent[0]
  // with -2, giving {-2, 2}. Names alone work the same way: in "p & forward", p is out2's first
  // function and forward is out's second, giving {2, 1}. A name that several inputs share goes to
  // the earliest of them.
  const Case cases[] = {
      {u"in~=minus => out=~back (0.5)", {-1, 0, 0}, {-1, 0}, 0.5, CONNECT_AND},
      {u"in==minus", {1, 0, 0}, {0, 0}, 1, CONNECT_AND},
      {u"in is not plus or in2 is zero then out2 is q, out is not forward (0.25)", {-2, 2, 0}, {-2, 2}, 0.25,
       CONNECT_OR},
      {u"in==minus in2==plus => p & forward", {1, 1, 0}, {2, 1}, 1, CONNECT_AND},
      {u"not minus | zero => not q", {-1, 2, 0}, {0, -2}, 1, CONNECT_OR},  // "zero" is in2's first
      {u"in==minus => out=back (+2.5e-1) trailing", {1, 0, 0}, {1, 0}, 0.25, CONNECT_AND},
      {u"in==minus =>", {1, 0, 0}, {0, 0}, 1, CONNECT_AND},
      // The weight reads as a typed number: the decimal comma, blanks around it.
      {u"in==minus => out=back (0,5)", {1, 0, 0}, {1, 0}, 0.5, CONNECT_AND},
      {u"in==minus => out=back ВЕС 0,25", {1, 0, 0}, {1, 0}, 0.25, CONNECT_AND},
      {u"in==minus => out=back WEIGHT = 0,75  ", {1, 0, 0}, {1, 0}, 0.75, CONNECT_AND},
      {u"in==minus => out=back (  2  )", {1, 0, 0}, {1, 0}, 2, CONNECT_AND},
      {u"in==minus => out=back (-0)", {1, 0, 0}, {1, 0}, 0, CONNECT_AND},  // 0, not a signed zero
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Parsed p = Parse(cases[i].text);
    EXPECT_TRUE(p.ok) << i;
    EXPECT_EQ(p.antecedent, cases[i].antecedent) << i;
    EXPECT_EQ(p.consequent, cases[i].consequent) << i;
    EXPECT_EQ(p.weight, cases[i].weight) << i;
    // 0.0 and -0.0 compare equal, so the check above would let a negative zero through; the sign
    // needs its own comparison.
    EXPECT_EQ(std::signbit(p.weight), std::signbit(cases[i].weight)) << i;
    EXPECT_EQ(p.connection, cases[i].connection) << i;
    EXPECT_TRUE(p.messages.empty()) << i;
  }
}

// Messages are compared letter for letter, including the quoted word, so any change to their
// wording has to be made here as well. Conditions and conclusions differ in what they accept: "=="
// is fine in a condition but refused in a conclusion.
TEST_F(RuleTextTest, ErrorsAndTheirMessages) {
  struct Case {
    const char16_t* text;
    const char16_t* message;  // null: false without a message
  };
  // Blanks at the end can decide the result: "in==minus" alone is an accepted rule, while the same
  // text with blanks after it is refused. For a bad weight the message quotes everything that was
  // read as the weight, "2 3" and not just "3". Both 1e999, too large for a double, and 1e-400,
  // too small for one, are refused rather than turned into infinity or 0.
  const Case cases[] = {
      {u"", nullptr},
      {u"   ", nullptr},
      {u"in==minus => (", nullptr},
      {u"in==minus => out", nullptr},
      {u"in==minus   ", u"Ожидается конец строки!"},
      {u"in==minus => out=back (", u"Ожидается конец строки!"},
      {u"in==minus => out=back, out2", u"Ожидается конец строки!"},
      {u"in==", u"Ожидается конец строки!"},
      {u"in==minus if in2==plus", u"Ключевое слово \"if\" может быть только в начале строки!"},
      {u"AND in==minus", u"Найден оператор \"AND\", но ни одного условия перед ним не найдено!"},
      {u"=> out=back", u"Найден оператор \"=>\", но ни одного условия перед ним не найдено!"},
      {u"in==minus && in2==plus || in3==zero",
       u"Не допускается в одном правиле одновременное использование операций \"И\" и \"ИЛИ\"!"},
      {u"in!=minus", u"Ожидалось \"IS\", \"ЕСТЬ\", \"=\" или \"==\", а найдено \"!=\"!"},
      {u"in==back", u"Ожидалось название функции принадлежности по входу \"in\", а найдено \"back\"!"},
      {u"in2==minus", u"Ожидалось название функции принадлежности по входу \"in2\", а найдено \"minus\"!"},
      {u"nothing", u"Ожидалось название входа или название функции принадлежности, а найдено \"nothing\"!"},
      {u"in==minus in==plus", u"Вход \"in\" более одного раза упоминается в данном правиле!"},
      {u"in==minus => out==back", u"Ожидалось \"IS\", \"ЕСТЬ\" или \"=\", а найдено \"==\"!"},
      {u"in==minus => out=p", u"Ожидалось название функции принадлежности по выходу \"out\", а найдено \"p\"!"},
      {u"in==minus => minus", u"Ожидалось название выхода или выходной функции принадлежности, а найдено \"minus\"!"},
      {u"in==minus => out=back, back", u"Выход \"out\" упоминается более одного раза в данном правиле!"},
      {u"in==minus => out=back (1e999)", u"Ожидася вес правила, а найдено \"1e999\"!"},
      // A weight is one number, or the rule is refused: taken as 0 it would be off without a word.
      {u"in==minus => out=back (abc)", u"Ожидася вес правила, а найдено \"abc\"!"},
      {u"in==minus => out=back (0.5abc)", u"Ожидася вес правила, а найдено \"0.5abc\"!"},
      {u"in==minus => out=back (inf)", u"Ожидася вес правила, а найдено \"inf\"!"},
      {u"in==minus => out=back ВЕС -", u"Ожидася вес правила, а найдено \"-\"!"},
      {u"in==minus => out=back (0,5x)", u"Ожидася вес правила, а найдено \"0,5x\"!"},
      // One number: a second one is no part of a weight of the first.
      {u"in==minus => out=back (2 3)", u"Ожидася вес правила, а найдено \"2 3\"!"},
      {u"in==minus => out=back (0.5 0.2)", u"Ожидася вес правила, а найдено \"0.5 0.2\"!"},
      {u"in==minus => out=back (0,5 0,2)", u"Ожидася вес правила, а найдено \"0,5 0,2\"!"},
      {u"in==minus => out=back ВЕС 0.25 x", u"Ожидася вес правила, а найдено \"0.25 x\"!"},
      // A weight that is no finite number would make the rule's output no number.
      {u"in==minus => out=back (nan)", u"Ожидася вес правила, а найдено \"nan\"!"},
      {u"in==minus => out=back (-1e999)", u"Ожидася вес правила, а найдено \"-1e999\"!"},
      {u"in==minus => out=back (1e-400)", u"Ожидася вес правила, а найдено \"1e-400\"!"},
      {u"in==minus => out=back ()", u"Ожидася вес правила, а найдено \"\"!"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Parsed p = Parse(cases[i].text);
    EXPECT_FALSE(p.ok) << i << " " << Utf8(cases[i].text);
    if (cases[i].message) {
      // ASSERT stops the test here when nothing was reported; the next line would otherwise read
      // past the end of an empty vector.
      ASSERT_EQ(p.messages.size(), 1u) << i;
      EXPECT_EQ(p.messages[0], cases[i].message) << i;
    } else {
      EXPECT_TRUE(p.messages.empty()) << i;
    }
  }
}

// The first two conditions set entries 0 and 1 to 1. The third names in again and is refused
// before its "plus" can replace the 1 with 2. A false return therefore does not mean an untouched
// rule.
TEST_F(RuleTextTest, FailedParseKeepsEntriesSetBeforeTheError) {
  Parsed p = Parse(u"in==minus in2==plus in==plus");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.antecedent, (std::vector<int32_t>{1, 1, 0}));
}

TEST(RuleTokens, OperatorsWordsAndEnds) {
  // NextRuleToken moves this pointer forward, so each call goes on where the last one stopped.
  // Operators split words without blanks, and the longer operator wins: "d~=e" gives "~=", but
  // "e~f" gives "~". Reading ends at '<', so "q" never becomes a token.
  const char16_t* text = u"a==b=>c=d~=e~f!=g!h&&i&j||k|l(m)n,o:p <q";
  std::vector<std::u16string> tokens;
  char16_t token[kRuleTokenLength + 1];
  while (NextRuleToken(text, token)) tokens.push_back(token);
  std::vector<std::u16string> expected = {u"a", u"==", u"b", u"=>", u"c", u"=", u"d", u"~=", u"e", u"~", u"f",
                                          u"!=", u"g", u"!", u"h", u"&&", u"i", u"&", u"j", u"||", u"k", u"|",
                                          u"l", u"(", u"m", u")", u"n", u",", u"o", u":", u"p"};
  EXPECT_EQ(tokens, expected);
  // A word longer than the token buffer is cut, not dropped: 300 letters come out as 255 and then
  // the remaining 45, after which the text is used up.
  std::u16string longWord(300, u'x');
  const char16_t* cursor = longWord.c_str();
  ASSERT_TRUE(NextRuleToken(cursor, token));
  EXPECT_EQ(std::u16string(token).size(), 255u);
  ASSERT_TRUE(NextRuleToken(cursor, token));
  EXPECT_EQ(std::u16string(token).size(), 45u);
  EXPECT_FALSE(NextRuleToken(cursor, token));
}

// Entries of 0 are not written, so in3 does not appear. The two blanks before "not" and "НЕ" in a
// conclusion belong to the expected text.
TEST_F(RuleTextTest, FormatsEachStyle) {
  FuzzyRule rule(&system);
  rule.antecedent = {1, -1, 0};
  rule.consequent = {-1, 2};
  rule.weight = 0.5;
  struct Case {
    int32_t style, connection;
    const char16_t* expected;
  };
  const Case cases[] = {
      {0, CONNECT_AND, u"in==minus & in2~=plus => out=~back, out2=q (0.5)"},
      {1, CONNECT_OR, u"if in is minus or in2 is not plus then out is  not back, out2 is q (0.5)"},
      {2, CONNECT_AND, u"ЕСЛИ in ЕСТЬ minus И in2 ЕСТЬ НЕ plus ТО out ЕСТЬ  НЕ back, out2 ЕСТЬ q (0.5)"},
  };
  // The style is a global shared with the other tests, one of which expects its starting value, so
  // it is put back at the end.
  int32_t saved = g_ruleTextStyle;
  for (const Case& c : cases) {
    g_ruleTextStyle = c.style;
    rule.connection = c.connection;
    char16_t buffer[kRuleTextLength];
    ASSERT_NE(rule.FormatText(buffer), nullptr);
    EXPECT_EQ(std::u16string(buffer), c.expected);
  }
  g_ruleTextStyle = 0;
  rule.antecedent = {7, 0, 0};
  rule.consequent = {1, 0};
  rule.weight = 1;
  char16_t buffer[kRuleTextLength];
  EXPECT_EQ(std::u16string(rule.FormatText(buffer)), u"in==??? => out=back (1)");
  // Only styles 0 to 2 exist. For another one the result is null and the buffer, which still held
  // the previous rule, is emptied.
  g_ruleTextStyle = 3;
  EXPECT_EQ(rule.FormatText(buffer), nullptr);
  EXPECT_EQ(buffer[0], u'\0');
  g_ruleTextStyle = saved;
}

// The rule text is compiled again from what it shows: a weight shows as a number field shows it,
// a text that reads back to the same double ("(0.1234568)" lost the weight 0.12345678).
TEST_F(RuleTextTest, WeightsShowATextThatReadsBack) {
  FuzzyRule rule(&system);
  rule.antecedent = {1, 0, 0};
  rule.consequent = {1, 0};
  struct Case {
    double weight;
    const char16_t* shown;
  };
  // 1.0 / 3 takes sixteen digits to come back as the same double. 5e-324 is the smallest positive
  // double and has to survive the trip as well.
  const Case cases[] = {{0.5, u"(0.5)"},
                        {4e-7, u"(4.000000e-07)"},
                        {0.12345678, u"(0.12345678)"},
                        {1.0 / 3, u"(0.3333333333333333)"},
                        {1.23456789e-7, u"(1.23456789e-07)"},
                        {5e-324, u"(5e-324)"}};
  for (const Case& c : cases) {
    rule.weight = c.weight;
    char16_t buffer[kRuleTextLength];
    const std::u16string text = rule.FormatText(buffer);
    EXPECT_EQ(text.substr(text.rfind(u'(')), c.shown) << c.weight;
    Parsed p = Parse(buffer);
    ASSERT_TRUE(p.ok) << Utf8(buffer);
    // Exact comparison on purpose: a tolerance would hide a weight that lost its last digits in
    // the text.
    EXPECT_EQ(p.weight, c.weight) << Utf8(buffer);
  }
}

// Holds only while every test that runs earlier in the same process puts the style back.
TEST(RuleTextStyle, EnglishAtStart) { EXPECT_EQ(g_ruleTextStyle, 1); }

TEST_F(RuleTextTest, RandomRulesReadBackInEveryStyle) {
  TestRandom r(29);
  int32_t saved = g_ruleTextStyle;
  for (int n = 0; n < 300; ++n) {
    FuzzyRule rule(&system);
    bool any = false;
    for (int32_t& e : rule.antecedent) {
      // Each variable of the fixture has two functions, so 1 and 2 are the valid numbers; the sign
      // negates and 0 leaves the variable out.
      e = r.Below(3) ? (1 + r.Below(2)) * (r.Below(2) ? 1 : -1) : 0;
      any = any || e != 0;
    }
    // The parser refuses a rule without conditions, so one is forced in. Conclusions need no such
    // step, since a rule without them is accepted.
    if (!any) rule.antecedent[0] = 2;
    for (int32_t& e : rule.consequent) e = r.Below(3) ? (1 + r.Below(2)) * (r.Below(2) ? 1 : -1) : 0;
    // Sixteenths are exact in binary and short in decimal, for example 5 / 16 = 0.3125.
    rule.weight = r.Below(64) / 16.0;
    // A rule with one condition may get OR here, yet it reads back as AND, the parser's default;
    // the connection is therefore compared only for two or more conditions.
    rule.connection = r.Below(2) ? CONNECT_OR : CONNECT_AND;
    for (int32_t style = 0; style < 3; ++style) {
      g_ruleTextStyle = style;
      char16_t buffer[kRuleTextLength];
      rule.FormatText(buffer);
      Parsed p = Parse(buffer);
      ASSERT_TRUE(p.ok) << Utf8(buffer);
      EXPECT_EQ(p.antecedent, rule.antecedent) << Utf8(buffer);
      EXPECT_EQ(p.consequent, rule.consequent) << Utf8(buffer);
      EXPECT_EQ(p.weight, rule.weight) << Utf8(buffer);
      // A single condition cannot show its connective.
      int conditions = 0;
      for (int32_t e : rule.antecedent) conditions += e != 0;
      if (conditions > 1) {
        EXPECT_EQ(p.connection, rule.connection) << Utf8(buffer);
      }
    }
  }
  g_ruleTextStyle = saved;
}

// Only two things are asked of these texts: that parsing returns, and that it reports at most one
// message. Whether a text is accepted is not checked. They go beyond the token length, repeat one
// input a thousand times, or start with '<', where the tokenizer stops at once.
TEST_F(RuleTextTest, HostileTextsFailCleanly) {
  std::u16string longRule = u"in==minus => out=back (";
  longRule += std::u16string(4096, u'9');
  longRule += u")";
  std::u16string manyConditions;
  for (int i = 0; i < 1000; ++i) manyConditions += u"in==minus ";
  std::u16string longName(4096, u'я');
  for (const std::u16string& text : {longRule, manyConditions, longName, std::u16string(4096, u'('),
                                     std::u16string(u"in==minus => out=back (nan)"), std::u16string(u"<<<>>>")}) {
    Parsed p = Parse(text.c_str());
    EXPECT_LE(p.messages.size(), 1u);
  }
}

}  // namespace
