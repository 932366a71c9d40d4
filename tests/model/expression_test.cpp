// Parameter expressions: values, grouping, functions, error texts and positions, variables, and
// hostile texts that must end quickly with an error.
#include "model/expression.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/limits.h"
#include "support/fixtures.h"
#include "support/variable_names.h"

namespace {

// Feeds texts to the expression evaluator and checks values, error messages and the offset at
// which an error is reported, mainly from tables of cases. EvaluateRealExpression yields a plain
// number, EvaluateExpression a transfer function read leniently, and EvaluateCompleteExpression
// one whose text must be used up to its end. The outcome is left in the globals
// g_expressionErrorText and g_expressionErrorPos, so it has to be checked before the next
// evaluation. Evaluating can add unknown names to the variable table passed in, so a table shared
// between cases would carry names from one to the next.
const double kPi = 3.141592653589793;

// A null error text means success, so the messages need a visible word for it.
std::string Show(const char16_t* text) { return Utf8(text ? text : u"<null>"); }

}  // namespace

TEST(Expression, Values) {
  struct Case {
    // Operators of one level group to the right: 8-2-1 is 8-(2-1) = 7, 1-2+3 is 1-(2+3) = -4 and
    // 8/2*2 is 8/(2*2) = 2. A sign reads as 0 followed by the operator, so 2*-3 is 2*0-3 = -3 and
    // 2^-1 is 2^0-1 = 0.
    const char16_t* text;
    // Some results differ from common use: frac subtracts the next integer up, 2.25 - 3 = -0.75,
    // and an empty argument counts as 0. Reading stops quietly at a second operand, so "2 3" is 2,
    // while a stray ")" is passed over: "2)*3+1" is 7.
    double want;
  } cases[] = {
      {u"", 0},         {u"   ", 0},          {u"2+3*4", 14},      {u"(2+3)*4", 20},    {u"2^3^2", 512},
      {u"8-2-1", 7},    {u"1-2+3", -4},       {u"-2-3", 1},        {u"2*-3", -3},       {u"8/2*2", 2},
      {u"sin(PI/2)", 1}, {u"pow(2,3)", 8},    {u"pow(1,2,3)", 1},  {u"sin()", 0},      {u"log(8,2)", 3},
      {u"frac(2.25)", -0.75}, {u"frac(-2.25)", -0.25}, {u"frac(3)", 0}, {u"1.5.7", 1.5}, {u"2 3", 2},
      {u"(2", 2},       {u"2x", 2},           {u"SIN(0)", 0},      {u"E", 2.718281828459045}, {u"pi", kPi},
      {u"Pi", kPi},     {u"1.5e-3", 0.0015},  {u"2E+4", 20000},    {u"2e", 2},          {u"sqrt(16)", 4},
      {u"atan2(1,1)*4", kPi}, {u"arctg2(0,-1)", kPi}, {u"round(2.5)", 3}, {u"round(-2.5)", -3},
      {u"floor(-1.5)", -2}, {u"ceil(1.2)", 2}, {u"abs(-3)+fabs(-1)", 4}, {u"exp2(10)", 1024},
      {u"lg(1000)", 3}, {u"log10(100)", 2},   {u"ln(e)", 1},       {u"log2(8)", 3},     {u"tg(0)+tan(0)", 0},
      {u"arcsin(1)*2", kPi}, {u"acos(-1)", kPi}, {u"exp(0)", 1},   {u"\t2\r\n+ 1", 3},  {u"-(2+3)", -5},
      {u"2^-1", 0},     {u"2)*3+1", 7},   {u"(s+1)/(s+1)", 1},  {u"s/s", 1},         {u"cos(0)*arctan(0)+atan(0)+arccos(1)+asin(0)", 0},
  };
  for (const Case& c : cases) {
    // New for each case, so a name that one text brings in cannot affect the next.
    SchemeVariableTable table;
    const double value = EvaluateRealExpression(c.text, &table);
    EXPECT_EQ(g_expressionErrorText, nullptr) << Show(c.text) << ": " << Show(g_expressionErrorText);
    EXPECT_NEAR(value, c.want, 1e-12) << Show(c.text);
  }
  // Division by zero is no error at this level: the infinity is returned and the error text stays
  // null.
  EXPECT_TRUE(std::isinf(EvaluateRealExpression(u"1/0", nullptr)));
  EXPECT_EQ(g_expressionErrorText, nullptr);
}

