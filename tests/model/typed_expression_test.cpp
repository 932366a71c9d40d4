// Parameter texts typed into a block's field: read to their end and to a real number, or refused
// with the parser's message naming the field; a refused text brings in no variable.
#include "model/typed_expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  };
  for (const Case& c : cases) {
    SchemeVariableTable table;
    table.Append(u"K", 4.0);
    const TypedExpression read = ReadTypedExpression(c.text, &table, u"Коэффициент усиления", c.wholeNumber);
    const std::string shown = Utf8(c.text);
    EXPECT_EQ(read.taken, c.taken) << shown;
    if (c.taken) {
      EXPECT_DOUBLE_EQ(read.value, c.value) << shown;
    }
    EXPECT_EQ(Utf8(read.refusal), Utf8(c.refusal)) << shown;
    EXPECT_EQ(VariableNames(table), c.variables) << shown;
  }
}
