// W(s) of a contour by point names, its factored form and its copy texts.
#include "analysis/contour_transfer.h"

#include <cmath>

#include "analysis/limits.h"
#include "model/block.h"
#include "model/notifier.h"
#include "model/path_solver.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/transfer_function_text.h"

namespace L = analysis_limits;

namespace {

// Computes W(s) between two points given by name and writes it to a stream as polynomials or as
// factors. The computation checks the scheme, looks up both points, aligns the step and only then
// solves the path; a refusal is shown to the user at the step that found it and returned as an
// answer. The two writers carry `ok` from step to step, so nothing more is written once a text
// write has failed.
constexpr const char16_t* kErrorCaption = u"Ошибка";
// A constant denominator is left out when N0/D0 is this close to 1.
constexpr double kUnitRatio = 1e-11;

// The point named by a list's selection: null (after the message, when one is given) for an empty
// selection or a name no point carries any more.
blk::Point* FindSelectedPoint(Scheme* root, const char16_t* name, const char16_t* message) {
  if (!name) {
    if (message) ShowError(message, kErrorCaption);
    return nullptr;
  }
  char16_t text[L::kPointNameChars];
  FormatText(text, L::kPointNameChars, u"%s", name);
  if (blk::Point* point = root->FindPoint(text, nullptr)) return point;
  char16_t missing[L::kPointMessageChars];
  FormatText(missing, L::kPointMessageChars, u"Точка \"%s\" не найдена!", text);
  ShowError(missing, kErrorCaption);
  return nullptr;
}

bool WriteDelay(CStream* stream, double delay) {
  // Written as a negation so that a NaN delay is left out like zero or a negative one. Leaving it
  // out counts as success.
  if (!(delay > 0)) return true;
  char16_t number[kCoefficientBufferSize];
  return stream->WPrintf(u" * exp(-s * %s)", FormatCoefficient(delay, number));
}

}  // namespace

ContourAnswer CalculateContourTransferFunction(Scheme* root, const char16_t* fromName, const char16_t* toName,
                                               TransferFunction& result) {
  if (blk::Block* failing = root->Check()) {
    GetNotifier().ShowBlock(failing);
    return ContourAnswer::kRefused;
  }
  // The start is looked up first: with both points missing, only the start is reported and
  // focused.
  blk::Point* from = FindSelectedPoint(root, fromName, u"Выберите точку начала контура!");
  if (!from) return ContourAnswer::kFocusFromList;
  blk::Point* to = FindSelectedPoint(root, toName, u"Выберите точку конца контура");
  if (!to) return ContourAnswer::kFocusToList;
  AlignCalcStepWithRoot(root);
  try {
    // Works on a local, so an exception halfway leaves the caller's result as it was.
    TransferFunction w;
    GetPathTransferFunction(w, from, to);
    result.Assign(w);
  } catch (const TransferFunctionError& e) {
    // The solver's own errors carry a message fit for the user; anything else thrown gets the
    // general text below.
    ShowError(e.message, kErrorCaption);
    return ContourAnswer::kRefused;
  } catch (...) {
    ShowError(u"Ошибка в расчетах!", kErrorCaption);
    return ContourAnswer::kRefused;
  }
  return ContourAnswer::kAccepted;
}

void PrepareFactoredForm(const TransferFunction& w, FactoredTransferFunction& factored) {
  factored.InitFromTransferFunction(w);
}

bool WriteTransferFunctionCopyText(CStream* stream, const TransferFunction& w) {
  const Polynomial& n = w.numerator;
  const Polynomial& d = w.denominator;
  const bool showDenominator = !(d.degree <= 0 && std::fabs(n.Coefficient(0) / d.Coefficient(0) - 1.0) < kUnitRatio);
  // A sum needs parentheses when something follows it: without them the division or the exp factor
  // would apply to its last term alone. A single term, or a sum that ends the formula, goes
  // without.
  const bool numeratorInParentheses = (showDenominator || w.delay > 0) && n.CountTerms() >= 2;
  bool ok = stream->WriteWText(u"W(s) = ");
  ok = ok && (!numeratorInParentheses || stream->WriteWText(u"("));
  if (ok) WritePolynomialText(stream, n);
  ok = ok && (!numeratorInParentheses || stream->WriteWText(u")"));
  if (ok && showDenominator) {
    // The first term alone would be divided if a sum such as 2s + 1 stood bare after the slash.
    const bool denominatorInParentheses = d.CountTerms() > 1;
    ok = stream->WriteWText(denominatorInParentheses ? u" / (" : u" / ");
    if (ok) WritePolynomialText(stream, d);
    ok = ok && (!denominatorInParentheses || stream->WriteWText(u")"));
  }
  return ok && WriteDelay(stream, w.delay);
}

bool WriteFactoredCopyText(CStream* stream, const FactoredTransferFunction& f) {
  bool ok = stream->WriteWText(u"W(s) = ");
  if (ok) WriteFactorsText(stream, f.numerator);
  // An exact comparison: a gain of 2 without factors, or a gain of 1 with at least one factor, is
  // still written.
  if (ok && !(f.denominator.gain == 1.0 && f.denominator.count == 0)) {
    ok = stream->WriteWText(u" / (");
    if (ok) WriteFactorsText(stream, f.denominator);
    ok = ok && stream->WriteWText(u")");
  }
  return ok && WriteDelay(stream, f.delay);
}