TEST(Expression, ErrorTextsAndPositions) {
  struct Case {
    const char16_t* text;
    // A bracket left open is an error only in a function call, and it is reported where the text
    // ends: offset 11 in "2*sin(1+(2)". The plain "(2" of the test above is accepted.
    const char16_t* error;
    int position;  // offset into the text
  } cases[] = {
      {u"pow(2)", u"Неверное число аргументов функции", 4},
      {u"sin(1,2)", u"Неверное число аргументов функции", 4},
      {u"sin 2", u"Требуются аргументы функции", 4},
      {u"sin", u"Требуются аргументы функции", 3},
      {u"sin(s)", u"Невозможно вычислить функцию от этого аргумента", 4},
      {u"1e999", u"Невозможно разобрать число", 0},
      {u"2+1e-400", u"Невозможно разобрать число", 2},
      {u"2,3", u"Неизвестная операция", 1},
      {u"sin(1", u"Не найдена \")\"", 5},
      {u"2*sin(1+(2)", u"Не найдена \")\"", 11},
      {u"s^0.5", u"Невозможно возвести в указанную степень", 1},
      {u"s^(-1)", u"Невозможно возвести в указанную степень", 1},
      {u"1/(T*s+1)", u"Выражение должно приводиться к вещественному числу (не содержать s)!", 0},
      {u"s+e^(-s)", u"Выражение не может быть вычислено!", 0},
      {u"k=2", u"Неизвестная операция", 1},
      {u"?", u"Неизвестная операция", 0},
      {u"a ? b", u"Неизвестная операция", 2},
      {u"sin(=)", u"Неизвестная операция", 4},
      {u"s^1e9", u"Невозможно возвести в указанную степень", 1},
  };
  for (const Case& c : cases) {
    SchemeVariableTable table;
    // A refused text returns 0.0, which is also a valid value, so a caller has to look at the
    // error text to tell the two apart.
    EXPECT_EQ(EvaluateRealExpression(c.text, &table), 0.0) << Show(c.text);
    ASSERT_NE(g_expressionErrorText, nullptr) << Show(c.text);
    EXPECT_EQ(std::u16string(g_expressionErrorText), c.error) << Show(c.text);
    // The error position points into the caller's own text, so the subtraction gives an offset; it
    // means nothing once that text is gone.
    EXPECT_EQ(g_expressionErrorPos - c.text, c.position) << Show(c.text);
    // The NaN variant reports failure in the value itself, so its caller need not read the
    // globals.
    EXPECT_TRUE(std::isnan(EvaluateRealOrNaN(c.text, &table))) << Show(c.text);
  }
}

