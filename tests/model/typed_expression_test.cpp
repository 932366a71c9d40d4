// Expression texts typed into a field: read to their end as arithmetic reads them and to a finite
// real number, or refused with a message naming the field; a refused text brings in no variable.
// Stored texts keep the evaluator's own reading.
#include "model/typed_expression.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "blocks/linear.h"
#include "blocks/table_dialog_rules.h"
#include "model/expression.h"
#include "model/stream.h"
#include "model/typed_characters.h"
#include "model/typed_number.h"
#include "support/block_harness.h"
#include "support/field_rules.h"
#include "support/fixtures.h"
#include "support/variable_names.h"

TEST(TypedExpression, WholeTextsOrTheParsersRefusal) {
  const std::u16string gain = u"Параметр \"Коэффициент усиления\": ";
  struct Case {
    const char16_t* text;
    bool taken;
    double value;
    std::u16string refusal;
    std::vector<std::u16string> variables;  // the table afterwards (it holds "K" = 4 before)
    bool wholeNumber = false;               // read for a whole-number field
  } cases[] = {
      {u"2", true, 2, u"", {u"K"}},
      {u" -0.5 ", true, -0.5, u"", {u"K"}},
      {u"2*K - 1", true, 7, u"", {u"K"}},
      {u"k2/2", true, 0.5, u"", {u"K", u"k2"}},  // an accepted name becomes a variable with 1.0
      {u"sin(PI/2)+1e-3", true, 1.001, u"", {u"K"}},
      {u"1e999", false, 0, gain + u"Невозможно разобрать число (введено \"1e999\")", {u"K"}},
      // Nearer 0 than a double: refused, never taken as 0.
      {u"1e-400", false, 0, gain + u"Невозможно разобрать число (введено \"1e-400\")", {u"K"}},
      {u"2 3", false, 0, gain + u"Неизвестная операция (введено \"2 3\")", {u"K"}},
      {u"5abc", false, 0, gain + u"Неизвестная операция (введено \"5abc\")", {u"K"}},
      {u"K x", false, 0, gain + u"Неизвестная операция (введено \"K x\")", {u"K"}},
      {u"1.5.7", false, 0, gain + u"Невозможно разобрать число (введено \"1.5.7\")", {u"K"}},
      {u"2*(K", false, 0, gain + u"Не найдена \")\" (введено \"2*(K\")", {u"K"}},
      {u"2*", false, 0, gain + u"Выражение не может быть вычислено! (введено \"2*\")", {u"K"}},
      {u"pow(2,3,4)", false, 0, gain + u"Неверное число аргументов функции (введено \"pow(2,3,4)\")", {u"K"}},
      {u"T*s", false, 0,
       gain + u"Выражение должно приводиться к вещественному числу (не содержать s)! (введено \"T*s\")", {u"K"}},
      {u"k=2", false, 0, gain + u"Неизвестная операция (введено \"k=2\")", {u"K"}},
      {u"0,5", false, 0, gain + u"дробная часть числа отделяется точкой, а не запятой (введено \"0,5\")", {u"K"}},
      {u"K*1,5", false, 0, gain + u"дробная часть числа отделяется точкой, а не запятой (введено \"K*1,5\")", {u"K"}},
      {u"", false, 0, u"Параметр \"Коэффициент усиления\" не задан: введите число или выражение", {u"K"}},
      {u" \t", false, 0, u"Параметр \"Коэффициент усиления\" не задан: введите число или выражение", {u"K"}},
      {u"1e300*1e300", false, 0,
       gain + u"значение выражения не является конечным числом (введено \"1e300*1e300\")", {u"K"}},
      {u"-k3*1e200*1e200", false, 0,
       gain + u"значение выражения не является конечным числом (введено \"-k3*1e200*1e200\")", {u"K"}},
      {u"2.5", false, 0, gain + u"введено не целое число (введено \"2.5\")", {u"K"}, true},
      {u"k4/2", false, 0, gain + u"введено не целое число (введено \"k4/2\")", {u"K"}, true},
      {u"K/2", true, 2, u"", {u"K"}, true},
      {u"1e9", true, 1e9, u"", {u"K"}, true},
      // A whole-number field holds 32 signed bits: beyond them is no value of it, at either end.
      {u"2147483647", true, 2147483647, u"", {u"K"}, true},
      {u"-2147483648", true, -2147483648.0, u"", {u"K"}, true},
      {u"1e10", false, 0,
       gain + u"целое число должно лежать в пределах от -2147483648 до 2147483647 (введено \"1e10\")", {u"K"}, true},
      {u"-1e10", false, 0,
       gain + u"целое число должно лежать в пределах от -2147483648 до 2147483647 (введено \"-1e10\")", {u"K"}, true},
      {u"2147483648", false, 0,
       gain + u"целое число должно лежать в пределах от -2147483648 до 2147483647 (введено \"2147483648\")", {u"K"},
       true},
      {u"k5*3e9", false, 0,
       gain + u"целое число должно лежать в пределах от -2147483648 до 2147483647 (введено \"k5*3e9\")", {u"K"}, true},
      {u"1e10", true, 1e10, u"", {u"K"}},  // a real field holds it
  };
  for (const Case& c : cases) {
    SchemeVariableTable table;
    table.Append(u"K", 4.0);
    NumberFieldRule rule;
    rule.wholeNumber = c.wholeNumber;
    const TypedExpression read = ReadTypedExpression(c.text, &table, u"Коэффициент усиления", rule);
    const std::string shown = Utf8(c.text);
    EXPECT_EQ(read.taken, c.taken) << shown;
    if (c.taken) {
      EXPECT_DOUBLE_EQ(read.value, c.value) << shown;
    }
    EXPECT_EQ(Utf8(read.refusal), Utf8(c.refusal)) << shown;
    EXPECT_EQ(VariableNames(table), c.variables) << shown;
  }
}

