// Typed parameter texts: the complete reading and the refusals that name the field.
#include "model/typed_expression.h"

#include "model/expression.h"
#include "model/format.h"

namespace {

constexpr const char16_t* kEmptyParameter = u"Параметр \"%s\" не задан: введите число или выражение";
constexpr const char16_t* kDecimalComma =
    u"Параметр \"%s\": дробная часть числа отделяется точкой, а не запятой (введено \"%s\")";
constexpr const char16_t* kParserRefusal = u"Параметр \"%s\": %s (введено \"%s\")";

bool IsBlankText(const char16_t* text) {
  for (; text && *text; ++text)
    if (*text != u' ' && *text != u'\t' && *text != u'\r' && *text != u'\n') return false;
  return true;
}

}  // namespace

TypedExpression ReadTypedExpression(const char16_t* text, SchemeVariableTable* variables, const char16_t* caption) {
  if (!caption) caption = u"";
  if (IsBlankText(text)) return {false, 0.0, FormatString(kEmptyParameter, caption)};
  const double value = EvaluateCompleteRealExpression(text, variables);
  if (!g_expressionErrorText) return {true, value, u""};
  if (g_expressionErrorPos && *g_expressionErrorPos == u',')
    return {false, 0.0, FormatString(kDecimalComma, caption, text)};
  return {false, 0.0, FormatString(kParserRefusal, caption, g_expressionErrorText, text)};
}
