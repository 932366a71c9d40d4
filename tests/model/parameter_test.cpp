// Block parameters: construction, silent evaluation with clamping, the range check with its exact
// messages, value to text, use of a variable name and the parameter fields of the block record.
#include "model/parameter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "model/block.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/test_blocks.h"

namespace {

// A block named "Тест" in a root scheme with one double and one int member to hang parameters on.
struct ParamFixture {
  // The expected messages quote the block's display name, so it has to be set before any check
  // runs.
  ParamFixture() {
    block = new PlainBlock(&scheme, 0, 0);
    block->displayName = u"Тест";
  }
  // The parameter is bound to d by address, so tests read the result of an evaluation from d.
  // SetText comes last because construction already forms a text from the value.
  blk::Parameter* AddDouble(double min, double max, const char16_t* text) {
    blk::Parameter* p = blk::Parameter::InitDouble(block, u"Коэффициент", &d, min, max, 0.1);
    p->SetText(text);
    return p;
  }
  // Works like AddDouble on the member i, with whole bounds and no step argument.
  blk::Parameter* AddInt(int min, int max, const char16_t* text) {
    blk::Parameter* p = blk::Parameter::InitInt(block, u"Число", &i, min, max);
    p->SetText(text);
    return p;
  }
  // Declared first so that it is destroyed last: the recorder is in place for the whole life of
  // the scheme and its block.
  RecordingNotifier notifier;
  Scheme scheme;
  PlainBlock* block;
  // No evaluation or check case expects 0.25, so a double that was left unwritten would be
  // noticed.
  double d = 0.25;
  // An int keeps this 7 when its text cannot be evaluated or fails the check, and those rows
  // expect it back.
  int i = 7;
};

TEST(Parameter, ConstructorsFormTheListAndTheTexts) {
  BlockHarness h;
  auto* b = h.Add<ParamBlock>();
  blk::Parameter* p = b->firstParameter;
  const int32_t kinds[] = {blk::PARAM_BOOL, blk::PARAM_INT, blk::PARAM_DOUBLE, blk::PARAM_INT};
  const char16_t* texts[] = {nullptr, nullptr, u"0.5", u"7"};
  // The list is walked by next alongside k. The null assertion comes before the first use of p, so
  // a list that is too short stops the test and is not dereferenced.
  for (int k = 0; k < 4; ++k, p = p->next) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, kinds[k]) << k;
    // Bool and choice parameters carry no text. The branch is needed because a string cannot be
    // built from a null pointer.
    if (texts[k])
      EXPECT_EQ(std::u16string(p->text), texts[k]) << k;
    else
      EXPECT_EQ(p->text, nullptr) << k;
  }
  // After four steps the link must be null, so the list holds exactly these four in this order.
  EXPECT_EQ(p, nullptr);
  blk::Parameter* choice = b->firstParameter->next;
  EXPECT_TRUE(choice->IsChoice());
  // Equal bounds mean no range; a choice is limited by the number of its lines instead.
  EXPECT_EQ(choice->minimum, choice->maximum);
  EXPECT_EQ(choice->ChoiceCount(), 3);
  blk::Parameter* count = choice->next->next;
  EXPECT_EQ(count->minimum, 1.0);
  EXPECT_EQ(count->maximum, 100.0);
  EXPECT_EQ(count->step, 1.0);
}

TEST(Parameter, ChoiceCountIgnoresAFinalNewline) {
  // A newline ends a choice and does not open another: "a\nb\nc\n" counts 3, not 4, and a lone
  // "\n" is one empty choice. Empty and null lists both count 0.
  struct Case {
    const char16_t* choices;
    int32_t count;
  } cases[] = {{u"a\nb\nc", 3}, {u"a\nb\nc\n", 3}, {u"a", 1}, {u"", 0}, {nullptr, 0}, {u"\n", 1}};
  // Counting choices looks up no variables, so the block needs no scheme.
  PlainBlock b(nullptr, 0, 0);
  int value = 0;
  for (const Case& c : cases) {
    blk::Parameter* p = blk::Parameter::InitChoice(&b, u"Режим", &value, c.choices);
    EXPECT_EQ(p->ChoiceCount(), c.count) << Utf8(c.choices ? c.choices : u"(null)");
  }
}

