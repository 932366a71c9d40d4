// Typed parameter texts: the complete reading and the refusals that name the field.
#include "model/typed_expression.h"

#include <cmath>

#include "model/expression.h"
#include "model/format.h"
#include "model/text.h"
#include "model/typed_number.h"

namespace {

constexpr const char16_t* kEmptyParameter = u"Параметр \"%s\" не задан: введите число или выражение";
constexpr const char16_t* kDecimalComma =
    u"Параметр \"%s\": дробная часть числа отделяется точкой, а не запятой (введено \"%s\")";
constexpr const char16_t* kParserRefusal = u"Параметр \"%s\": %s (введено \"%s\")";
constexpr const char16_t* kNotFinite = u"Параметр \"%s\": значение выражения не является конечным числом (введено \"%s\")";
constexpr const char16_t* kNotWhole = u"Параметр \"%s\": введено не целое число (введено \"%s\")";

}  // namespace

TypedExpression ReadTypedExpression(const char16_t* text, SchemeVariableTable* variables, const char16_t* caption,
                                    bool wholeNumber) {
  if (!caption) caption = u"";
  if (IsBlankText(text)) return {false, 0.0, FormatString(kEmptyParameter, caption)};
  SchemeVariable* lastKnown = variables ? variables->last : nullptr;
  const double value = EvaluateCompleteRealExpression(text, variables);
  if (g_expressionErrorText) {
    if (RefusedAtDecimalComma()) return {false, 0.0, FormatString(kDecimalComma, caption, text)};
    return {false, 0.0, FormatString(kParserRefusal, caption, g_expressionErrorText, text)};
  }
  // 1e300*1e300 reads to its end but is no value a block can run with; a whole-number field would
  // cut a fraction the user typed.
  const char16_t* refusal = !std::isfinite(value)                    ? kNotFinite
                            : (wholeNumber && !IsWholeNumber(value)) ? kNotWhole
                                                                     : nullptr;
  if (!refusal) return {true, value, u""};
  while (variables && variables->last && variables->last != lastKnown) variables->Remove(variables->last);
  return {false, 0.0, FormatString(refusal, caption, text)};
}

bool RefusedAtDecimalComma() {
  return g_expressionErrorText && g_expressionErrorPos && *g_expressionErrorPos == u',';
}
