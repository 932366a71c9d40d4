// Typed parameter texts: the complete reading and the refusals that name the field.
#include "model/typed_expression.h"

#include "model/expression.h"
#include "model/format.h"
#include "model/text.h"

namespace {

constexpr const char16_t* kEmptyParameter = u"Параметр \"%s\" не задан: введите число или выражение";
constexpr const char16_t* kDecimalComma =
    u"Параметр \"%s\": дробная часть числа отделяется точкой, а не запятой (введено \"%s\")";
constexpr const char16_t* kParserRefusal = u"Параметр \"%s\": %s (введено \"%s\")";

}  // namespace

TypedExpression ReadTypedExpression(const char16_t* text, SchemeVariableTable* variables, const char16_t* caption) {
  if (!caption) caption = u"";
  if (IsBlankText(text)) return {false, 0.0, FormatString(kEmptyParameter, caption)};
  const double value = EvaluateCompleteRealExpression(text, variables);
  if (!g_expressionErrorText) return {true, value, u""};
  if (RefusedAtDecimalComma()) return {false, 0.0, FormatString(kDecimalComma, caption, text)};
  return {false, 0.0, FormatString(kParserRefusal, caption, g_expressionErrorText, text)};
}

bool RefusedAtDecimalComma() {
  return g_expressionErrorText && g_expressionErrorPos && *g_expressionErrorPos == u',';
}