namespace {

// How a typed text fares, for the table of typed texts below.
enum class TypedOutcome {
  kTaken,       // with `value`
  kEvaluator,   // the evaluator's message `detail`
  kGrouping,    // the evaluator groups it otherwise: it reads as `detail`, is written as `detail2`
  kPointName,   // a name that begins with a point; `detail` the number meant, or null
  kEmpty,       // nothing to read
  kNotFinite,   // reads whole, to no finite value
  kInfinity,    // "∞": a value that is not finite, refused by the W(s) box too
  kForeign,     // a character `detail` that no typed text holds; `detail2` the text meant, or null
  kInvisible,   // the same for an invisible character
  kMisleading,  // a new name that misleads: why `detail`, the text to type `detail2` or null
  kLetterSign,  // a character `detail` that stands for the letter `detail3`; `detail2` the text meant, or null
};

struct TypedTextCase {
  const char16_t* text;
  TypedOutcome outcome;
  double value = 0.0;
  const char16_t* detail = nullptr;
  const char16_t* detail2 = nullptr;
  bool throughPow = false;  // the value goes through the C library's pow: its last bits differ by build
  const char16_t* detail3 = nullptr;
};

// The refusal without the field: what follows "Параметр \"…\": ".
std::u16string ExpectedTypedReason(const TypedTextCase& c, const std::u16string& read) {
  const std::u16string typed = u" (введено \"" + read + u"\")";
  switch (c.outcome) {
    case TypedOutcome::kEvaluator: return c.detail + typed;
    case TypedOutcome::kGrouping: return u"\"" + read + u"\" читается как " + c.detail + u"; поставьте скобки: " + c.detail2;
    case TypedOutcome::kPointName:
      return c.detail ? u"число пишется с нулём перед точкой: " + std::u16string(c.detail) + typed
                      : u"имя не может начинаться с точки" + typed;
    case TypedOutcome::kNotFinite:
    case TypedOutcome::kInfinity: return u"значение выражения не является конечным числом" + typed;
    case TypedOutcome::kForeign:
    case TypedOutcome::kInvisible:
      return (c.outcome == TypedOutcome::kInvisible ? u"невидимый символ " : u"символ ") + std::u16string(c.detail) +
             u" не допускается в выражении" + (c.detail2 ? u"; введите: " + std::u16string(c.detail2) : u"") + typed;
    case TypedOutcome::kLetterSign:
      return u"символ " + std::u16string(c.detail) + u" означает букву " + c.detail3 + u" и не допускается в выражении" +
             (c.detail2 ? u"; введите: " + std::u16string(c.detail2) : u"") + typed;
    case TypedOutcome::kMisleading:
      return c.detail + (c.detail2 ? u"; введите: " + std::u16string(c.detail2) : u"") + typed;
    default: return u"";
  }
}

const TypedTextCase kTypedTextCases[] = {
    // An operand missing in the middle: only a sign may stand where an operand begins.
    {u"2**3", TypedOutcome::kEvaluator, 0, u"Неизвестная операция"},
    {u"K**2", TypedOutcome::kEvaluator, 0, u"Неизвестная операция"},
    {u"*5", TypedOutcome::kEvaluator, 0, u"Неизвестная операция"},
    {u"5-*2", TypedOutcome::kEvaluator, 0, u"Неизвестная операция"},
    {u"2*/3", TypedOutcome::kEvaluator, 0, u"Неизвестная операция"},
    {u"2^^3", TypedOutcome::kEvaluator, 0, u"Неизвестная операция"},
    {u"(2*)", TypedOutcome::kEvaluator, 0, u"Выражение не может быть вычислено!"},
    {u"3/(2-)", TypedOutcome::kEvaluator, 0, u"Выражение не может быть вычислено!"},
    {u"2*()", TypedOutcome::kEvaluator, 0, u"Выражение не может быть вычислено!"},
    {u"K*", TypedOutcome::kEvaluator, 0, u"Выражение не может быть вычислено!"},
    {u"pow(2,)", TypedOutcome::kEvaluator, 0, u"Неверное число аргументов функции"},
    {u"pow(,2)", TypedOutcome::kEvaluator, 0, u"Неверное число аргументов функции"},
    {u"pow(2-,3)", TypedOutcome::kEvaluator, 0, u"Выражение не может быть вычислено!"},
    {u"sin()", TypedOutcome::kEvaluator, 0, u"Неверное число аргументов функции"},
    // The evaluator's grouping where it is not arithmetic's.
    {u"8-2-1", TypedOutcome::kGrouping, 0, u"8-(2-1)", u"(8-2)-1"},
    {u"10-2-3", TypedOutcome::kGrouping, 0, u"10-(2-3)", u"(10-2)-3"},
    {u"1-2+3", TypedOutcome::kGrouping, 0, u"1-(2+3)", u"(1-2)+3"},
    {u"-2-3", TypedOutcome::kGrouping, 0, u"-(2-3)", u"(-2)-3"},
    {u"-2+3", TypedOutcome::kGrouping, 0, u"-(2+3)", u"(-2)+3"},
    {u"8/2/2", TypedOutcome::kGrouping, 0, u"8/(2/2)", u"(8/2)/2"},
    {u"8/2*2", TypedOutcome::kGrouping, 0, u"8/(2*2)", u"(8/2)*2"},
    {u"2*-3", TypedOutcome::kGrouping, 0, u"2*0-3", u"2*(-3)"},
    {u"10^-3", TypedOutcome::kGrouping, 0, u"10^0-3", u"10^(-3)"},
    {u"2/-4", TypedOutcome::kGrouping, 0, u"2/0-4", u"2/(-4)"},
    {u"K*(8-2-1)", TypedOutcome::kGrouping, 0, u"K*(8-(2-1))", u"K*((8-2)-1)"},
    {u"-2*3-1", TypedOutcome::kGrouping, 0, u"-(2*3-1)", u"(-2)*3-1"},
    {u"sin(0)+1-2-3", TypedOutcome::kGrouping, 0, u"sin(0)+(1-(2-3))", u"(sin(0)+1-2)-3"},
    // Chains that only regroup, and brackets, are taken as the evaluator reads them.
    {u"1+2+3", TypedOutcome::kTaken, 6},
    {u"2*3*4", TypedOutcome::kTaken, 24},
    {u"K+2-1", TypedOutcome::kTaken, 5},
    {u"K*3/2", TypedOutcome::kTaken, 6},
    {u"2^3^2", TypedOutcome::kTaken, 512},
    {u"-2*3", TypedOutcome::kTaken, -6},
    {u"-2^2", TypedOutcome::kTaken, -4},
    {u"2+-3", TypedOutcome::kTaken, -1},
    {u"2--3", TypedOutcome::kTaken, 5},
    {u"--3", TypedOutcome::kTaken, 3},
    {u"+K", TypedOutcome::kTaken, 4},
    {u"10^(-3)", TypedOutcome::kTaken, 0.001, nullptr, nullptr, true},
    {u"(8-2)-1", TypedOutcome::kTaken, 5},
    {u"8-(2-1)", TypedOutcome::kTaken, 7},
    {u"(8/2)*2", TypedOutcome::kTaken, 8},
    {u"2*(-3)", TypedOutcome::kTaken, -6},
    {u"pow(2,-1)", TypedOutcome::kTaken, 0.5},
    {u"0.1+0.2+0.3", TypedOutcome::kTaken, 0.1 + (0.2 + 0.3)},  // never refused for its last bit
    {u"-K*sin(PI/2)", TypedOutcome::kTaken, -4},
    // Names that are not names; blank-like characters are blanks.
    {u".5", TypedOutcome::kPointName, 0, u"0.5"},
    {u"2*.5e1", TypedOutcome::kPointName, 0, u"0.5e1"},
    {u".x", TypedOutcome::kPointName, 0, nullptr},
    {u"K\u00A0+1", TypedOutcome::kTaken, 5},
    {u"K\u2009*\u20092", TypedOutcome::kTaken, 8},
    {u"\u3000K\u200B", TypedOutcome::kTaken, 4},
    {u"\u00A0", TypedOutcome::kEmpty},
    {u"\u202F\u2000", TypedOutcome::kEmpty},
    // Values that are not finite.
    {u"1/0", TypedOutcome::kNotFinite},
    {u"-1/0", TypedOutcome::kNotFinite},
    {u"1e300*1e300", TypedOutcome::kNotFinite},
    {u"1e308*1e308", TypedOutcome::kNotFinite},  // also stored in another row of the cells' table
    {u"\u221E", TypedOutcome::kInfinity},
    {u"-K*\u221E", TypedOutcome::kInfinity},
    // A sign factors out of a bracketed operand of * and /, a sum's too.
    {u"-(2+3)*4", TypedOutcome::kTaken, -20},
    {u"-(K+1)*2", TypedOutcome::kTaken, -10},
    {u"-(1+2)/3", TypedOutcome::kTaken, -1},
    {u"2*(-(1+2)*3)", TypedOutcome::kTaken, -18},
    {u"-(2-3)*4", TypedOutcome::kTaken, 4},
    {u"-(-(K+1)*2)", TypedOutcome::kTaken, 10},
    {u"-(K+1)*(K-1)/5", TypedOutcome::kTaken, -3},
    {u"-(K+1)*2-1", TypedOutcome::kGrouping, 0, u"-((K+1)*2-1)", u"(-(K+1))*2-1"},
    // Characters by their class. Names are letters of any alphabet, then also digits and "_"; the
    // other blanks (space separators, line separators, vertical tab, form feed) are blanks.
    {u"2*\u041A\u0443\u0441", TypedOutcome::kTaken, 1},  // Кус
    {u"\u03B1/\u041A\u0443\u0441", TypedOutcome::kTaken, 4},  // α/Кус
    {u"K\u000B+1", TypedOutcome::kTaken, 5},
    {u"K\u000C*2", TypedOutcome::kTaken, 8},
    {u"K\u2028+\u205F1\u1680", TypedOutcome::kTaken, 5},
    {u"K\u000B1", TypedOutcome::kEvaluator, 0, u"Неизвестная операция"},  // a blank parts the name
    {u"\u000B\u000C\u2029", TypedOutcome::kEmpty},
    // Dashes and the minus sign are written "-"; digits of other forms and scripts, fractions,
    // superscripts and the signs of * and / have their ASCII forms.
    {u"\u22125", TypedOutcome::kForeign, 0, u"\"\u2212\" (U+2212)", u"-5"},
    {u"K\u22121", TypedOutcome::kForeign, 0, u"\"\u2212\" (U+2212)", u"K-1"},
    {u"K\u20101", TypedOutcome::kForeign, 0, u"\"\u2010\" (U+2010)", u"K-1"},
    {u"K\u20111", TypedOutcome::kForeign, 0, u"\"\u2011\" (U+2011)", u"K-1"},
    {u"K\u20121", TypedOutcome::kForeign, 0, u"\"\u2012\" (U+2012)", u"K-1"},
    {u"K\u20131", TypedOutcome::kForeign, 0, u"\"\u2013\" (U+2013)", u"K-1"},
    {u"K\u20141", TypedOutcome::kForeign, 0, u"\"\u2014\" (U+2014)", u"K-1"},
    {u"K\u20151", TypedOutcome::kForeign, 0, u"\"\u2015\" (U+2015)", u"K-1"},
    {u"K\uFF0D1", TypedOutcome::kForeign, 0, u"\"\uFF0D\" (U+FF0D)", u"K-1"},
    {u"K\uFE631", TypedOutcome::kForeign, 0, u"\"\uFE63\" (U+FE63)", u"K-1"},
    {u"\uFF15", TypedOutcome::kForeign, 0, u"\"\uFF15\" (U+FF15)", u"5"},
    {u"\uFF11\uFF10*K", TypedOutcome::kForeign, 0, u"\"\uFF11\" (U+FF11)", u"10*K"},
    {u"\u0665", TypedOutcome::kForeign, 0, u"\"\u0665\" (U+0665)", u"5"},  // Arabic-Indic five
    // A letter or digit in another width or font would make a name that looks like one the user
    // has: a full-width or mathematical one, or a ligature, is refused with the letters it stands for.
    {u"K\uFF15", TypedOutcome::kForeign, 0, u"\"\uFF15\" (U+FF15)", nullptr},  // K5 would be a new variable
    {u"\uFF2B+1", TypedOutcome::kLetterSign, 0, u"\"\uFF2B\" (U+FF2B)", u"K+1", false, u"\"K\" (U+004B)"},
    {u"2*\xD835\xDC0A", TypedOutcome::kLetterSign, 0, u"\"\xD835\xDC0A\" (U+1D40A)", u"2*K", false,
     u"\"K\" (U+004B)"},
    {u"\uFB01x", TypedOutcome::kForeign, 0, u"\"\uFB01\" (U+FB01)", nullptr},
    {u"2*\uFB01x", TypedOutcome::kForeign, 0, u"\"\uFB01\" (U+FB01)", nullptr},
    {u"\u00BD", TypedOutcome::kForeign, 0, u"\"\u00BD\" (U+00BD)", u"0.5"},
    {u"K*\u2153", TypedOutcome::kForeign, 0, u"\"\u2153\" (U+2153)", u"K*(1/3)"},
    {u"K\u00B2", TypedOutcome::kForeign, 0, u"\"\u00B2\" (U+00B2)", u"K^2"},
    {u"10\u207B\u00B3", TypedOutcome::kForeign, 0, u"\"\u207B\" (U+207B)", u"10^(-3)"},
    {u"2\u00D7K\u00F72", TypedOutcome::kForeign, 0, u"\"\u00D7\" (U+00D7)", u"2*K/2"},
    {u"K\u2082", TypedOutcome::kForeign, 0, u"\"\u2082\" (U+2082)", nullptr},
    {u"K$", TypedOutcome::kForeign, 0, u"\"$\" (U+0024)", nullptr},
    {u"\u0441\u0442\u0430\u0432\u043A\u0430%", TypedOutcome::kForeign, 0, u"\"%\" (U+0025)", nullptr},
    {u"K\u2212\u00A7", TypedOutcome::kForeign, 0, u"\"\u2212\" (U+2212)", nullptr},  // § has no form
    // Invisible characters go from the form: nothing of them is seen or typed.
    {u"K\u00AD1", TypedOutcome::kInvisible, 0, u"U+00AD", nullptr},
    {u"2\u00AD5", TypedOutcome::kInvisible, 0, u"U+00AD", u"25"},
    {u"K\uFEFF+1", TypedOutcome::kInvisible, 0, u"U+FEFF", u"K+1"},
    {u"\u200EK", TypedOutcome::kInvisible, 0, u"U+200E", u"K"},
    {u"K\u0001", TypedOutcome::kInvisible, 0, u"U+0001", u"K"},
    {u"K\xD800", TypedOutcome::kInvisible, 0, u"U+D800", u"K"},  // a lone surrogate
    // Marks and letters nobody sees: a variation selector, the combining grapheme joiner, a
    // Mongolian variation selector, a Hangul filler.
    {u"K\uFE0F+1", TypedOutcome::kInvisible, 0, u"U+FE0F", u"K+1"},
    {u"K\u034F+1", TypedOutcome::kInvisible, 0, u"U+034F", u"K+1"},
    {u"K\u180B+1", TypedOutcome::kInvisible, 0, u"U+180B", u"K+1"},
    {u"K\u3164", TypedOutcome::kInvisible, 0, u"U+3164", u"K"},
    {u"K\xDB40\xDD00", TypedOutcome::kInvisible, 0, u"U+E0100", u"K"},
    // Characters drawn as nothing: the Braille blank, the musical null notehead, the Khitan filler,
    // the object replacement character.
    {u"K\u2800+1", TypedOutcome::kInvisible, 0, u"U+2800", u"K+1"},
    {u"K\xD834\xDD59", TypedOutcome::kInvisible, 0, u"U+1D159", u"K"},
    {u"K\xD81B\xDFE4", TypedOutcome::kInvisible, 0, u"U+16FE4", u"K"},
    {u"K\uFFFC+1", TypedOutcome::kInvisible, 0, u"U+FFFC", u"K+1"},
    // A letter a sign stands for, or one that looks like a name the scheme or the language has,
    // would be a new variable of 1 beside it.
    {u"\u212A+1", TypedOutcome::kLetterSign, 0, u"\"\u212A\" (U+212A)", u"K+1", false,  // the Kelvin sign
     u"\"K\" (U+004B)"},
    {u"\u2126*2", TypedOutcome::kLetterSign, 0, u"\"\u2126\" (U+2126)", nullptr, false,  // the ohm sign: Ω is no
     u"\"\u03A9\" (U+03A9)"},                                                             // variable
    {u"\u212B", TypedOutcome::kLetterSign, 0, u"\"\u212B\" (U+212B)", nullptr, false, u"\"\u00C5\" (U+00C5)"},
    {u"\u041A+1", TypedOutcome::kMisleading, 0,
     u"новая переменная \"\u041A\" (кириллица) похожа на переменную \"K\" (латиница)", u"K+1"},
    {u"\u039A+1", TypedOutcome::kMisleading, 0,
     u"новая переменная \"\u039A\" (греческий алфавит) похожа на переменную \"K\" (латиница)", u"K+1"},
    {u"2*K-\u041A", TypedOutcome::kMisleading, 0,
     u"новая переменная \"\u041A\" (кириллица) похожа на переменную \"K\" (латиница)", u"2*K-K"},
    {u"\u041A*x", TypedOutcome::kMisleading, 0,  // K*x would bring in x
     u"новая переменная \"\u041A\" (кириллица) похожа на переменную \"K\" (латиница)", nullptr},
    {u"Ky\u0441", TypedOutcome::kMisleading, 0,  // Latin K, y and Cyrillic с beside Кус
     u"новая переменная \"Ky\u0441\" (латиница и кириллица) похожа на переменную \"\u041A\u0443\u0441\" (кириллица)",
     u"\u041A\u0443\u0441"},
    {u"\u0430+1", TypedOutcome::kMisleading, 0,  // Cyrillic а beside Greek α
     u"новая переменная \"\u0430\" (кириллица) похожа на переменную \"\u03B1\" (греческий алфавит)", u"\u03B1+1"},
    {u"2*\u0435", TypedOutcome::kMisleading, 0,  // Cyrillic е for the constant e
     u"новая переменная \"\u0435\" (кириллица) похожа на постоянную \"e\" (латиница)", u"2*e"},
    {u"\u0440\u0456/2", TypedOutcome::kMisleading, 0,  // Cyrillic рі
     u"новая переменная \"\u0440\u0456\" (кириллица) похожа на постоянную \"pi\" (латиница)", u"pi/2"},
    {u"2*\u03C0", TypedOutcome::kMisleading, 0, u"новая переменная \"π\" получила бы значение 1, а число π пишется как pi",
     u"2*pi"},
    {u"\u03B1\u0301", TypedOutcome::kTaken, 1},  // another letter: a new name
    {u"k+\u043A", TypedOutcome::kTaken, 2},       // к looks like no letter of the scheme
    {u"I*l", TypedOutcome::kTaken, 1},             // letters of one alphabet are two names
    // Two new names of one text that look alike would be two variables nobody tells apart.
    {u"x1+\u04451", TypedOutcome::kMisleading, 0,  // Cyrillic х1 after Latin x1
     u"новая переменная \"\u04451\" (кириллица) похожа на переменную \"x1\" (латиница)", nullptr},
    // A letter that stands for another in another form is refused as a full-width one is: ϔ is Ϋ
    // (ϒ, a form of Υ, with a diaeresis), ϓ is Ύ, ẛ is ṡ.
    {u"\u03D42", TypedOutcome::kForeign, 0, u"\"\u03D4\" (U+03D4)", nullptr},
    {u"\u03AB+\u03D4", TypedOutcome::kForeign, 0, u"\"\u03D4\" (U+03D4)", nullptr},
    {u"\u03D3", TypedOutcome::kForeign, 0, u"\"\u03D3\" (U+03D3)", nullptr},
    {u"2*\u1E9B", TypedOutcome::kForeign, 0, u"\"\u1E9B\" (U+1E9B)", nullptr},
    // A fraction after a whole number is its part; where its form would join a name or another
    // number, or make one that is no whole number's part, no text is offered.
    {u"1\u00BD", TypedOutcome::kForeign, 0, u"\"\u00BD\" (U+00BD)", u"1.5"},
    {u"-2\u00BC*K", TypedOutcome::kForeign, 0, u"\"\u00BC\" (U+00BC)", u"-2.25*K"},
    {u"2\u2153", TypedOutcome::kForeign, 0, u"\"\u2153\" (U+2153)", u"(2+1/3)"},
    {u"3*1\u2153", TypedOutcome::kForeign, 0, u"\"\u2153\" (U+2153)", u"3*(1+1/3)"},
    {u"K\u00BD", TypedOutcome::kForeign, 0, u"\"\u00BD\" (U+00BD)", nullptr},
    {u"\u00BD3", TypedOutcome::kForeign, 0, u"\"\u00BD\" (U+00BD)", nullptr},
    {u"1.5\u00BD", TypedOutcome::kForeign, 0, u"\"\u00BD\" (U+00BD)", nullptr},
    {u"1e2\u00BD", TypedOutcome::kForeign, 0, u"\"\u00BD\" (U+00BD)", nullptr},
    {u"\u00BD\u00B2", TypedOutcome::kForeign, 0, u"\"\u00BD\" (U+00BD)", u"0.5^2"},
    {u"2\u00B34", TypedOutcome::kForeign, 0, u"\"\u00B3\" (U+00B3)", nullptr},
    {u"2\u2082", TypedOutcome::kForeign, 0, u"\"\u2082\" (U+2082)", nullptr},
    {u"\u00BD\u00D72", TypedOutcome::kForeign, 0, u"\"\u00BD\" (U+00BD)", u"0.5*2"},
};

}  // namespace