// A text without s is computed in plain doubles: small constants, large ones and their sums keep
// every bit (the algebra's normal form would zero values up to 1e-6, round 49 through 1/(1/49) and
// overflow near 1e8). NaN is refused; an infinity goes on to the parameter's range check.
TEST(Expression, ConstantsAreExactDoubles) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char16_t* text;
    // Written with the same double operations as the text, so both sides round alike and can be
    // compared exactly, without a tolerance.
    double want;
  } cases[] = {
      {u"4e-7", 4e-7},          {u"1e-7", 1e-7},           {u"1e-7*10", 1e-7 * 10},  {u"1/1e7", 1 / 1e7},
      {u"2e-6-1.5e-6", 2e-6 - 1.5e-6}, {u"-1e-7", -1e-7},  {u"49", 49},              {u"1e9", 1e9},
      {u"1.5e8+1", 150000001},  {u"2*1.5e8", 3e8},         {u"12345.678", 12345.678}, {u"1e-310", 1e-310},
      {u"1/0", inf},            {u"-1/0", -inf},           {u"24^498", inf},         {u"1e300*1e300", inf},
      {u"sin(1e-7)", std::sin(1e-7)}, {u"0.1+0.2", 0.1 + 0.2}, {u"1e-300/1e10", 1e-300 / 1e10},
  };
  for (const Case& c : cases) {
    SchemeVariableTable table;
    const double value = EvaluateRealExpression(c.text, &table);
    EXPECT_EQ(g_expressionErrorText, nullptr) << Show(c.text) << ": " << Show(g_expressionErrorText);
    EXPECT_EQ(value, c.want) << Show(c.text);
    // The comparison above takes 0 and -0 as equal; the sign bit tells them apart.
    EXPECT_EQ(std::signbit(value), std::signbit(c.want)) << Show(c.text);
  }
  // A variable keeps its value bit for bit too.
  SchemeVariableTable table;
  table.Append(u"k", 4e-7);
  EXPECT_EQ(EvaluateRealExpression(u"k*3", &table), 4e-7 * 3);

  for (const char16_t* text : {u"acos(2)", u"sqrt(-1)", u"0/0", u"1/0-1/0", u"log(-1,2)"}) {
    // A NaN, whether from a function outside its domain or from infinity minus infinity, becomes
    // 0.0 with an error placed at the start of the text.
    EXPECT_EQ(EvaluateRealExpression(text, nullptr), 0.0) << Show(text);
    ASSERT_NE(g_expressionErrorText, nullptr) << Show(text);
    EXPECT_EQ(std::u16string(g_expressionErrorText), u"Выражение не может быть вычислено!") << Show(text);
    EXPECT_EQ(g_expressionErrorPos, text) << Show(text);
    EXPECT_TRUE(std::isnan(EvaluateRealOrNaN(text, nullptr))) << Show(text);
  }
}

// Texts with s still go through the algebra and its thresholds: the same transfer functions as
// ever, constants in them included.
TEST(Expression, TextsWithSKeepTheirTransferFunctions) {
  struct Case {
    const char16_t* text;
    // Index i holds the coefficient of s^i. The results are normalised: 20/(s+10) is divided
    // through by 20 into 1/(0.5+0.05*s), and (2*s+4)/(s^2+3*s+2) loses the common factor s+2 and
    // becomes 1/(0.5+0.5*s).
    std::vector<double> numerator, denominator;
    double delay;
  } cases[] = {
      {u"1/(2*s+1)", {1}, {1, 2}, 0},
      {u"20/(s+10)", {1}, {0.5, 0.05}, 0},
      {u"(2*s+4)/(s^2+3*s+2)", {1}, {0.5, 0.5}, 0},
      {u"1e-7+s", {0, 1}, {1}, 0},
      {u"4e-5*s", {0, 4e-5}, {1}, 0},
      {u"4e-7*s", {0}, {1}, 0},  // the algebra's threshold takes the constant first
      {u"49*s", {0, 1 / (1 / 49.0)}, {1}, 0},  // 49 scaled to 1 and back: the algebra's last bit
      {u"2*e^(-0.5*s)", {2}, {1}, 0.5},
      {u"S/s", {1}, {1}, 0},
  };
  for (const Case& c : cases) {
    TransferFunction w;
    EvaluateExpression(w, c.text, nullptr);
    ASSERT_EQ(g_expressionErrorText, nullptr) << Show(c.text);
    // The sizes are asserted first because the loops below index the coefficient arrays by the
    // expected length.
    ASSERT_EQ(w.numerator.degree + 1, static_cast<int>(c.numerator.size())) << Show(c.text);
    ASSERT_EQ(w.denominator.degree + 1, static_cast<int>(c.denominator.size())) << Show(c.text);
    for (size_t i = 0; i < c.numerator.size(); ++i)
      EXPECT_EQ(w.numerator.coefficients[i], c.numerator[i]) << Show(c.text) << " s^" << i;
    for (size_t i = 0; i < c.denominator.size(); ++i)
      EXPECT_EQ(w.denominator.coefficients[i], c.denominator[i]) << Show(c.text) << " s^" << i;
    EXPECT_EQ(w.delay, c.delay) << Show(c.text);
  }
}

