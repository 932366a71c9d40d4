// Typed expression texts: the complete reading, the names that mislead, and the refusals that name
// the field with a text to type only where the field takes it.
#include "model/typed_expression.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/expression.h"
#include "model/expression_tokens.h"
#include "model/format.h"
#include "model/look_alike_index.h"
#include "model/text.h"
#include "model/typed_characters.h"
#include "model/typed_number.h"

namespace {

constexpr const char16_t* kEmptyParameter = u"Параметр \"%s\" не задан: введите число или выражение";
constexpr const char16_t* kParameterField = u"Параметр \"%s\"";
constexpr const char16_t* kDecimalComma = u"дробная часть числа отделяется точкой, а не запятой (введено \"%s\")";
constexpr const char16_t* kGroupedOtherwise = u"\"%s\" читается как %s; поставьте скобки: %s";
constexpr const char16_t* kGroupedOtherwiseUnhinted = u"\"%s\" читается как %s; поставьте скобки";
constexpr const char16_t* kPointNumber = u"число пишется с нулём перед точкой: %s (введено \"%s\")";
constexpr const char16_t* kPointNumberUnhinted = u"число пишется с нулём перед точкой (введено \"%s\")";
constexpr const char16_t* kPointName = u"имя не может начинаться с точки (введено \"%s\")";
constexpr const char16_t* kEvaluatorRefusal = u"%s (введено \"%s\")";
constexpr const char16_t* kNotFinite = u"значение выражения не является конечным числом (введено \"%s\")";
constexpr const char16_t* kNotWhole = u"введено не целое число (введено \"%s\")";
constexpr const char16_t* kBeyondWhole = u"целое число должно лежать в пределах от %d до %d (введено \"%s\")";
constexpr const char16_t* kForeignCharacter = u"символ %s не допускается в выражении";
constexpr const char16_t* kInvisibleCharacter = u"невидимый символ %s не допускается в выражении";
constexpr const char16_t* kLetterSign = u"символ %s означает букву %s и не допускается в выражении";
constexpr const char16_t* kLookAlikeVariable = u"новая переменная %s похожа на переменную %s";
constexpr const char16_t* kLookAlikeConstant = u"новая переменная %s похожа на постоянную %s";
constexpr const char16_t* kPiName = u"новая переменная \"π\" получила бы значение 1, а число π пишется как pi";
constexpr const char16_t* kTyped = u" (введено \"%s\")";
constexpr const char16_t* kTransferFunctionField = u"W(s): ";
constexpr const char16_t* kNameNotHeld = u"\"%s\" не является ни числом, ни переменной активной схемы!";

constexpr const char16_t* kPi = u"\u03C0";
// The spellings of the constants a new name may look like: the language reads them in any case.
constexpr const char16_t* kConstantSpellings[] = {u"e", u"E", u"pi", u"PI", u"Pi", u"pI", u"s", u"S"};

// `typed` with each name `from` (not a call) written `to`.
std::u16string WithNameWritten(const std::u16string& typed, const std::u16string& from, const std::u16string& to) {
  std::u16string written;
  const char16_t* text = typed.c_str();
  const char16_t* cursor = text;
  const char16_t* copied = text;
  expr::Token token;
  while (expr::ReadToken(cursor, token)) {
    if (token.kind != EXPRESSION_TOKEN_IDENTIFIER || from != token.text) continue;
    written.append(copied, token.start);
    written += to;
    copied = cursor;
  }
  return written + copied;
}

// A name of a typed text that misleads: why (without the text), and the text written with the
// name meant; an empty `why` for none.
struct MisleadingName {
  std::u16string why;
  std::u16string writeAs;
};

// The first name of `typed` that the text would bring in (`isNew`) and that misleads: "π", or one
// that looks like a name `held` gives, a constant, or a new name before it in the text. Each name's
// compared form is made once: a scheme of thousands of variables is met once, not once a new name.
MisleadingName FindMisleadingName(const std::u16string& typed, const std::function<bool(const char16_t*)>& isNew,
                                  const std::vector<std::u16string>& held) {
  static const LookAlikeIndex<const char16_t*> constants = [] {
    LookAlikeIndex<const char16_t*> index;
    for (const char16_t* constant : kConstantSpellings) index.Add(constant, constant);
    return index;
  }();
  LookAlikeIndex<size_t> heldIndex, before;
  bool heldIndexed = false;
  const char16_t* cursor = typed.c_str();
  expr::Token token, next;
  bool hasToken = expr::ReadToken(cursor, token);
  while (hasToken) {
    const bool hasNext = expr::ReadToken(cursor, next);
    const bool called = hasNext && next.Is(u'(');
    const std::u16string name = token.text;
    if (token.kind == EXPRESSION_TOKEN_IDENTIFIER && !called && !expr::IsConstantName(token.text) &&
        !FindExpressionFunction(token.text) && isNew(token.text)) {
      if (name == kPi) return {kPiName, WithNameWritten(typed, name, u"pi")};
      const ComparedName compared(token.text);
      const auto other = [&](const auto& e) { return e.name != name; };
      if (const auto* constant = constants.Find(compared, other))
        return {LookAlikeRefusal(kLookAlikeConstant, token.text, constant->owner),
                WithNameWritten(typed, name, constant->name)};
      if (!heldIndexed) {
        for (size_t i = 0; i < held.size(); ++i) heldIndex.Add(held[i].c_str(), i);
        heldIndexed = true;
      }
      const auto* alike = heldIndex.Find(compared, other);
      if (!alike) alike = before.Find(compared, other);
      if (alike)
        return {LookAlikeRefusal(kLookAlikeVariable, token.text, alike->name.c_str()),
                WithNameWritten(typed, name, alike->name)};
      before.Add(token.text, 0);
    }
    token = next;
    hasToken = hasNext;
  }
  return {};
}

std::vector<std::u16string> NamesUpTo(const SchemeVariableTable* variables, const SchemeVariable* last) {
  std::vector<std::u16string> names;
  if (!variables || !last) return names;
  for (const SchemeVariable* v = variables->first; v; v = v->next) {
    names.emplace_back(v->name ? v->name : u"");
    if (v == last) break;
  }
  return names;
}

void RemoveVariablesAfter(SchemeVariableTable* variables, const SchemeVariable* lastKnown) {
  while (variables && variables->last && variables->last != lastKnown) variables->Remove(variables->last);
}

// The refusal of a misleading name, with its text to type where the field takes it.
std::u16string MisleadingNameRefusal(const MisleadingName& name, const std::u16string& typed,
                                     const HintCheck& hintHolds) {
  std::u16string refusal = name.why;
  if (OffersHint(name.writeAs, hintHolds)) refusal += FormatString(kTypeInsteadMessage, name.writeAs.c_str());
  return refusal + FormatString(kTyped, typed.c_str());
}

// How a text fares by the rule of a field, the field's name aside.
struct Outcome {
  bool taken;
  double value;
  std::u16string why;
};

// The rule of typed texts; `offerHints` false where the text is itself a hint being checked.
Outcome ReadByRule(const std::u16string& plain, SchemeVariableTable* variables, const NumberFieldRule& rule,
                   bool offerHints) {
  const bool wholeNumber = rule.wholeNumber;
  SchemeVariable* lastKnown = variables ? variables->last : nullptr;
  // A text to type is offered where this rule takes it, it brings in no variable and the field
  // holds its value.
  const HintCheck hintHolds = [&](const std::u16string& hint) {
    if (!offerHints) return false;
    SchemeVariable* beforeHint = variables ? variables->last : nullptr;
    const Outcome read = ReadByRule(hint, variables, rule, false);
    const bool added = variables && variables->last != beforeHint;
    RemoveVariablesAfter(variables, beforeHint);
    return read.taken && !added && FieldHoldsValue(rule, read.value);
  };
  const double value = EvaluateCompleteRealExpression(plain.c_str(), variables);
  if (g_expressionErrorText) return {false, 0.0, TypedRefusal(plain.c_str(), hintHolds)};
  const std::vector<std::u16string> held = NamesUpTo(variables, lastKnown);
  const auto isNew = [&](const char16_t* name) {
    for (const std::u16string& h : held)
      if (h == name) return false;
    return true;
  };
  const MisleadingName misleading = FindMisleadingName(plain, isNew, held);
  if (!misleading.why.empty()) {
    RemoveVariablesAfter(variables, lastKnown);
    return {false, 0.0, MisleadingNameRefusal(misleading, plain, hintHolds)};
  }
  // 1e300*1e300 reads to its end but is no value a block can run with; a whole-number field would
  // cut a fraction the user typed, and its 32 bits would make a larger number their limit.
  const int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
  const bool beyondWhole = wholeNumber && std::isfinite(value) && (value < lowest || value > highest);
  const char16_t* refusal = !std::isfinite(value)                    ? kNotFinite
                            : (wholeNumber && !IsWholeNumber(value)) ? kNotWhole
                                                                     : nullptr;
  if (!refusal && !beyondWhole) return {true, value, u""};
  RemoveVariablesAfter(variables, lastKnown);
  const std::u16string why = refusal ? FormatString(refusal, plain.c_str())
                                     : FormatString(kBeyondWhole, static_cast<int>(lowest), static_cast<int>(highest),
                                                    plain.c_str());
  return {false, 0.0, why};
}

}  // namespace