// The variables of the scheme the typed texts above are read against.
void FixtureVariables(SchemeVariableTable& table) {
  table.Append(u"K", 4.0);
  table.Append(u"\u041A\u0443\u0441", 0.5);  // Кус
  table.Append(u"\u03B1", 2.0);                // α
}
const std::vector<std::u16string> kFixtureNames = {u"K", u"\u041A\u0443\u0441", u"\u03B1"};

// The fixture's names, then those a taken text brings in, in the order it names them.
std::vector<std::u16string> FixtureNamesAfterTaking(const char16_t* text) {
  SchemeVariableTable table;
  FixtureVariables(table);
  std::vector<std::u16string> names = kFixtureNames;
  for (std::u16string name = FirstUnheldName(text, &table); !name.empty(); name = FirstUnheldName(text, &table)) {
    table.Append(name.c_str(), 1.0);
    names.push_back(name);
  }
  return names;
}

// Every typed text above, as a parameter field reads it: refused with the message of its kind
// (naming the field) and no variable brought in, or taken with its value and kept as it was read.
TEST(TypedExpression, EveryTypedTextMeansWhatItReadsOrIsRefused) {
  const std::u16string gain = u"Параметр \"Коэффициент усиления\"";
  for (const TypedTextCase& c : kTypedTextCases) {
    SchemeVariableTable table;
    FixtureVariables(table);
    const TypedExpression read = ReadTypedExpression(c.text, &table, u"Коэффициент усиления");
    const std::string shown = Utf8(c.text);
    const std::u16string plain = WithPlainBlanks(c.text);
    EXPECT_EQ(Utf8(read.text), Utf8(plain)) << shown << ": the field keeps the text as read";
    EXPECT_EQ(VariableNames(table), c.outcome == TypedOutcome::kTaken ? FixtureNamesAfterTaking(plain.c_str())
                                                                       : kFixtureNames)
        << shown;
    if (c.outcome == TypedOutcome::kTaken) {
      EXPECT_TRUE(read.taken) << shown << ": " << Utf8(read.refusal);
      if (c.throughPow)
        EXPECT_DOUBLE_EQ(read.value, c.value) << shown;
      else
        EXPECT_EQ(read.value, c.value) << shown;
      continue;
    }
    EXPECT_FALSE(read.taken) << shown;
    const std::u16string want = c.outcome == TypedOutcome::kEmpty
                                    ? gain + u" не задан: введите число или выражение"
                                    : gain + u": " + ExpectedTypedReason(c, plain);
    EXPECT_EQ(Utf8(read.refusal), Utf8(want)) << shown;
  }
}

