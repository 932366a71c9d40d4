// Fuzz target: arbitrary UTF-16 texts through the expression evaluator (lenient and as a whole
// typed W(s), with the refusals of typed texts and numbers) and the name scan; the values that
// come out go on through the root finder, the factor forms and their text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/expression.h"
#include "model/factor_forms.h"
#include "model/transfer_function_text.h"
#include "model/typed_expression.h"
#include "model/typed_number.h"

namespace {

// Degrees above this only make the run slower, not different.
constexpr int kMaxFuzzedDegree = 24;
// A refusal's buffer, as the fields give it.
constexpr size_t kFuzzedRefusalLength = 160;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Even inputs as UTF-16 units, odd ones byte by byte so ASCII texts are easy to reach.
  std::u16string text;
  if (size % 2 == 0) {
    text.resize(size / 2);
    if (size) std::memcpy(&text[0], data, size);
  } else {
    for (size_t i = 0; i < size; ++i) text.push_back(static_cast<char16_t>(data[i]));
  }
  // The evaluator reads up to the terminator, so an embedded zero ends the text.
  const char16_t* p = text.c_str();
  SchemeVariableTable variables;
  variables.Append(u"k", 2.0);
  TransferFunction w;
  EvaluateExpression(w, p, &variables);
  EvaluateRealOrNaN(p, &variables);
  // The typed W(s): a refused text leaves the table as it was.
  const int known = variables.Count();
  TransferFunction typed;
  EvaluateCompleteExpression(typed, p, &variables);
  if (g_expressionErrorText && variables.Count() != known) std::abort();
  // The refusal says the character, or the text to type, of whatever was typed; the readers of the
  // W(s) box and of a parameter offer only texts they take, and never grow the table on a refusal.
  if (g_expressionErrorText) TypedRefusal(p, nullptr);
  if (!ReadTypedTransferFunction(p, &variables, typed).empty() && variables.Count() != known) std::abort();
  const int beforeParameter = variables.Count();
  if (!ReadTypedText(p, &variables, u"k").taken && variables.Count() != beforeParameter) std::abort();
  char16_t numberRefusal[kFuzzedRefusalLength];
  FormatTypedNumberRefusal(numberRefusal, kFuzzedRefusalLength, p, false, NumberFieldTakes({}));
  ExpressionUsesName(p, u"k");
  ExpressionUsesName(p, variables.last ? variables.last->name : nullptr);
  if (w.numerator.degree <= kMaxFuzzedDegree && w.denominator.degree <= kMaxFuzzedDegree) {
    ZeroPoleForm zeroPole;
    zeroPole.AssignTransferFunction(w);
    double response[2];
    zeroPole.GetFrequencyResponse(response, 1.0);
    FactoredTransferFunction factored;
    factored.InitFromTransferFunction(w);
    CMemoryStream text;
    WritePolynomialText(&text, w.numerator);
    WriteFactorsText(&text, factored.numerator);
    WriteFactorsText(&text, factored.denominator);
  }
  return 0;
}