TypedExpression ReadTypedExpression(const char16_t* text, SchemeVariableTable* variables, const char16_t* caption,
                                    const NumberFieldRule& rule) {
  if (!caption) caption = u"";
  const std::u16string plain = WithPlainBlanks(text);
  if (IsBlankText(plain.c_str())) return {false, 0.0, FormatString(kEmptyParameter, caption), plain};
  return ReadTypedText(plain.c_str(), variables, FormatString(kParameterField, caption), rule);
}

TypedExpression ReadTypedText(const char16_t* text, SchemeVariableTable* variables, const std::u16string& field,
                              const NumberFieldRule& rule) {
  const std::u16string plain = WithPlainBlanks(text);
  const Outcome read = ReadByRule(plain, variables, rule, true);
  if (read.taken) return {true, read.value, u"", plain};
  return {false, 0.0, field + u": " + read.why, plain};
}

std::u16string ReadTypedTransferFunction(const char16_t* text, SchemeVariableTable* variables, TransferFunction& w) {
  if (!text) text = u"";
  // The text is read whole first (without a table no name is kept); then every name in it must be
  // a variable the scheme holds.
  const auto namesHeld = [&](const char16_t* t) { return FirstUnheldName(t, variables).empty(); };
  const HintCheck hintHolds = [&](const std::u16string& hint) {
    TransferFunction read;
    EvaluateCompleteExpression(read, hint.c_str(), nullptr);
    return !g_expressionErrorText && namesHeld(hint.c_str());
  };
  EvaluateCompleteExpression(w, text, nullptr);
  if (g_expressionErrorText) return kTransferFunctionField + TypedRefusal(text, hintHolds);
  const std::u16string unheld = FirstUnheldName(text, variables);
  if (!unheld.empty()) {
    w.SetConstant(0.0);
    const auto isNew = [&](const char16_t* name) { return !variables || !variables->Find(name); };
    const MisleadingName misleading = FindMisleadingName(text, isNew, NamesUpTo(variables, variables ? variables->last : nullptr));
    if (!misleading.why.empty()) return kTransferFunctionField + MisleadingNameRefusal(misleading, text, hintHolds);
    return FormatString(kNameNotHeld, unheld.c_str());
  }
  EvaluateCompleteExpression(w, text, variables);
  if (g_expressionErrorText) return kTransferFunctionField + TypedRefusal(text, hintHolds);
  return u"";
}