// A table cell reads its text by the same rule, also where the same text is stored in another row
// ("8-2-1" and "1e308*1e308" are, and keep their stored reading there): the refusal names the cell.
TEST(TypedExpression, ATableCellReadsByTheSameRule) {
  blk::PointTable stored;
  ASSERT_TRUE(stored.SetCount(2));
  ASSERT_TRUE(stored.SetTexts(0, u"1", u"8-2-1"));
  ASSERT_TRUE(stored.SetTexts(1, u"2", u"1e308*1e308"));
  blk::StoredRows rows;
  rows.ShowStored(2);
  rows.Append();  // the row the user adds and types into
  for (const TypedTextCase& c : kTypedTextCases) {
    SchemeVariableTable table;
    FixtureVariables(table);
    grid::CellTexts cells;
    cells.Resize(2, 4);
    cells.Set(0, 0, u"Вход");
    cells.Set(1, 0, u"Выход");
    cells.Set(0, 1, u"1");
    cells.Set(1, 1, u"8-2-1");
    cells.Set(0, 2, u"2");
    cells.Set(1, 2, u"1e308*1e308");
    cells.Set(0, 3, u"3");
    cells.Set(1, 3, c.text);
    blk::PointTable prepared;
    const blk::TableCheck check = blk::PrepareTable(cells, &stored, &rows, &table, false, prepared);
    const std::string shown = Utf8(c.text);
    const std::u16string plain = WithPlainBlanks(c.text);
    EXPECT_EQ(VariableNames(table), kFixtureNames) << shown;
    if (c.outcome == TypedOutcome::kTaken) {
      ASSERT_TRUE(check.ok()) << shown << ": " << Utf8(check.message);
      EXPECT_EQ(prepared.points[0].y, 7.0) << shown << ": the stored reading";
      EXPECT_EQ(prepared.points[1].y, std::numeric_limits<double>::infinity()) << shown << ": the stored reading";
      if (c.throughPow)
        EXPECT_DOUBLE_EQ(prepared.points[2].y, c.value) << shown;
      else
        EXPECT_EQ(prepared.points[2].y, c.value) << shown;
      EXPECT_EQ(Utf8(prepared.yTexts[2]), Utf8(plain)) << shown << ": kept as read";
      continue;
    }
    EXPECT_EQ(check.column, 1) << shown;
    EXPECT_EQ(check.row, 3) << shown;
    const std::u16string want = c.outcome == TypedOutcome::kEmpty
                                    ? u"Необходимо заполнить или удалить строку!"
                                    : u"Строка 3, столбец \"Выход\": " + ExpectedTypedReason(c, plain);
    EXPECT_EQ(Utf8(check.message), Utf8(want)) << shown;
  }
}