TEST(Expression, TransferFunctionsAndDelays) {
  SchemeVariableTable table;
  table.Append(u"T", 2.0);
  TransferFunction w;
  EvaluateExpression(w, u"1/(T*s+1)", &table);
  ASSERT_EQ(g_expressionErrorText, nullptr);
  EXPECT_EQ(w.numerator.degree, 0);
  EXPECT_EQ(w.numerator.coefficients[0], 1.0);
  ASSERT_EQ(w.denominator.degree, 1);
  EXPECT_EQ(w.denominator.coefficients[0], 1.0);
  EXPECT_EQ(w.denominator.coefficients[1], 2.0);

  EvaluateExpression(w, u"e^(-2*s)", &table);
  ASSERT_EQ(g_expressionErrorText, nullptr);
  // The exponent -2*s is kept as a delay of 2, with the sign turned, and not as a polynomial; what
  // remains is the constant 1.
  EXPECT_EQ(w.delay, 2.0);
  EXPECT_EQ(w.GetConstantValue(), 1.0);

  EvaluateExpression(w, u"e^(-0.5*s)/(0.1*s+1)^4", &table);
  ASSERT_EQ(g_expressionErrorText, nullptr);
  EXPECT_EQ(w.denominator.degree, 4);
  EXPECT_EQ(w.delay, 0.5);

  // The exception path: the result is 0 and the position the start of the text.
  const char16_t* text = u"s+e^(-s)";
  // A sum of s and a delayed term cannot be written as one fraction with one delay, so the whole
  // evaluation fails.
  EvaluateExpression(w, text, &table);
  EXPECT_EQ(g_expressionErrorPos, text);
  EXPECT_TRUE(w.numerator.IsZero());

  // A null text gives 0 and leaves the error state as it was.
  EvaluateExpression(w, nullptr, &table);
  EXPECT_NE(g_expressionErrorText, nullptr);
  EXPECT_TRUE(w.numerator.IsZero());
}

