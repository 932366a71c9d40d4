// The language dialog's OK checks with the choices remembered after each, the options dialogs'
// values into the generators (and into the next generator), and the period text.
#include "codegen/generation_choices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <iterator>
#include <memory>
#include <string>

#include "codegen/avr_language.h"
#include "codegen/c_language.h"
#include "codegen/csharp_language.h"
#include "codegen/script_language.h"
#include "model/points.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

using codegen::ChoiceControl;
using codegen::ChoiceRefusal;
using codegen::GenerationChoices;
using codegen::GenerationRequest;

// Two view points A and B fed by different blocks, a third C unconnected, a fourth D beside B.
struct PointsFixture {
  // The wiring gives each kind of pair the tests need: A and B lie on different outputs, B and D
  // share one, and C and E have no source at all.
  PointsFixture() {
    blk::Block* first = h.Create("Proportional");
    blk::Block* second = h.Create("Proportional");
    a = MakePoint(u"A", first);
    b = MakePoint(u"B", second);
    c = MakePoint(u"C", nullptr);
    d = MakePoint(u"D", second);
    e = MakePoint(u"E", nullptr);
  }
  // A null source leaves the point unconnected; otherwise output 0 of the source feeds input 0 of
  // the point. The cast relies on the class name "Point" creating a blk::Point.
  blk::Point* MakePoint(const char16_t* name, blk::Block* source) {
    auto* point = static_cast<blk::Point*>(h.Create("Point"));
    point->SetName(name);
    if (source) BlockHarness::Connect(source, 0, point, 0);
    return point;
  }
  BlockHarness h;
  blk::Point *a, *b, *c, *d, *e;
};

// Puts known values into the process-wide choices, so that a test can tell a field that was
// written from one left alone. The names differ from every point name in the fixture.
void ResetRemembered() {
  codegen::RememberedGenerationChoices() = GenerationChoices{};
  codegen::RememberedGenerationChoices().startName = u"old start";
  codegen::RememberedGenerationChoices().endName = u"old end";
  codegen::RememberedGenerationChoices().languageIndex = 1;
  codegen::RememberedGenerationChoices().period = 0.5;
}