// The W(s) box reads its text by the same rule (values that are not finite aside, but for "∞"),
// and every name in it must be a variable the scheme holds.
TEST(TypedExpression, TheTransferFunctionBoxReadsByTheSameRule) {
  for (const TypedTextCase& c : kTypedTextCases) {
    if (c.outcome == TypedOutcome::kNotFinite || c.outcome == TypedOutcome::kEmpty) continue;
    SchemeVariableTable table;
    FixtureVariables(table);
    const std::u16string plain = WithPlainBlanks(c.text);
    TransferFunction w;
    const std::u16string refusal = ReadTypedTransferFunction(plain.c_str(), &table, w);
    const std::string shown = Utf8(c.text);
    EXPECT_EQ(VariableNames(table), kFixtureNames) << shown;
    if (c.outcome == TypedOutcome::kTaken) {
      if (!FirstUnheldName(plain.c_str(), &table).empty()) {  // a name the scheme does not hold
        EXPECT_NE(refusal.find(u"не является ни числом, ни переменной активной схемы!"), std::u16string::npos)
            << shown << ": " << Utf8(refusal);
        continue;
      }
      EXPECT_EQ(Utf8(refusal), "") << shown;
      EXPECT_TRUE(w.IsConstant()) << shown;
      if (c.throughPow)
        EXPECT_DOUBLE_EQ(w.GetConstantValue(), c.value) << shown;
      else
        EXPECT_EQ(w.GetConstantValue(), c.value) << shown;
    } else {
      EXPECT_EQ(Utf8(refusal), Utf8(u"W(s): " + ExpectedTypedReason(c, plain))) << shown;
    }
  }
  const struct {
    const char16_t* text;
    const char16_t* readsAs;  // null: taken
    const char16_t* writeAs;
  } withS[] = {
      {u"10/(s+1)^*2", nullptr, u"Неизвестная операция"},
      {u"1/(*s+1)", nullptr, u"Неизвестная операция"},
      {u"1/(s+1)*2", u"1/((s+1)*2)", u"(1/(s+1))*2"},
      {u"1/s/(s+1)", u"1/(s/(s+1))", u"(1/s)/(s+1)"},
      {u"e^-2*s", u"e^0-2*s", u"e^(-2)*s"},
      {u"5*(s+1)/(s^2+2*s+1)", nullptr, nullptr},
      {u"e^(-0.5*s)/(s+1)", nullptr, nullptr},
      {u"-1/(s+1)", nullptr, nullptr},
  };
  for (const auto& c : withS) {
    TransferFunction w;
    const std::u16string refusal = ReadTypedTransferFunction(c.text, nullptr, w);
    const std::string shown = Utf8(c.text);
    if (!c.readsAs && !c.writeAs) {
      EXPECT_EQ(Utf8(refusal), "") << shown;
      continue;
    }
    const std::u16string want =
        c.readsAs ? u"\"" + std::u16string(c.text) + u"\" читается как " + c.readsAs + u"; поставьте скобки: " +
                        c.writeAs
                  : std::u16string(c.writeAs) + u" (введено \"" + c.text + u"\")";
    EXPECT_EQ(Utf8(refusal), Utf8(u"W(s): " + want)) << shown;
  }
  // A Cyrillic letter for s is a name the scheme does not hold that looks like the Laplace variable.
  TransferFunction w;
  EXPECT_EQ(Utf8(ReadTypedTransferFunction(u"1/(\u0455+1)", nullptr, w)),
            Utf8(u"W(s): новая переменная \"\u0455\" (кириллица) похожа на постоянную \"s\" (латиница); введите: "
                 u"1/(s+1) (введено \"1/(\u0455+1)\")"));
}

