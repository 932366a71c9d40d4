// Typed expression texts: the complete reading and the refusals that name the field.
#include "model/typed_expression.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "model/expression.h"
#include "model/format.h"
#include "model/text.h"
#include "model/typed_characters.h"
#include "model/typed_number.h"

namespace {

constexpr const char16_t* kEmptyParameter = u"Параметр \"%s\" не задан: введите число или выражение";
constexpr const char16_t* kParameterField = u"Параметр \"%s\"";
constexpr const char16_t* kDecimalComma = u"дробная часть числа отделяется точкой, а не запятой (введено \"%s\")";
constexpr const char16_t* kGroupedOtherwise = u"\"%s\" читается как %s; поставьте скобки: %s";
constexpr const char16_t* kPointNumber = u"число пишется с нулём перед точкой: %s (введено \"%s\")";
constexpr const char16_t* kPointName = u"имя не может начинаться с точки (введено \"%s\")";
constexpr const char16_t* kEvaluatorRefusal = u"%s (введено \"%s\")";
constexpr const char16_t* kNotFinite = u"значение выражения не является конечным числом (введено \"%s\")";
constexpr const char16_t* kNotWhole = u"введено не целое число (введено \"%s\")";
constexpr const char16_t* kBeyondWhole = u"целое число должно лежать в пределах от %d до %d (введено \"%s\")";
constexpr const char16_t* kForeignCharacter = u"символ %s не допускается в выражении";
constexpr const char16_t* kInvisibleCharacter = u"невидимый символ %s не допускается в выражении";
constexpr const char16_t* kTyped = u" (введено \"%s\")";

}  // namespace

TypedExpression ReadTypedExpression(const char16_t* text, SchemeVariableTable* variables, const char16_t* caption,
                                    bool wholeNumber) {
  if (!caption) caption = u"";
  const std::u16string plain = WithPlainBlanks(text);
  if (IsBlankText(plain.c_str())) return {false, 0.0, FormatString(kEmptyParameter, caption), plain};
  return ReadTypedText(plain.c_str(), variables, FormatString(kParameterField, caption), wholeNumber);
}

TypedExpression ReadTypedText(const char16_t* text, SchemeVariableTable* variables, const std::u16string& field,
                              bool wholeNumber) {
  const std::u16string plain = WithPlainBlanks(text);
  SchemeVariable* lastKnown = variables ? variables->last : nullptr;
  const double value = EvaluateCompleteRealExpression(plain.c_str(), variables);
  if (g_expressionErrorText) return {false, 0.0, field + u": " + TypedRefusal(plain.c_str()), plain};
  // 1e300*1e300 reads to its end but is no value a block can run with; a whole-number field would
  // cut a fraction the user typed, and its 32 bits would make a larger number their limit.
  const int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
  const bool beyondWhole = wholeNumber && std::isfinite(value) && (value < lowest || value > highest);
  const char16_t* refusal = !std::isfinite(value)                    ? kNotFinite
                            : (wholeNumber && !IsWholeNumber(value)) ? kNotWhole
                                                                     : nullptr;
  if (!refusal && !beyondWhole) return {true, value, u"", plain};
  while (variables && variables->last && variables->last != lastKnown) variables->Remove(variables->last);
  const std::u16string why = refusal ? FormatString(refusal, plain.c_str())
                                     : FormatString(kBeyondWhole, static_cast<int>(lowest), static_cast<int>(highest),
                                                    plain.c_str());
  return {false, 0.0, field + u": " + why, plain};
}

std::u16string TypedRefusal(const char16_t* typed) {
  if (!typed) typed = u"";
  if (RefusedAtDecimalComma()) return FormatString(kDecimalComma, typed);
  const CompleteReadingHint& hint = LastCompleteReadingHint();
  if (g_expressionErrorText == kGroupedOtherwiseMessage)
    return FormatString(kGroupedOtherwise, typed, hint.readsAs.c_str(), hint.writeAs.c_str());
  if (g_expressionErrorText == kInfinitySignMessage) return FormatString(kNotFinite, typed);
  if (g_expressionErrorText == kForeignCharacterMessage) {
    std::u16string refusal = FormatString(IsInvisibleCharacter(hint.character) ? kInvisibleCharacter : kForeignCharacter,
                                          ShownCharacter(hint.character).c_str());
    if (!hint.writeAs.empty()) refusal += FormatString(kTypeInsteadMessage, hint.writeAs.c_str());
    return refusal + FormatString(kTyped, typed);
  }
  if (g_expressionErrorText == kPointNameMessage)
    return hint.writeAs.empty() ? FormatString(kPointName, typed)
                                : FormatString(kPointNumber, hint.writeAs.c_str(), typed);
  return FormatString(kEvaluatorRefusal, g_expressionErrorText ? g_expressionErrorText : u"", typed);
}

bool RefusedAtDecimalComma() {
  return g_expressionErrorText && g_expressionErrorPos && *g_expressionErrorPos == u',';
}
