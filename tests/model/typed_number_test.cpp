// Strict reading of typed numbers: one number or a refusal, overflow told from underflow.
#include "model/typed_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "model/text.h"
#include "support/field_rules.h"

namespace {

const double kInfinity = std::numeric_limits<double>::infinity();

std::string TypedTextName(const char16_t* text) {
  std::string s;
  for (const char16_t* p = text; *p; ++p) s += *p < 128 ? static_cast<char>(*p) : '?';
  return s;
}

}  // namespace

TEST(TypedNumber, ReadsOneWholeNumberOrRefuses) {
  struct Case {
    const char16_t* text;
    TypedNumberKind kind;
    double value;
  } cases[] = {
      {u"5", TypedNumberKind::kNumber, 5},
      {u"  -2.5 ", TypedNumberKind::kNumber, -2.5},
      {u"5,5", TypedNumberKind::kNumber, 5.5},
      {u"+.5", TypedNumberKind::kNumber, 0.5},
      {u"5.", TypedNumberKind::kNumber, 5},
      {u"1e3", TypedNumberKind::kNumber, 1000},
      {u"1,5E-3", TypedNumberKind::kNumber, 0.0015},
      {u"\t0.0015\u00A0", TypedNumberKind::kNumber, 0.0015},
      // What a pasted text holds for a blank: every space separator, the line and paragraph
      // separators, the vertical tab, the form feed, the next line and the zero-width space.
      {u"\u2000\u20017\u2002\u2003", TypedNumberKind::kNumber, 7},
      {u"\u2004\u2005\u2006-7\u2007\u2008", TypedNumberKind::kNumber, -7},
      {u"\u2009\u200A7\u200B\u202F", TypedNumberKind::kNumber, 7},
      {u"\u30007\u205F\u1680", TypedNumberKind::kNumber, 7},
      {u"\u000B\u000C7\u0085\u2028\u2029", TypedNumberKind::kNumber, 7},
      {u"\u00A0\u2009\u3000\u200B", TypedNumberKind::kEmpty, 0},
      {u"7\u00A07", TypedNumberKind::kNotANumber, 0},
      // Invisible characters are no blanks; dashes, the minus sign and digits of other forms are no
      // part of a number.
      {u"\uFEFF7", TypedNumberKind::kNotANumber, 0},
      {u"7\u00AD", TypedNumberKind::kNotANumber, 0},
      {u"\u22127", TypedNumberKind::kNotANumber, 0},
      {u"\u20137", TypedNumberKind::kNotANumber, 0},
      {u"\uFF17", TypedNumberKind::kNotANumber, 0},
      {u"\u0667", TypedNumberKind::kNotANumber, 0},
      {u"\u00BD", TypedNumberKind::kNotANumber, 0},
      {u"115200", TypedNumberKind::kNumber, 115200},
      {u"1e-400", TypedNumberKind::kNumber, 0},
      {u"0.000e999999999999", TypedNumberKind::kNumber, 0},
      {u"0.00001e-320", TypedNumberKind::kNumber, 0},
      {u"1e400", TypedNumberKind::kOverflow, kInfinity},
      {u"-1e400", TypedNumberKind::kOverflow, -kInfinity},
      {u"123456789e301", TypedNumberKind::kOverflow, kInfinity},
      {u"0.01e310", TypedNumberKind::kNumber, 1e308},
      {u"", TypedNumberKind::kEmpty, 0},
      {u"   ", TypedNumberKind::kEmpty, 0},
      {u"abc", TypedNumberKind::kNotANumber, 0},
      {u"5abc", TypedNumberKind::kNotANumber, 0},
      {u"2 3", TypedNumberKind::kNotANumber, 0},
      {u"0.0015x", TypedNumberKind::kNotANumber, 0},
      {u"115200x", TypedNumberKind::kNotANumber, 0},
      {u"-", TypedNumberKind::kNotANumber, 0},
      {u".", TypedNumberKind::kNotANumber, 0},
      {u"1e", TypedNumberKind::kNotANumber, 0},
      {u"1e+", TypedNumberKind::kNotANumber, 0},
      {u"e5", TypedNumberKind::kNotANumber, 0},
      {u"1.2.3", TypedNumberKind::kNotANumber, 0},
      {u"+-5", TypedNumberKind::kNotANumber, 0},
      {u"0x10", TypedNumberKind::kNotANumber, 0},
      {u"inf", TypedNumberKind::kNotANumber, 0},
      {u"nan", TypedNumberKind::kNotANumber, 0},
      {u"1=5", TypedNumberKind::kNotANumber, 0},
      {u"пять", TypedNumberKind::kNotANumber, 0},
  };
  for (const Case& c : cases) {
    const TypedNumber read = ReadTypedNumber(c.text);
    EXPECT_EQ(read.kind, c.kind) << TypedTextName(c.text);
    if (read.kind == TypedNumberKind::kNumber || read.kind == TypedNumberKind::kOverflow) {
      EXPECT_EQ(read.value, c.value) << TypedTextName(c.text);
    }
  }
  EXPECT_EQ(ReadTypedNumber(nullptr).kind, TypedNumberKind::kEmpty);
  EXPECT_TRUE(std::signbit(ReadTypedNumber(u"-1e-999").value));
}