// The rows show that choices are stored in stages, not all at once. The points are checked first,
// and a refusal there stores nothing. Then the index is stored, even -1, and after it the period,
// even 0 or -0.5. The names follow only once the period is positive. Index 4 is therefore refused
// last, with names and period already remembered.
TEST(GenerationChoices, OkStepsRefuseInOrderAndRememberWhatTheyReached) {
  PointsFixture f;
  struct Case {
    const char* name;
    // The fields are language index, start point, end point and period, in that order.
    GenerationRequest request;
    const char16_t* message;  // null: accepted
    ChoiceControl focus;
    // The fields are language index, start name, end name and period. Index 1, the old names and
    // 0.5 are what ResetRemembered sets, so they mark fields that the call left as they were.
    GenerationChoices after;  // remembered afterwards
  } cases[] = {
      {"no start point", {0, nullptr, f.b, 0.1}, u"Выберите точку начала контура!", ChoiceControl::StartList,
       {1, u"old start", u"old end", 0.5}},
      {"no end point", {0, f.a, nullptr, 0.1}, u"Выберите точку конца контура!", ChoiceControl::EndList,
       {1, u"old start", u"old end", 0.5}},
      {"no points at all: the start is asked first", {-1, nullptr, nullptr, 0}, u"Выберите точку начала контура!",
       ChoiceControl::StartList, {1, u"old start", u"old end", 0.5}},
      {"the same point twice", {0, f.a, f.a, 0.1}, u"Точки начала и конца контура не должны совпадать!",
       ChoiceControl::EndList, {1, u"old start", u"old end", 0.5}},
      {"two points on one output", {0, f.b, f.d, 0.1}, u"Точки начала и конца контура не должны совпадать!",
       ChoiceControl::EndList, {1, u"old start", u"old end", 0.5}},
      {"two unconnected points", {0, f.c, f.e, 0.1}, u"Точки начала и конца контура не должны совпадать!",
       ChoiceControl::EndList, {1, u"old start", u"old end", 0.5}},
      {"no language: the index is remembered all the same", {-1, f.a, f.b, 0.1},
       u"Выберите язык программирования!", ChoiceControl::LanguageList, {-1, u"old start", u"old end", 0.5}},
      {"period 0: index and period remembered", {2, f.a, f.b, 0.0}, u"Шаг расчета должен быть строго больше нуля!",
       ChoiceControl::PeriodField, {2, u"old start", u"old end", 0.0}},
      {"negative period", {3, f.a, f.b, -0.5}, u"Шаг расчета должен быть строго больше нуля!",
       ChoiceControl::PeriodField, {3, u"old start", u"old end", -0.5}},
      {"language index past the list", {4, f.a, f.b, 0.2}, u"Выберите язык программирования!",
       ChoiceControl::LanguageList, {4, u"A", u"B", 0.2}},
      {"no number: refused, the last period kept", {1, f.a, f.b, std::numeric_limits<double>::quiet_NaN()},
       u"Шаг расчета должен быть строго больше нуля!", ChoiceControl::PeriodField, {1, u"old start", u"old end", 0.5}},
      {"accepted", {0, f.a, f.b, 0.02}, nullptr, ChoiceControl::None, {0, u"A", u"B", 0.02}},
      {"one unconnected point passes to the driver", {1, f.c, f.b, 1.0}, nullptr, ChoiceControl::None,
       {1, u"C", u"B", 1.0}},
  };
  for (const Case& c : cases) {
    // Each row starts from the same state; otherwise the choices stored by one row would show up
    // in the expectations of the next.
    ResetRemembered();
    ChoiceRefusal refusal;
    std::unique_ptr<codegen::Language> language = codegen::AcceptGenerationRequest(c.request, refusal);
    // This is a reference to the live choices, so the checks below see what the call stored.
    const GenerationChoices& now = codegen::RememberedGenerationChoices();
    if (c.message) {
      EXPECT_EQ(language, nullptr) << c.name;
      // A missing message is compared as an empty string, because building a std::u16string from
      // null is undefined behaviour; the row then fails with its name.
      EXPECT_EQ(std::u16string(refusal.message ? refusal.message : u""), c.message) << c.name;
    } else {
      // An ASSERT, since the period check below dereferences the generator.
      ASSERT_NE(language, nullptr) << c.name;
      EXPECT_EQ(refusal.message, nullptr) << c.name;
      // Exact equality is right here: the period is handed over without arithmetic, so 0.02 must
      // arrive as the same double.
      EXPECT_EQ(language->dT, c.after.period) << c.name;
    }
    // Checked for accepted rows too, where the focus must be None.
    EXPECT_EQ(refusal.focus, c.focus) << c.name;
    EXPECT_EQ(now.languageIndex, c.after.languageIndex) << c.name;
    EXPECT_TRUE(now.startName == c.after.startName) << c.name;
    EXPECT_TRUE(now.endName == c.after.endName) << c.name;
    EXPECT_EQ(now.period, c.after.period) << c.name;
  }
}

// The index picks both the generator and the name in the dialog's list, so both are held against
// the same literal; a reordering of only one of them fails here. The expected array has four
// names, so a new language needs a new row.
TEST(GenerationChoices, LanguageIndexMakesItsGeneratorAndLongNamesAreCut) {
  PointsFixture f;
  const char16_t* expected[] = {u"C/C++", u"C#", u"IScript", u"AVR Assembler"};
  for (int32_t index = 0; index < codegen::kLanguageCount; ++index) {
    ChoiceRefusal refusal;
    auto language = codegen::AcceptGenerationRequest({index, f.a, f.b, 0.25}, refusal);
    ASSERT_NE(language, nullptr) << index;
    EXPECT_EQ(std::u16string(language->GetName()), expected[index]) << index;
    EXPECT_EQ(std::u16string(codegen::kLanguageNames[index]), expected[index]) << index;
    EXPECT_EQ(language->dT, 0.25) << index;
  }
  // 80 letters are well past the 63 that are kept. The Cyrillic letter takes one UTF-16 unit but
  // two bytes in UTF-8, so the test also fixes that the limit counts UTF-16 units, not bytes.
  const std::u16string longName(80, u'Ж');
  f.a->SetName(longName.c_str());
  ChoiceRefusal refusal;
  ASSERT_NE(codegen::AcceptGenerationRequest({0, f.a, f.b, 1.0}, refusal), nullptr);
  EXPECT_TRUE(codegen::RememberedGenerationChoices().startName == longName.substr(0, 63));
}