TEST(Parameter, EvaluateClampsSilently) {
  // NaN compares unequal to itself, so it serves as a marker here and is tested with isnan below.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Bounds 0 and 0 mean no range. Ints drop the fraction toward zero and are then held to the
  // range or to int32: 50.9 gives 50, 0.7 gives 1 under a minimum of 1. When the text cannot be
  // evaluated, a double becomes NaN while an int keeps its former value.
  struct Case {
    const char* name;
    bool isDouble;
    double min, max;
    const char16_t* text;
    double expected;  // NaN: a NaN double
  } cases[] = {
      {"double without range takes negatives", true, 0, 0, u"-5", -5},
      {"double above range", true, 0, 1, u"5", 1},
      {"double below range", true, 0, 1, u"-3", 0},
      {"double that cannot be evaluated", true, 0, 1, u"2,3", nan},
      {"double null text", true, 0, 0, nullptr, 0},
      {"int clamped up", false, 1, 100, u"0.7", 1},
      {"int toward zero", false, 1, 100, u"50.9", 50},
      {"int clamped to the range", false, 1, 100, u"-50.9", 1},
      {"int without range toward zero", false, 0, 0, u"-2.7", -2},
      {"int without range clamped to int32", false, 0, 0, u"1e300", INT32_MAX},
      {"int without range, minus infinity", false, 0, 0, u"-1/0", INT32_MIN},
      {"int that cannot be evaluated is unchanged", false, 1, 100, u"2,3", 7},
  };
  for (const Case& c : cases) {
    // A new fixture for each row resets d, i and the recorder; the row that expects 7 depends on
    // it.
    ParamFixture f;
    blk::Parameter* p = c.isDouble ? f.AddDouble(c.min, c.max, c.text)
                                   : f.AddInt(static_cast<int>(c.min), static_cast<int>(c.max), c.text);
    f.block->EvaluateParams();
    // An int32 converts to double exactly, so even INT32_MAX can be compared with EXPECT_EQ.
    double got = c.isDouble ? f.d : f.i;
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got)) << c.name;
    else
      EXPECT_EQ(got, c.expected) << c.name;
    // Neither clamping nor a text that cannot be evaluated may show anything here; reporting is
    // left to Check.
    EXPECT_TRUE(f.notifier.calls.empty()) << c.name;
    (void)p;
  }
}