// A W(s) typed as a whole must be read to its end; the lenient reading of parameter texts would
// take "5*(s+" for 5·s, "1/(s+1) abc" for 1/(s+1) and "2 3" for 2.
TEST(Expression, CompleteTextsOnly) {
  // 301 digits do not fit the 255 units a token can keep, and the cut number would be a different
  // one, so the text is refused.
  const std::u16string longNumber = u"1" + std::u16string(300, u'0') + u"*s";  // its token is cut
  struct Case {
    std::u16string text;
    // Several of these texts pass the lenient reading: there sin() is 0, pow takes a third
    // argument and 1.5.7 is 1.5. Here each is refused.
    const char16_t* error;
    // A bracket left open is reported at the end of the text, 5 for "5*(s+", but an operator
    // without a right operand at the operator itself, 3 for "5*s+ ".
    int position;
  } cases[] = {
      {u"5*(s+", u"Не найдена \")\"", 5},
      {u"(s+1", u"Не найдена \")\"", 4},
      {u"5*s+ ", u"Выражение не может быть вычислено!", 3},
      {u"1/(s+1)*", u"Выражение не может быть вычислено!", 7},
      {u"(s+1))", u"Неизвестная операция", 5},
      {u"sin(1", u"Не найдена \")\"", 5},  // the parser's own refusal comes first
      {u"1/(s+1) abc", u"Неизвестная операция", 8},
      {u"1/(s+1)abc", u"Неизвестная операция", 7},
      {u"1/(s+1) 5", u"Неизвестная операция", 8},
      {u"2 3", u"Неизвестная операция", 2},
      {u"s s", u"Неизвестная операция", 2},
      {u"2(s+1)", u"Неизвестная операция", 1},
      {u"(s+1)(s+2)", u"Неизвестная операция", 5},
      {u"k(s+1)", u"Неизвестная операция", 1},  // k names no function: not a call
      {u"2x/(s+1)", u"Неизвестная операция", 1},
      {u"sin(1) 2*s", u"Неизвестная операция", 7},
      {u"1.5.7*s", u"Невозможно разобрать число", 0},
      {u"s+2e", u"Невозможно разобрать число", 2},
      {longNumber, u"Невозможно разобрать число", 0},
      {u"pow(2,3,4)*s", u"Неверное число аргументов функции", 4},
      {u"sin 2", u"Требуются аргументы функции", 4},
      {u"sin()+s", u"Неверное число аргументов функции", 3},    // an empty argument: at its "("
      {u"pow(2,,3)*s", u"Неверное число аргументов функции", 3},
      {u"5*(s+)", u"Выражение не может быть вычислено!", 4},    // an operator before ")"
      {u"2**s", u"Неизвестная операция", 2},                     // an operator where an operand begins
      {u"(s+1)*()", u"Выражение не может быть вычислено!", 6},  // empty brackets: at the "("
      {u"2*-3*s", u"Порядок действий отличается от обычного: поставьте скобки", 0},  // 2*0-3*s to the evaluator
      {u".5*s", u"Имя не может начинаться с точки", 0},
  };
  for (const Case& c : cases) {
    SchemeVariableTable table;
    TransferFunction w;
    // The table starts empty, so the count checked below shows any name added before the refusal.
    EvaluateCompleteExpression(w, c.text.c_str(), &table);
    const std::string shown = Utf8(c.text);
    ASSERT_NE(g_expressionErrorText, nullptr) << shown;
    EXPECT_EQ(std::u16string(g_expressionErrorText), c.error) << shown;
    EXPECT_EQ(g_expressionErrorPos - c.text.c_str(), c.position) << shown;
    EXPECT_TRUE(w.numerator.IsZero()) << shown;
    EXPECT_EQ(table.Count(), 0) << shown << ": a refused text brings in no variable";
  }
}

// Whole texts read as the parameter reading reads them.
TEST(Expression, CompleteTextsReadAsBefore) {
  const char16_t* const texts[] = {
      u"5*(s+1)/(s^2+2*s+1)", u" e^(-0.5*s)/(s+1) ", u"2",           u"-1/(s+1)",     u"2*(-3)*s",
      u"k/(T*s+1)",           u"sin(PI/2)*s",       u"pow(2,3)/(s+1)", u"1.5e-3*s+1",   u"2E+4/(s+1)",
      u"(s+1)*(s+2)",         u"K*(2*s+1)/s",       u"log(8,2)/(s+1)", u"((s))",        u"\ts^2\r\n+ 1",
      u"SIN(0)+1/s",          u"sin(0)+s",
  };
  for (const char16_t* text : texts) {
    // Two tables, because a name added by the first reading would already be known to the second
    // and hide a difference between them.
    SchemeVariableTable complete, lenient;
    TransferFunction w, want;
    EvaluateCompleteExpression(w, text, &complete);
    EXPECT_EQ(g_expressionErrorText, nullptr) << Show(text) << ": " << Show(g_expressionErrorText);
    EvaluateExpression(want, text, &lenient);
    EXPECT_EQ(w.numerator.degree, want.numerator.degree) << Show(text);
    EXPECT_EQ(w.denominator.degree, want.denominator.degree) << Show(text);
    for (int i = 0; i <= want.numerator.degree; ++i)
      EXPECT_EQ(w.numerator.Coefficient(i), want.numerator.Coefficient(i)) << Show(text) << " s^" << i << " above";
    for (int i = 0; i <= want.denominator.degree; ++i)
      EXPECT_EQ(w.denominator.Coefficient(i), want.denominator.Coefficient(i)) << Show(text) << " s^" << i << " below";
    EXPECT_EQ(w.delay, want.delay) << Show(text);
    // Compares the order of the names too, which is the order in which they were added.
    EXPECT_EQ(VariableNames(complete), VariableNames(lenient)) << Show(text);
  }
}