// A text a scheme stores keeps the evaluator's reading when the scheme loads: "8-2-1" is 8-(2-1).
TEST(TypedExpression, AStoredTextKeepsTheEvaluatorsReadingInALoadedScheme) {
  CMemoryStream stream;
  {
    BlockHarness saved;
    BlockHarness::SetTexts(saved.Add<blk::Proportional>(), {u"8-2-1"});
    ASSERT_TRUE(saved.scheme.Save(&stream, false));
  }
  stream.Seek(0, SEEK_SET);
  BlockHarness loaded;
  ASSERT_TRUE(loaded.scheme.Load(&stream));
  blk::Block* gain = loaded.scheme.firstBlock;
  ASSERT_NE(gain, nullptr);
  loaded.Feed(gain, 0, 1.0);
  ASSERT_TRUE(loaded.Prepare(0.01));
  loaded.Tick(0.01);
  EXPECT_EQ(loaded.Out(gain), 7.0);
}

namespace {

// The text a refusal offers to type ("…; введите: X (введено …)" or "…; введите: X" at its end);
// empty when it offers none.
// The text a refusal offers to type, of any kind: a text for a character, the brackets of a chain
// that groups otherwise, the zero before a point. Empty for none.
std::u16string OfferedText(const std::u16string& refusal) {
  for (const std::u16string mark : {u"; введите: ", u"; поставьте скобки: ", u"с нулём перед точкой: "}) {
    const size_t at = refusal.rfind(mark);
    if (at == std::u16string::npos) continue;
    const size_t from = at + mark.size();
    const size_t typed = refusal.find(u" (введено \"", from);
    return refusal.substr(from, typed == std::u16string::npos ? std::u16string::npos : typed - from);
  }
  return u"";
}

// Texts of nothing but blanks and invisible characters: what no text to type may be.
bool BlankOrInvisibleText(const std::u16string& text) {
  for (char16_t c : text)
    if (!IsInvisibleCharacter(c)) return false;
  return true;
}

// The fields a typed text is read into, each by its rule: any number, the AVR clock (0.01 to 40), a
// step (above 0, at most 0.1), a whole number, a single, a time cell (not below 0) and a parameter
// with limits (0 to 10).
std::vector<std::pair<const char*, NumberFieldRule>> HintFieldRules() {
  const SampleFieldRules rules = MakeSampleFieldRules();
  NumberFieldRule limited;
  limited.minimum = 0;
  limited.maximum = 10;
  return {{"any", rules.any},       {"clock", rules.clock}, {"step", rules.step},
          {"whole", rules.whole},   {"single", rules.single}, {"time", blk::CellRule(true)},
          {"limited", limited}};
}

}  // namespace