// A number no double holds is told apart, so that a field whose value acts at once can refuse it
// with its reason: beyond the largest double at either end, and nearer 0 than the least double
// (which a double holds only as 0); 0 written any way, and the least double itself, are held.
TEST(TypedNumber, NumbersNoDoubleHoldsAreRefusedWithTheirReason) {
  struct Case {
    const char16_t* text;
    std::u16string refusal;  // empty: held
  } cases[] = {
      {u"1e400", u"Введено не конечное число: \"1e400\""},
      {u"-1e400", u"Введено не конечное число: \"-1e400\""},
      {u"1e-400", u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""},
      {u"-0,00001e-320", u"Введено число, слишком малое для поля (оно стало бы 0): \"-0,00001e-320\""},
      {u"4.9e-324", u""},
      {u"1.7976931348623157e308", u""},
      {u"0.000e-999", u""},
      {u"-0", u""},
      {u"5", u""},
  };
  for (const Case& c : cases) {
    const TypedNumber read = ReadTypedNumber(c.text);
    EXPECT_EQ(UnheldNumberRefusal(read, c.text), c.refusal) << TypedTextName(c.text);
    EXPECT_EQ(read.tooSmall, c.refusal.find(u"малое") != std::u16string::npos) << TypedTextName(c.text);
  }
  EXPECT_EQ(WholeNumberRangeRefusal(u"3e9", -2147483648LL, 2147483647LL),
            u"Введено число вне пределов поля (от -2147483648 до 2147483647): \"3e9\"");
}

TEST(TypedNumber, LongTextsAndWholeNumbers) {
  // Hundreds of digits still read as the number they write.
  std::u16string longOne = u"0." + std::u16string(400, u'0') + u"1e401";
  EXPECT_EQ(ReadTypedNumber(longOne.c_str()).value, 1);
  std::u16string huge = std::u16string(400, u'9');
  EXPECT_EQ(ReadTypedNumber(huge.c_str()).kind, TypedNumberKind::kOverflow);

  EXPECT_TRUE(IsWholeNumber(1e3));
  EXPECT_TRUE(IsWholeNumber(-7));
  EXPECT_FALSE(IsWholeNumber(2.5));
  EXPECT_FALSE(IsWholeNumber(kInfinity));

  char16_t message[64];
  FormatTypedNumberRefusal(message, 64, u"abc", false, NumberFieldTakes({}));
  EXPECT_EQ(std::u16string(message), u"Введено не число: \"abc\"");
  FormatTypedNumberRefusal(message, 64, u"2.5", true, NumberFieldTakes({true}));
  EXPECT_EQ(std::u16string(message), u"Введено не целое число: \"2.5\"");
}