// The typed W(s) reads the scheme's variables; only an accepted text adds the names it brings in.
TEST(Expression, RefusedCompleteTextLeavesTheVariables) {
  SchemeVariableTable table;
  table.Append(u"T", 2.0);
  TransferFunction w;
  // In each of these k stands before the fault, so it has been read by the time the text is
  // refused; adding names as they are met would leave it in the table.
  for (const char16_t* refused : {u"k/(T*s+1) x", u"k*(s+", u"k s"}) {
    EvaluateCompleteExpression(w, refused, &table);
    EXPECT_NE(g_expressionErrorText, nullptr) << Show(refused);
    EXPECT_EQ(VariableNames(table), (std::vector<std::u16string>{u"T"})) << Show(refused);
  }
  EvaluateCompleteExpression(w, u"k/(T*s+1)", &table);
  EXPECT_EQ(g_expressionErrorText, nullptr);
  // T was there already and is not added twice; k goes behind it.
  EXPECT_EQ(VariableNames(table), (std::vector<std::u16string>{u"T", u"k"}));
  EXPECT_EQ(w.denominator.degree, 1);
}

// The names a typed W(s) must find among the active scheme's variables: not s, e, PI, nor a
// function's name; every name when there is no table.
TEST(Expression, FirstUnheldName) {
  SchemeVariableTable table;
  table.Append(u"k", 2.0);
  struct Case {
    const char16_t* text;
    bool withTable;
    // An empty name means that nothing is lacking. In "k x" the text could not be evaluated as a
    // whole, yet x is still found.
    const char16_t* name;
  } cases[] = {
      {u"k/(T*s+1)", true, u"T"},   {u"2*k/(s+1)", true, u""},  {u"sin(PI/2)*e^(-k*S)", true, u""},
      {u".5/(s+1)", true, u".5"},   {u"k*k2", true, u"k2"},     {u"k", false, u"k"},
      {u"pow(2,3)/s", false, u""},  {u"", true, u""},           {u"k x", true, u"x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8(FirstUnheldName(c.text, c.withTable ? &table : nullptr)), Utf8(c.name)) << Show(c.text);
  EXPECT_EQ(VariableNames(table), std::vector<std::u16string>{u"k"}) << "the table is only read";
}

TEST(Expression, Variables) {
  SchemeVariableTable table;
  // Both names are unknown and enter the table with the value 1.0, so the product is 1.
  EXPECT_EQ(EvaluateRealExpression(u"k*x", &table), 1.0);
  EXPECT_EQ(VariableNames(table), (std::vector<std::u16string>{u"k", u"x"}));
  EXPECT_EQ(table.first->value, 1.0);
  EXPECT_EQ(table.last->value, 1.0);
  EXPECT_EQ(table.first->table, &table);
  table.Find(u"k")->value = 3.0;
  // Variable names are case-sensitive: k is 3 and K is a new variable with 1.0, which gives 2*3 +
  // 1 = 7.
  EXPECT_EQ(EvaluateRealExpression(u"2*k+K", &table), 7.0);
  // A text that starts with a point is a name and not a number, so this reads a new variable with
  // 1.0 instead of one half.
  EXPECT_EQ(EvaluateRealExpression(u".5", &table), 1.0);
  // The constants are recognised in either case, so each pair cancels, and no variable is added,
  // as the next check shows.
  EXPECT_EQ(EvaluateRealExpression(u"(E-e)+(pi-Pi)+(PI-pI)", &table), 0.0);
  EXPECT_EQ(VariableNames(table), (std::vector<std::u16string>{u"k", u"x", u"K", u".5"}));
  EXPECT_EQ(EvaluateRealExpression(u"Переменная_1 + a.b", &table), 2.0);
  EXPECT_NE(table.Find(u"Переменная_1"), nullptr);
  EXPECT_EQ(table.Find(u"переменная_1"), nullptr);
  // Names are cut at the token buffer: two long names sharing their first 255 units are one.
  std::u16string longA(300, u'a'), longB = std::u16string(255, u'a') + u"b";
  const int before = table.Count();
  EvaluateRealExpression(longA.c_str(), &table);
  EvaluateRealExpression(longB.c_str(), &table);
  // The first name is stored as 255 letters "a"; the second is cut just before its "b" and finds
  // that entry, so two evaluations add one variable.
  EXPECT_EQ(table.Count(), before + 1);
  // Without a table an unknown name reads as 1.0 and nothing is stored.
  EXPECT_EQ(EvaluateRealExpression(u"q*2", nullptr), 2.0);

  // Find: null compares as the empty text; Remove unlinks.
  EXPECT_EQ(table.Find(nullptr), nullptr);
  SchemeVariable* unnamed = table.Append(nullptr, 5.0);
  EXPECT_EQ(table.Find(u""), unnamed);
  table.Remove(table.Find(u"x"));
  EXPECT_EQ(table.Find(u"x"), nullptr);
  EXPECT_EQ(table.first->next->name, std::u16string(u"K"));
  // Removing x must mend the list in both directions: k's next is now K, and K's previous is k.
  EXPECT_EQ(table.first->next->previous, table.first);
}

TEST(Expression, Tokens) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> tokens;
    // 0 marks a number, 1 a name and 2 a single sign, including signs that are no operator, such
    // as "?". "1.2.3" is one number token here, although its value is not a whole reading of it.
    std::vector<int> kinds;
  } cases[] = {
      {u" 1.5e-3+x1", {u"1.5e-3", u"+", u"x1"}, {0, 2, 1}},
      {u"2E+4*T_1", {u"2E+4", u"*", u"T_1"}, {0, 2, 1}},
      {u"1.2.3 a.b .5", {u"1.2.3", u"a.b", u".5"}, {0, 1, 1}},
      {u"k=2?", {u"k", u"=", u"2", u"?"}, {1, 2, 0, 2}},
      {u"(a,b)^c/d", {u"(", u"a", u",", u"b", u")", u"^", u"c", u"/", u"d"}, {2, 1, 2, 1, 2, 2, 1, 2, 1}},
      {u"\t\r\n", {}, {}},
  };
  for (const Case& c : cases) {
    const char16_t* cursor = c.text;
    char16_t buffer[limits::kExpressionTokenCapacity];
    std::vector<std::u16string> tokens;
    std::vector<int> kinds;
    int kind;
    // Each call moves the cursor past the token it returns, so the loop needs no step of its own
    // and ends when only blanks or nothing is left.
    while (NextExpressionToken(cursor, buffer, limits::kExpressionTokenCapacity, &kind)) {
      tokens.push_back(buffer);
      kinds.push_back(kind);
    }
    EXPECT_EQ(tokens, c.tokens) << Show(c.text);
    EXPECT_EQ(kinds, c.kinds) << Show(c.text);
    EXPECT_EQ(*cursor, 0) << Show(c.text);
  }
  // A long token is consumed whole but stored cut.
  const char16_t* cursor = u"abcdef+";
  // Room for three units and the terminating zero, hence "abc"; the cursor still moves past all
  // six letters.
  char16_t small[4];
  ASSERT_TRUE(NextExpressionToken(cursor, small, 4, nullptr));
  EXPECT_EQ(std::u16string(small), u"abc");
  EXPECT_EQ(*cursor, u'+');
}