// Random texts of digits, operators, names and the characters users paste for them: every text a
// refusal offers to type has more than blanks and is taken by the same field as it stands, as the
// value it names (within the field's limits, not made another), and brings in no variable.
TEST(TypedExpression, EveryOfferedTextIsTakenByTheFieldThatOffersIt) {
  static const char16_t* const kPieces[] = {
      u"1", u"2", u"0", u".", u"+", u"-", u"*", u"/", u"^", u"(", u")", u" ", u",", u"e", u"K", u"x", u"s",
      u"pi", u"\u041A\u0443\u0441", u"\u03B1", u"\u00BD", u"\u2153", u"\u00BC", u"\u00B2", u"\u00B3", u"\u207B",
      u"\u2082", u"\u2212", u"\u2013", u"\uFF15", u"\uFF2B", u"\u212A", u"\u041A", u"\u0435", u"\u03C0", u"\u00AD",
      u"\uFE0F", u"\u00D7", u"\u00F7", u"\u0430", u"\u2126", u"\uFEFF", u"\u00A0", u"\uFF10", u"400", u"5",
  };
  const std::vector<std::pair<const char*, NumberFieldRule>> fields = HintFieldRules();
  std::mt19937 random(20261215);
  int offered[3] = {};
  for (int i = 0; i < 40000; ++i) {
    std::u16string text;
    const int pieces = 1 + static_cast<int>(random() % 6);
    for (int p = 0; p < pieces; ++p) text += kPieces[random() % std::size(kPieces)];
    const auto& field = fields[random() % fields.size()];
    const std::string shown = std::string(field.first) + " " + Utf8(text);
    SchemeVariableTable table;
    FixtureVariables(table);
    const TypedExpression read = ReadTypedText(text.c_str(), &table, u"Ячейка", field.second);
    const std::u16string parameterHint = read.taken ? u"" : OfferedText(read.refusal);
    if (!parameterHint.empty()) {
      ++offered[0];
      EXPECT_FALSE(BlankOrInvisibleText(parameterHint)) << shown << ": " << Utf8(read.refusal);
      const TypedExpression again = ReadTypedText(parameterHint.c_str(), &table, u"Ячейка", field.second);
      EXPECT_TRUE(again.taken && FieldHoldsValue(field.second, again.value))
          << shown << " -> " << Utf8(parameterHint) << ": " << Utf8(again.refusal);
      EXPECT_EQ(VariableNames(table), kFixtureNames) << shown << " -> " << Utf8(parameterHint);
    }
    SchemeVariableTable boxTable;
    FixtureVariables(boxTable);
    TransferFunction w;
    const std::u16string boxRefusal = ReadTypedTransferFunction(text.c_str(), &boxTable, w);
    const std::u16string boxHint = OfferedText(boxRefusal);
    if (!boxHint.empty()) {
      ++offered[1];
      EXPECT_FALSE(BlankOrInvisibleText(boxHint)) << shown << ": " << Utf8(boxRefusal);
      EXPECT_EQ(Utf8(ReadTypedTransferFunction(boxHint.c_str(), &boxTable, w)), "") << shown << " -> " << Utf8(boxHint);
      EXPECT_EQ(VariableNames(boxTable), kFixtureNames) << shown;
    }
    char16_t message[512];
    FormatTypedNumberRefusal(message, 512, text.c_str(), false, NumberFieldTakes(field.second));
    const std::u16string numberHint = OfferedText(message);
    if (!numberHint.empty()) {
      ++offered[2];
      EXPECT_FALSE(BlankOrInvisibleText(numberHint)) << shown;
      EXPECT_TRUE(FieldHoldsAsNamed(field.second, ReadTypedNumber(numberHint.c_str())))
          << shown << " -> " << Utf8(numberHint);
    }
  }
  // Enough texts to type were offered for the check to mean something.
  EXPECT_GT(offered[0], 1000);
  EXPECT_GT(offered[1], 1000);
  EXPECT_GT(offered[2], 100);
}