// Evaluation has a side effect on the scheme: k is missing from its table, gets added with 1, and
// k*2 gives 2.
TEST(Parameter, UnknownVariableIsCreatedWithOne) {
  ParamFixture f;
  f.AddDouble(0, 0, u"k*2");
  f.block->EvaluateParams();
  EXPECT_EQ(f.d, 2.0);
  SchemeVariable* k = f.scheme.variables->Find(u"k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->value, 1.0);
  // Writing to the table entry is enough: the next evaluation reads the variable anew, so 3*2
  // gives 6.
  k->value = 3;
  f.block->EvaluateParams();
  EXPECT_EQ(f.d, 6.0);
}

TEST(Parameter, CheckMessagesAndValues) {
  // A double out of range is set to the bound it crossed, so 5 in 0..1 becomes 1, while a rejected
  // int stays at 7. The message names the crossed bound, and a tiny one is written as 1e-12 rather
  // than rounded to 0. Rows that pass have a null message.
  struct Case {
    const char* name;
    bool isDouble;
    double min, max;
    const char16_t* text;
    bool passes;
    double value;  // after the check
    const char16_t* message;
  } cases[] = {
      {"double above", true, 0, 1, u"5", false, 1,
       u"Параметр \"Коэффициент\" блока \"Тест\" не может быть больше 1!"},
      {"double below", true, 0.5, 1, u"-0.5", false, 0.5,
       u"Параметр \"Коэффициент\" блока \"Тест\" не может быть меньше 0.5!"},
      {"double below a tiny bound", true, 1e-12, 1e12, u"0", false, 1e-12,
       u"Параметр \"Коэффициент\" блока \"Тест\" не может быть меньше 1e-12!"},
      {"double in range", true, 0, 1, u"0.5", true, 0.5, nullptr},
      {"double without range", true, 0, 0, u"-7", true, -7, nullptr},
      {"double evaluator error", true, 0, 1, u"2,3", false, 0, u"Неизвестная операция"},
      {"int above", false, 1, 100, u"150", false, 7,
       u"Параметр \"Число\" блока \"Тест\" не может быть больше 100!"},
      {"int below", false, 1, 100, u"0", false, 7,
       u"Параметр \"Число\" блока \"Тест\" не может быть меньше 1!"},
      {"int minus infinity", false, 1, 100, u"-1/0", false, 7,
       u"Параметр \"Число\" блока \"Тест\" не может быть меньше 1!"},
      {"int in range", false, 1, 100, u"50.9", true, 50, nullptr},
      {"int without range", false, 0, 0, u"-1e300", true, INT32_MIN, nullptr},
      {"int evaluator error is reported", false, 1, 100, u"2,3", false, 7, u"Неизвестная операция"},
  };
  for (const Case& c : cases) {
    ParamFixture f;
    blk::Parameter* p = c.isDouble ? f.AddDouble(c.min, c.max, c.text)
                                   : f.AddInt(static_cast<int>(c.min), static_cast<int>(c.max), c.text);
    EXPECT_EQ(p->Check(f.block), c.passes) << c.name;
    EXPECT_EQ(c.isDouble ? f.d : f.i, c.value) << c.name;
    // A failed check must show exactly one error, and a passed one nothing.
    if (c.message) {
      ASSERT_EQ(f.notifier.calls.size(), 1u) << c.name;
      EXPECT_EQ(f.notifier.calls[0].text, c.message) << c.name;
      EXPECT_EQ(f.notifier.calls[0].caption, u"Ошибка") << c.name;
      EXPECT_EQ(f.notifier.calls[0].icon, NoticeIcon::Error) << c.name;
    } else {
      EXPECT_TRUE(f.notifier.calls.empty()) << c.name;
    }
  }
}

// Both texts are out of range, so a second message would show that the int was checked after the
// double had failed.
TEST(Parameter, CheckParamsStopsAtTheFirstFailure) {
  ParamFixture f;
  f.AddDouble(0, 1, u"5");
  f.AddInt(1, 100, u"150");
  EXPECT_FALSE(f.block->CheckParams());
  EXPECT_EQ(f.notifier.Messages().size(), 1u);
  EXPECT_EQ(f.i, 7);
}

TEST(Parameter, CheckIsSilentWithoutNotifier) {
  // No recorder is in scope here, so the silent default notifier takes the error.
  Scheme scheme;
  PlainBlock* b = new PlainBlock(&scheme, 0, 0);
  double d = 0;
  blk::Parameter::InitDouble(b, u"Коэффициент", &d, 0, 1, 0.1)->SetText(u"5");
  EXPECT_FALSE(b->CheckParams());  // the engine library: false, nothing shown
}

TEST(Parameter, ParamsToText) {
  const double inf = std::numeric_limits<double>::infinity();
  // A magnitude as small as 1e-20 becomes "0", and 2e9 is written in exponent form. NaN and
  // infinity leave the old text, so an expression that could not be evaluated is not overwritten.
  struct Case {
    bool isDouble;
    double value;
    const char16_t* text;
  } cases[] = {
      {true, 0.1, u"0.1"}, {true, -2.5, u"-2.5"}, {true, 1e-20, u"0"}, {true, 2e9, u"2.000000e+09"},
      {true, std::nan(""), u"old"}, {true, inf, u"old"}, {false, 7, u"7"}, {false, -12, u"-12"},
  };
  for (const Case& c : cases) {
    ParamFixture f;
    // The text "old" differs from each converted value, which makes a skipped update visible.
    blk::Parameter* p = c.isDouble ? f.AddDouble(0, 0, u"old") : f.AddInt(0, 0, u"old");
    if (c.isDouble)
      f.d = c.value;
    else
      f.i = static_cast<int>(c.value);
    f.block->ParamsToText();
    EXPECT_EQ(std::u16string(p->text), c.text) << c.value;
  }
}

TEST(Parameter, UsesName) {
  BlockHarness h;
  auto* b = h.Add<ParamBlock>();
  // Only the third and fourth parameters, the double and the last int, have texts to search.
  b->firstParameter->next->next->SetText(u"k*sin(k2)");
  b->firstParameter->next->next->next->SetText(u"n+1");
  // Names match whole and by case: k2 is found as itself, not as k, and K is not k. A function
  // name such as sin does not count as a variable.
  struct Case {
    const char16_t* name;
    bool used;
  } cases[] = {{u"k", true}, {u"k2", true}, {u"n", true}, {u"sin", false}, {u"K", false}, {u"Режим", false}};
  for (const Case& c : cases) EXPECT_EQ(b->UsesName(c.name), c.used) << Utf8(c.name);
}

TEST(ParameterRecord, BoolAndChoiceAreNormalised) {
  // Any nonzero byte reads as true. A choice outside 0..2 falls back to 0 and is not clamped, so 3
  // gives 0 rather than 2.
  struct Case {
    uint8_t flagByte;
    int32_t choice;
    bool flag;
    int mode;
  } cases[] = {{0, 0, false, 0}, {1, 2, true, 2}, {2, 3, true, 0}, {255, -1, true, 0}, {0x80, INT32_MAX, true, 0}};
  for (const Case& c : cases) {
    ParamBlock b(nullptr);
    // No row expects 1, so the final mode must have come from the record.
    b.mode = 1;
    CMemoryStream s;
    // The fields are written in list order: the flag byte, the choice as int32, then the two
    // texts.
    s.WriteByte(c.flagByte);
    s.WriteInt32(c.choice);
    s.WriteWString(u"");
    s.WriteWString(u"3");
    s.Seek(0, 0);
    blk::Parameter* p = b.firstParameter;
    // Each Load continues where the previous one stopped, and && keeps that order and ends at the
    // first failure.
    ASSERT_TRUE(p->Load(&s) && p->next->Load(&s) && p->next->next->Load(&s) && p->next->next->next->Load(&s));
    EXPECT_EQ(b.flag, c.flag) << int(c.flagByte);
    EXPECT_EQ(b.mode, c.mode) << c.choice;
    EXPECT_EQ(p->next->next->text, nullptr);  // an empty text reads as none
    EXPECT_EQ(std::u16string(p->next->next->next->text), u"3");
  }
}

TEST(ParameterRecord, ShortReadsFail) {
  ParamBlock b(nullptr);
  CMemoryStream empty;
  // With no bytes at all, each of the four kinds has to report failure.
  for (blk::Parameter* p = b.firstParameter; p; p = p->next) EXPECT_FALSE(p->Load(&empty)) << p->kind;
  CMemoryStream overlong;
  overlong.WriteInt32(1000);  // a text count beyond the bytes
  overlong.WriteUInt16(u'1');
  overlong.Seek(0, 0);
  // The third parameter's record is just its text, so the count is the first thing it reads: 1000
  // characters announced, one present.
  EXPECT_FALSE(b.firstParameter->next->next->Load(&overlong));
}

}  // namespace