// A refused text with a character the user meant for an ASCII one says the number meant, where it
// is one.
TEST(TypedNumber, RefusalsSayTheNumberMeant) {
  const struct {
    const char16_t* text;
    const char16_t* message;
    bool wholeNumber = false;
  } cases[] = {
      {u"\u22125", u"Введено не число: \"\u22125\"; введите: -5"},
      {u"\u20131,5", u"Введено не число: \"\u20131,5\"; введите: -1,5"},
      {u"\uFF15\uFF10", u"Введено не число: \"\uFF15\uFF10\"; введите: 50"},
      {u"\u00BD", u"Введено не число: \"\u00BD\"; введите: 0.5"},
      {u"5\u00AD", u"Введено не число: \"5\u00AD\"; введите: 5"},
      {u"\u2212x", u"Введено не число: \"\u2212x\""},  // -x is no number either
      {u"5$", u"Введено не число: \"5$\""},
      // The number meant is the one the characters show, and one the field takes as it.
      {u"1\u00BD", u"Введено не число: \"1\u00BD\"; введите: 1.5"},
      {u"-2\u00BC", u"Введено не число: \"-2\u00BC\"; введите: -2.25"},
      {u"2\u2153", u"Введено не число: \"2\u2153\""},        // (2+1/3) is no number
      {u"2\u00B34", u"Введено не число: \"2\u00B34\""},       // no 2^34
      {u"1\u2082", u"Введено не число: \"1\u2082\""},         // no 12
      {u"1e\u2212400", u"Введено не число: \"1e\u2212400\""},  // the field would hold 0
      {u"\u22125", u"Введено не число: \"\u22125\"; введите: -5", true},  // a whole-number field
      {u"1\u00BD", u"Введено не число: \"1\u00BD\"", true},
  };
  for (const auto& c : cases) {
    char16_t message[128];
    FormatTypedNumberRefusal(message, 128, c.text, false, NumberFieldTakes({c.wholeNumber}));
    EXPECT_EQ(std::u16string(message), c.message) << TypedTextName(c.text);
  }
}

// A refusal offers the number meant only where the field takes it as that number: within its
// limits, whole where whole, above 0 where it must be, not held only as 0 (nor as a single's 0).
TEST(TypedNumber, AHintIsOfferedOnlyWhereTheFieldTakesTheValueItNames) {
  const SampleFieldRules rules = MakeSampleFieldRules();
  const NumberFieldRule &any = rules.any, &clock = rules.clock, &step = rules.step, &whole = rules.whole,
                        &single = rules.single;
  const struct {
    const char* field;
    NumberFieldRule rule;
    const char16_t* text;
    const char16_t* hint;  // null: none offered
  } cases[] = {
      {"any", any, u"\u22125", u"-5"},
      {"clock", clock, u"\u22125", nullptr},
      {"clock", clock, u"\uFF15", u"5"},
      {"clock", clock, u"\uFF15\uFF10", nullptr},  // 50 is beyond 40
      {"clock", clock, u"0,00\uFF15", nullptr},     // 0.005 is below 0.01
      {"step", step, u"1\u00BD", nullptr},           // 1.5 is beyond 0.1
      {"step", step, u"0,0\uFF15", u"0,05"},
      {"step", step, u"\u22120,05", nullptr},        // not above 0
      {"step", step, u"\uFF10", nullptr},
      {"whole", whole, u"1\u00BD", nullptr},
      {"whole", whole, u"\u22123", u"-3"},
      {"any", any, u"1e\u221250", u"1e-50"},
      {"single", single, u"1e\u221250", nullptr},    // a single holds it as 0
      {"single", single, u"1e\u221230", u"1e-30"},
      {"any", any, u"1e\u2212400", nullptr},         // a double holds it as 0
      {"any", any, u"\uFEFF \u00AD", nullptr},      // nothing but blanks and invisible characters
  };
  for (const auto& c : cases) {
    char16_t message[128];
    FormatTypedNumberRefusal(message, 128, c.text, false, NumberFieldTakes(c.rule));
    const std::u16string expected =
        u"Введено не число: \"" + std::u16string(c.text) + u"\"" + (c.hint ? u"; введите: " + std::u16string(c.hint) : u"");
    EXPECT_EQ(std::u16string(message), expected) << c.field << " " << TypedTextName(c.text);
  }
  // A text of blanks is no text to type, whatever the field would make of it.
  const HintCheck takesEverything = [](const std::u16string&) { return true; };
  for (const char16_t* blank : {u"", u" ", u"\u00A0\u2003", u"\uFEFF \uFEFF", u"\u200B\t"})
    EXPECT_FALSE(OffersHint(blank, takesEverything)) << TypedTextName(blank);
  EXPECT_TRUE(OffersHint(u" -5", takesEverything));
  EXPECT_FALSE(OffersHint(u"-5", nullptr));
  EXPECT_FALSE(OffersHint(u"-5", [](const std::u16string&) { return false; }));
}