// A parameter's text to type is offered only where it is more than blanks and the parameter holds
// its value: a dash for the minus offers no -5 where the limits are 0 to 10, nor a negative time
// in a table's time cell; a byte-order mark and a space offer no text of blanks.
TEST(TypedExpression, AHintIsOfferedOnlyWhereTheFieldHoldsItsValue) {
  NumberFieldRule limited;
  limited.minimum = 0;
  limited.maximum = 10;
  const struct {
    const char* field;
    NumberFieldRule rule;
    const char16_t* text;
    const char16_t* hint;  // empty: none
  } cases[] = {
      {"any", {}, u"\u22125", u"-5"},
      {"limited", limited, u"\u22125", u""},
      {"limited", limited, u"\uFF15", u"5"},
      {"limited", limited, u"1\u00BD", u"1.5"},
      {"limited", limited, u"\uFF11\uFF15", u""},
      {"time", blk::CellRule(true), u"\u22125", u""},
      {"time", blk::CellRule(true), u"K+\u22125", u""},         // -1
      {"time", blk::CellRule(true), u"K*2+\u22125", u"K*2+-5"},  // 3
      {"value", blk::CellRule(false), u"\u22125", u"-5"},
      {"single", MakeSampleFieldRules().single, u"1e\u221250", u""},  // a single holds it as 0
      {"single", MakeSampleFieldRules().single, u"1e\u221230", u"1e-30"},
      {"any", {}, u"\uFEFF ", u""},
      {"any", {}, u" \uFEFF\u00A0", u""},
  };
  for (const auto& c : cases) {
    SchemeVariableTable table;
    FixtureVariables(table);
    const TypedExpression read = ReadTypedExpression(c.text, &table, u"T", c.rule);
    EXPECT_FALSE(read.taken) << c.field << " " << Utf8(c.text);
    EXPECT_EQ(Utf8(OfferedText(read.refusal)), Utf8(c.hint)) << c.field << " " << Utf8(c.text) << ": " << Utf8(read.refusal);
  }
}