// The position of a row is the type's index in kCTypeNames, so the rows must stay in that order. A
// type added to the generator needs a row at the same place.
TEST(COptions, SuffixAndExampleForEveryType) {
  struct Case {
    const char* type;
    const char* suffix;
    const char16_t* example;
  } cases[] = {
      {"char", "", u"5"},           {"short", "", u"5"},          {"int", "", u"5"},
      {"long", "L", u"5L"},         {"long long", "LL", u"5LL"},  {"int8_t", "", u"5"},
      {"int16_t", "", u"5"},        {"int32_t", "", u"5"},        {"int64_t", "", u"5"},
      {"int_least8_t", "", u"5"},   {"int_least16_t", "", u"5"},  {"int_least32_t", "", u"5"},
      {"int_least64_t", "", u"5"},  {"int_fast8_t", "", u"5"},    {"int_fast16_t", "", u"5"},
      {"int_fast32_t", "", u"5"},   {"int_fast64_t", "", u"5"},   {"float", "f", u"0.1f"},
      {"double", "", u"0.1"},       {"long double", "L", u"0.1L"},
  };
  // Must hold before the loop, which indexes the table up to kCTypeCount.
  ASSERT_EQ(std::size(cases), static_cast<size_t>(codegen::limits::kCTypeCount));
  for (int32_t i = 0; i < codegen::limits::kCTypeCount; ++i) {
    const Case& c = cases[i];
    EXPECT_STREQ(codegen::kCTypeNames[i], c.type) << i;
    // Looking the name up again must lead back to the same index, which would fail for a name
    // listed twice.
    EXPECT_EQ(codegen::FindCType(c.type), i) << c.type;
    const char* suffix = codegen::CLanguage::DefaultSuffix(c.type);
    EXPECT_STREQ(suffix, c.suffix) << c.type;
    // Widening char by char is correct only for ASCII, which all the default suffixes are.
    const std::u16string wideSuffix(suffix, suffix + std::strlen(suffix));
    // The example is 5 for integer types and 0.1 for floating ones, followed by the suffix: index
    // 3, long with "L", gives 5L, and index 17, float with "f", gives 0.1f.
    EXPECT_TRUE(codegen::CExampleText(i, wideSuffix.c_str()) == c.example) << c.type;
  }
  // A C# type name is unknown to the C list and gives -1, the same value that stands for no
  // selection in the next check.
  EXPECT_EQ(codegen::FindCType("decimal"), -1);
  EXPECT_TRUE(codegen::CExampleText(-1, u"u") == u"5u") << "no type selected";
  // Index 18 is double, so an empty suffix leaves the bare number.
  EXPECT_TRUE(codegen::CExampleText(18, u"") == u"0.1");
}

// Applying the options changes two things: the generator passed in and the remembered defaults
// that later constructors read. Each new generator is therefore built after the call whose effect
// it checks.
TEST(COptions, OkSetsTheGeneratorAndTheNextOneAndKeepsTheTypeWithoutSelection) {
  codegen::CLanguage first;
  codegen::ApplyCOptions(first, codegen::FindCType("int32_t"), u"u");
  EXPECT_EQ(first.typeName, "int32_t");
  EXPECT_EQ(first.suffix, "u");
  // An integer type must switch the floating mode off as well as change the name.
  EXPECT_FALSE(first.floatMode);
  codegen::CLanguage second;
  EXPECT_EQ(second.typeName, "int32_t");
  EXPECT_EQ(second.suffix, "u");

  // No type selected: the type stays (it would otherwise write "Control( in)"), the suffix is taken.
  codegen::ApplyCOptions(second, -1, u"LLLL");
  EXPECT_EQ(second.typeName, "int32_t");
  EXPECT_EQ(second.suffix, "LLL") << "cut to three characters";
  codegen::ApplyCOptions(second, codegen::FindCType("long double"), u"L");
  codegen::CLanguage third;
  EXPECT_EQ(third.typeName, "long double");
  // The defaults outlive this test, so values left changed would reach other tests in the same
  // process.
  codegen::ApplyCOptions(third, codegen::FindCType("float"), u"");  // back to the first defaults
}