TEST(Expression, UsesName) {
  struct Case {
    const char16_t* text;
    const char16_t* name;
    // The search ends at a second operand without an operator between, so b in "a b" is not used,
    // but it goes on past signs that evaluation refuses, such as "=" and "?". A name followed by
    // "(" is a function and does not count, even with a blank between.
    bool want;
  } cases[] = {
      {u"k*sin(k2)", u"k2", true}, {u"sin(x)", u"sin", false}, {u"sin(x)", u"x", true},
      {u"a b", u"b", false},       {u"a b", u"a", true},        {u"K", u"k", false},
      {u"k=2", u"k", true},        {u"a=b", u"b", true},       {u"x ? y + z", u"z", true},
      {u"", u"", false},           {nullptr, u"a", false},      {u"2*k", nullptr, false},
      {u"k (1)", u"k", false},     {u"k", u"k", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpressionUsesName(c.text, c.name), c.want) << Show(c.text) << " / " << Show(c.name);
}

TEST(Expression, HostileTextsEndQuicklyWithAnError) {
  std::u16string chain;
  // As operators group to the right, every "1-" opens one more level, so this text nests 100000
  // deep without any bracket.
  for (int i = 0; i < 100000; ++i) chain += u"1-";
  chain += u"1";
  std::u16string calls;
  for (int i = 0; i < 10000; ++i) calls += u"sin(";
  calls += u"1";
  // Closing the calls changes the error: the open ones are refused for the bracket, the closed
  // ones as impossible to evaluate.
  std::u16string closedCalls = calls;
  for (int i = 0; i < 10000; ++i) closedCalls += u")";
  std::u16string parens(100000, u'(');
  parens += u"2";
  struct Case {
    std::u16string text;
    const char16_t* error;  // null: no error expected
  } cases[] = {
      {chain, u"Выражение не может быть вычислено!"},
      {calls, u"Не найдена \")\""},
      {closedCalls, u"Выражение не может быть вычислено!"},
      {parens, nullptr},
      {u"(s+1)^100000", u"Невозможно возвести в указанную степень"},
      {u"e^(-s)^1e9", u"Невозможно возвести в указанную степень"},
      {u"(e^(-s))^1e9", u"Невозможно возвести в указанную степень"},
      {u"((s+1)^100)^100", u"Невозможно возвести в указанную степень"},
      {u"(s+1)^100*(s+1)^100*(s+1)^100", u"Выражение не может быть вычислено!"},
  };
  for (const Case& c : cases) {
    SchemeVariableTable table;
    TransferFunction w;
    EvaluateExpression(w, c.text.c_str(), &table);
    if (c.error) {
      // Only the first 40 units are shown, since the longest text has 200001.
      ASSERT_NE(g_expressionErrorText, nullptr) << Utf8(c.text.substr(0, 40));
      EXPECT_EQ(std::u16string(g_expressionErrorText), c.error) << Utf8(c.text.substr(0, 40));
    } else {
      EXPECT_EQ(g_expressionErrorText, nullptr) << Utf8(c.text.substr(0, 40));
    }
    // The name search must get through the same texts, and "zz" stands in none of them.
    EXPECT_FALSE(ExpressionUsesName(c.text.c_str(), u"zz"));
  }
  // Nesting up to the limit still evaluates.
  std::u16string deep;
  for (int i = 0; i < limits::kMaxExpressionDepth - 1; ++i) deep += u"1-";
  deep += u"1";
  // 1-(1-(1-...)) with an odd number of operators is 0.
  EXPECT_EQ(EvaluateRealExpression(deep.c_str(), nullptr), 0.0);
  EXPECT_EQ(g_expressionErrorText, nullptr);
}

TEST(Expression, FunctionTable) {
  int count = 0;
  const ExpressionFunction* table = GetExpressionFunctions(&count);
  // A function added to the table or taken from it has to be counted here as well.
  ASSERT_EQ(count, 29);
  for (int i = 0; i < count; ++i) {
    // Comparing addresses also proves the names distinct: two entries of one name would both find
    // the same entry, and one of them would fail.
    EXPECT_EQ(FindExpressionFunction(table[i].name), &table[i]);
    // The argument count decides which pointer is used: `one` for a single argument, otherwise
    // `two`, so the matching one must be set.
    EXPECT_TRUE(table[i].argumentCount == 1 ? table[i].one != nullptr : table[i].two != nullptr);
  }
  // Function names are found in any case, unlike variable names.
  EXPECT_NE(FindExpressionFunction(u"LoG10"), nullptr);
  EXPECT_EQ(FindExpressionFunction(u"sinh"), nullptr);
}