// A field that keeps a single holds a value other than 0 only where the single is no 0: up to
// 2^-150 (a tie, rounded to the even 0) it would be 0, from the next double up the least single;
// beyond a single's range the field keeps the double. Near the edge, what the conversion gives.
TEST(TypedNumber, ASingleFieldHoldsOnlyWhatTheSingleKeepsFromZero) {
  const NumberFieldRule single = MakeSampleFieldRules().single;
  const double edge = std::ldexp(1.0, -150);
  const struct {
    double value;
    bool held;
  } cases[] = {
      {edge, false},       {-edge, false},         {std::nextafter(edge, 1.0), true}, {edge / 2, false},
      {1e-46, false},      {1e-45, true},          {-1e-45, true},                    {FLT_MIN, true},
      {0, true},           {1e300, true},          {-DBL_MAX, true},                  {1.5 * FLT_MAX, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldHoldsValue(single, c.value), c.held) << c.value;
    EXPECT_TRUE(FieldHoldsValue(MakeSampleFieldRules().any, c.value)) << c.value;
    if (std::fabs(c.value) <= FLT_MAX) {
      EXPECT_EQ(c.held, c.value == 0 || static_cast<float>(c.value) != 0) << c.value << ": as the conversion";
    }
    const TypedNumber read = {TypedNumberKind::kNumber, c.value};
    EXPECT_EQ(HeldOnlyAsZero(single, read), !c.held) << c.value;
  }
}

// A field's text keeps the number rule's short form where it reads back, and says the whole value
// where that form would round it (or cut it to "0").
TEST(TypedNumber, FieldTextReadsBackToTheValue) {
  struct Case {
    double value;
    bool single;
    const char16_t* shown;
  } cases[] = {
      {0.01, false, u"0.01"},
      {10, false, u"10"},
      {-0.5, false, u"-0.5"},
      {0, false, u"0"},
      {1e9, false, u"1.000000e+09"},
      {1e-300, false, u"1e-300"},
      {1e-16, false, u"1e-16"},
      {-4e-16, false, u"-4e-16"},
      {0.0123456789, false, u"0.0123456789"},
      {1.23456e-5, false, u"1.23456e-05"},
      {std::numeric_limits<double>::max(), false, u"1.7976931348623157e+308"},
      {static_cast<double>(0.1f), true, u"0.1"},
      {static_cast<double>(1e-20f), true, u"1e-20"},
      {static_cast<double>(0.1f), false, u"0.10000000149011612"},
      // Beyond a single's range a field that keeps singles holds the double: its text says it whole.
      {1.2345678901234e39, true, u"1.2345678901234e+39"},
      {-1.2345678901234e39, true, u"-1.2345678901234e+39"},
  };
  for (const Case& c : cases) {
    char16_t text[kNumberBufferSize];
    const std::u16string shown = FormatFieldNumber(c.value, text, c.single);
    EXPECT_EQ(TypedTextName(shown.c_str()), TypedTextName(c.shown)) << c.value;
    const TypedNumber read = ReadTypedNumber(text);
    if (c.single && std::fabs(c.value) <= FLT_MAX) {
      EXPECT_EQ(static_cast<float>(read.value), static_cast<float>(c.value)) << c.value;
    } else {
      EXPECT_EQ(read.value, c.value) << c.value;
    }
  }
}