// A suffix goes into the code as Windows-1251: one with a character it lacks is refused by name
// (it was cut short unseen, "fα" written as "f").
TEST(COptions, OkRefusesASuffixTheCodeCannotSpell) {
  // The first character is acceptable and the second is not: the message must name the one that
  // cannot be encoded, both as itself and by its code point.
  EXPECT_EQ(Utf8(codegen::CSuffixRefusal(u"f\u03B1")),
            Utf8(u"Суффикс констант не принят: символа \"\u03B1\" (U+03B1) нет в кодировке Windows-1251"));
  // A fullwidth letter looks like a plain l, so the code point in the message is what tells the
  // user them apart.
  EXPECT_EQ(Utf8(codegen::CSuffixRefusal(u"\uFF4C")),
            Utf8(u"Суффикс констант не принят: символа \"\uFF4C\" (U+FF4C) нет в кодировке Windows-1251"));
  // An empty result means accepted. Only the encoding is judged: a Cyrillic letter passes because
  // Windows-1251 has it, although it is no C suffix.
  for (const char16_t* taken : {u"", u"LL", u"ж"}) EXPECT_EQ(codegen::CSuffixRefusal(taken), u"") << Utf8(taken);
}

TEST(CSharpOptions, TypeIsRememberedButNotItsSuffix) {
  // The order of the rows matters, because the selected type carries over from one to the next.
  // The -1 row comes after double and expects double, and the run also ends with double
  // remembered.
  struct Case {
    int32_t entry;
    const char* type;
    const char* suffix;
  } cases[] = {{0, "float", "f"}, {2, "decimal", "m"}, {1, "double", ""}, {-1, "double", ""}};
  for (const Case& c : cases) {
    codegen::CSharpLanguage language;
    language.SelectType(c.entry);
    EXPECT_EQ(language.typeName, c.type) << c.entry;
    EXPECT_EQ(language.suffix, c.suffix) << c.entry;
    // Built without a SelectType call, it takes over the type but starts with an empty suffix:
    // after float, the first generator has "f" and this one has none.
    codegen::CSharpLanguage next;
    EXPECT_EQ(next.typeName, c.type) << c.entry;
    EXPECT_EQ(next.suffix, "") << c.entry;
    // The remembered name must map back to the entry chosen; for -1 that is entry 1, double.
    EXPECT_EQ(codegen::FindCSharpType(next.typeName), c.entry < 0 ? 1 : c.entry) << c.entry;
  }
  EXPECT_EQ(codegen::FindCSharpType("int"), -1);
}

TEST(AvrOptions, WidthAndRegistersIntoTheGeneratorAndTheNextOne) {
  bool checked[codegen::limits::kAvrGlobalRegisterChecks] = {};
  // Box i stands for register r(i + 2), so indexes 0, 1 and 13 are r2, r3 and r15.
  checked[0] = checked[1] = checked[13] = true;  // r2, r3, r15
  codegen::AVRAsmLanguage first;
  codegen::ApplyAvrOptions(first, 0, checked);
  EXPECT_EQ(first.bits, 8);
  // The mask has one bit per register number, not per box: bits 2, 3 and 15 give 0x800C.
  EXPECT_EQ(first.globalRegMask, (1 << 2) | (1 << 3) | (1 << 15));
  codegen::AVRAsmLanguage second;
  EXPECT_EQ(second.bits, 8);
  EXPECT_EQ(second.globalRegMask, first.globalRegMask);
  // Reads the mask back through the dialog's own helper, so the shift by two must agree in both
  // directions, for unchecked boxes as well.
  for (int32_t box = 0; box < codegen::limits::kAvrGlobalRegisterChecks; ++box)
    EXPECT_EQ(codegen::AvrRegisterChecked(second.globalRegMask, box), checked[box]) << box;

  bool none[codegen::limits::kAvrGlobalRegisterChecks] = {};
  codegen::ApplyAvrOptions(second, -1, none);  // no width selected: 16 bits
  codegen::AVRAsmLanguage third;
  EXPECT_EQ(third.bits, 16);
  // An empty selection replaces the old mask with 0 instead of keeping it, unlike the C type,
  // which stays when nothing is selected.
  EXPECT_EQ(third.globalRegMask, 0);
  bool all[codegen::limits::kAvrGlobalRegisterChecks];
  std::fill(std::begin(all), std::end(all), true);
  codegen::ApplyAvrOptions(third, 1, all);
  // With every box checked, bits 2 to 15 are set and the bits of r0 and r1, which have no box,
  // stay clear: 0xFFFF without its two lowest bits is 0xFFFC.
  EXPECT_EQ(codegen::AVRAsmLanguage().globalRegMask, 0xFFFC) << "back to the first defaults";
}

}  // namespace