std::u16string TypedRefusal(const char16_t* typed, const HintCheck& hintHolds) {
  if (!typed) typed = u"";
  if (RefusedAtDecimalComma()) return FormatString(kDecimalComma, typed);
  const CompleteReadingHint hint = LastCompleteReadingHint();
  // Every text to type is read back by the field's own rule first: one it would refuse, or that
  // would bring in a variable, is not offered. The check reads an expression, so the refusal's
  // state is kept around it.
  const auto offered = [&]() {
    const char16_t* errorText = g_expressionErrorText;
    const char16_t* errorPos = g_expressionErrorPos;
    const bool holds = OffersHint(hint.writeAs, hintHolds);
    g_expressionErrorText = errorText;
    g_expressionErrorPos = errorPos;
    return holds;
  };
  if (g_expressionErrorText == kGroupedOtherwiseMessage)
    return offered() ? FormatString(kGroupedOtherwise, typed, hint.readsAs.c_str(), hint.writeAs.c_str())
                     : FormatString(kGroupedOtherwiseUnhinted, typed, hint.readsAs.c_str());
  if (g_expressionErrorText == kInfinitySignMessage) return FormatString(kNotFinite, typed);
  if (g_expressionErrorText == kForeignCharacterMessage) {
    std::u16string refusal = FormatString(IsInvisibleCharacter(hint.character) ? kInvisibleCharacter : kForeignCharacter,
                                          ShownCharacter(hint.character).c_str());
    // A sign or another width of a letter (the Kelvin sign, a full-width "Ｋ") is named with the
    // letter it stands for, whether or not a text to type is offered.
    const TypedForm form = TypedFormOf(hint.character);
    size_t units = 0;
    const char32_t letter = form.text ? CharacterAt(form.text, &units) : 0;
    if (letter && !form.text[units] && ClassOfCharacter(letter) == TypedCharacterClass::kLetter)
      refusal = FormatString(kLetterSign, ShownCharacter(hint.character).c_str(), ShownCharacter(letter).c_str());
    if (offered()) refusal += FormatString(kTypeInsteadMessage, hint.writeAs.c_str());
    return refusal + FormatString(kTyped, typed);
  }
  if (g_expressionErrorText == kPointNameMessage)
    return hint.writeAs.empty() ? FormatString(kPointName, typed)
           : offered()          ? FormatString(kPointNumber, hint.writeAs.c_str(), typed)
                                : FormatString(kPointNumberUnhinted, typed);
  return FormatString(kEvaluatorRefusal, g_expressionErrorText ? g_expressionErrorText : u"", typed);
}

bool RefusedAtDecimalComma() {
  return g_expressionErrorText && g_expressionErrorPos && *g_expressionErrorPos == u',';
}
