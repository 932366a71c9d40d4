// W(s) of a contour for the transfer-function window: the computation by point names and the copy
// texts, parsed back and compared with Octave's zpkdata and dcgain (tools/gen_frequency_reference.m).
#include "analysis/contour_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/generators.h"
#include "blocks/linear.h"
#include "model/points.h"
#include "model/root_forms.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/frequency_checks.h"
#include "support/reference_data.h"

namespace {

// Returns what the copy writer put into a memory stream. The check is an EXPECT because ASSERT
// cannot be used in a function that returns a value.
std::u16string PolynomialText(const TransferFunction& w) {
  CMemoryStream stream;
  EXPECT_TRUE(WriteTransferFunctionCopyText(&stream, w));
  return StreamText(stream);
}

// The factored text takes two steps: PrepareFactoredForm cancels common roots and forms the
// factors, and the writer then prints that result, not w itself.
std::u16string FactoredText(const TransferFunction& w) {
  FactoredTransferFunction f;
  PrepareFactoredForm(w, f);
  CMemoryStream stream;
  EXPECT_TRUE(WriteFactoredCopyText(&stream, f));
  return StreamText(stream);
}

// Builds W(s) from the reference coefficients. They are copied in place, so the lists must run
// from the constant term upwards, as Polynomial's do: {2, 1} is s + 2.
TransferFunction FromOctave(const std::string& name) {
  const std::vector<double>& num = FrequencyOctave().Get("wtext." + name + ".num");
  const std::vector<double>& den = FrequencyOctave().Get("wtext." + name + ".den");
  Polynomial n, d;
  // The degree has to be set before the copy, which writes through the raw coefficient pointer;
  // three numbers make degree 2.
  n.SetDegree(static_cast<int>(num.size()) - 1);
  d.SetDegree(static_cast<int>(den.size()) - 1);
  std::copy(num.begin(), num.end(), n.coefficients);
  std::copy(den.begin(), den.end(), d.coefficients);
  TransferFunction w(n, d);
  w.Normalize();
  return w;
}

// Parses the text back and compares sorted roots by index, so the reference lists must be in the
// same order as SortedRoots gives.
void ExpectMatchesOctave(const std::string& name, const std::u16string& text, double tolerance) {
  TransferFunction w = ParseCopiedTransferFunction(text);
  const std::vector<double> zeros = SortedRoots(w.numerator), poles = SortedRoots(w.denominator);
  const std::vector<double>& octaveZeros = FrequencyOctave().Get("wtext." + name + ".zeros");
  const std::vector<double>& octavePoles = FrequencyOctave().Get("wtext." + name + ".poles");
  // Different sizes end this helper before the loops could index past the shorter list; the
  // calling test goes on with its next text.
  ASSERT_EQ(zeros.size(), octaveZeros.size()) << name << " " << Utf8(text);
  ASSERT_EQ(poles.size(), octavePoles.size()) << name << " " << Utf8(text);
  for (size_t i = 0; i < zeros.size(); ++i)
    EXPECT_NEAR(zeros[i], octaveZeros[i], tolerance) << name << " zero " << i << " " << Utf8(text);
  for (size_t i = 0; i < poles.size(); ++i)
    EXPECT_NEAR(poles[i], octavePoles[i], tolerance) << name << " pole " << i << " " << Utf8(text);
  // Zeros and poles do not fix the gain: 2/(s + 1) and 3/(s + 1) have the same roots, and the DC
  // value tells them apart.
  EXPECT_NEAR(w.GetConstantValue(), FrequencyOctave().Get("wtext." + name + ".dc").at(0), tolerance) << name << " " << Utf8(text);
}

}  // namespace

// The parenthesis and denominator rules of the polynomial form.
TEST(ContourTransferText, PolynomialForm) {
  // Coefficients run from the constant term up, and the third argument is the delay. A sum gets
  // parentheses when something stands beside it: s + 1 alone has none, but with a delay it becomes
  // (s + 1) * exp(...). The single term 2* s gets none even as a denominator.
  struct Case {
    TransferFunction w;
    const char16_t* text;
  } const cases[] = {
      {TransferFunction(Polynomial({2}), Polynomial({1, 1})), u"W(s) = 2 / (s + 1)"},
      {TransferFunction(Polynomial({2, 1}), Polynomial({1})), u"W(s) = (s + 2) / 1"},
      {TransferFunction(Polynomial({1, 1}), Polynomial({1})), u"W(s) = s + 1"},
      {TransferFunction(Polynomial({3}), Polynomial({1})), u"W(s) = 3 / 1"},
      {TransferFunction(Polynomial({1}), Polynomial({1}), 0.5), u"W(s) = 1 * exp(-s * 0.5)"},
      {TransferFunction(Polynomial({1, 1}), Polynomial({1}), 0.5), u"W(s) = (s + 1) * exp(-s * 0.5)"},
      {TransferFunction(Polynomial({2}), Polynomial({1, 1}), 0.5), u"W(s) = 2 / (s + 1) * exp(-s * 0.5)"},
      {TransferFunction(Polynomial({2}), Polynomial({0, 2})), u"W(s) = 2 / 2* s"},
      {TransferFunction(0.0), u"W(s) = 0 / 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(PolynomialText(c.w), c.text) << Utf8(c.text);
}

// Both texts parse back to Octave's zeros, poles and DC gain within 1e-9 (systems whose
// coefficients and factors are short decimals: the texts round to six decimals).
TEST(ContourTransferText, TextsParseBackToOctave) {
  for (const char* name : {"fb", "lead", "double"}) {
    // Both texts come from the same W(s), so if just one of them fails, the fault lies in that
    // form's writing or parsing.
    const TransferFunction w = FromOctave(name);
    ExpectMatchesOctave(name, PolynomialText(w), 1e-9);
    ExpectMatchesOctave(name, FactoredText(w), 1e-9);
  }
  // A pure gain has no factors and no denominator here, whereas the polynomial form writes 3 / 1.
  EXPECT_EQ(FactoredText(TransferFunction(3.0)), u"W(s) = 3");
  const std::u16string delayed = FactoredText(TransferFunction(Polynomial({2}), Polynomial({1, 1}), 0.25));
  // 17 is the length of the expected ending, so the check covers the delay and leaves the factors
  // before it open.
  EXPECT_EQ(delayed.substr(delayed.size() - 17), u" * exp(-s * 0.25)") << Utf8(delayed);
}

// Roots that cancel only within the root tolerance are gone before the factors are formed.
TEST(ContourTransferText, FactoredFormCancelsNearRoots) {
  TransferFunction w(Polynomial({1 + 1e-9, 1}), Polynomial({2, 3, 1}));  // (s + 1 + 1e-9)/((s + 1)(s + 2))
  FactoredTransferFunction f;
  PrepareFactoredForm(w, f);
  // No zero is left, and of the two poles just the one at -2 remains.
  EXPECT_EQ(f.numerator.count, 0);
  ASSERT_EQ(f.denominator.count, 1);
  EXPECT_NEAR(f.denominator.factors[0].b, 0.5, 1e-9);
  // What remains is 1/(s + 2) = 0.5/(0.5s + 1): factors are scaled to a constant term of 1, so the
  // gain and the coefficient of s are both 0.5.
  EXPECT_NEAR(f.numerator.gain, 0.5, 1e-9);
}

// "Вывести" by names: messages, focus answers and the result.
TEST(ContourTransferFunction, ByPointNames) {
  BlockHarness h;
  auto* generator = h.Add<blk::IdentityGenerator>();
  auto* lag = h.Add<blk::Aperiodic>();
  // The lag is 2/(s + 1), which gives the pole -1 and the DC gain 2 expected at the end.
  BlockHarness::SetTexts(lag, {u"2", u"1"});
  auto* a = h.Add<blk::Point>();
  a->SetName(u"a");
  auto* b = h.Add<blk::Point>();
  b->SetName(u"b");
  BlockHarness::Connect(generator, 0, a, 0);
  BlockHarness::Connect(generator, 0, lag, 0);
  BlockHarness::Connect(lag, 0, b, 0);

  // A null name stands for nothing chosen in that list. The name "old" belongs to no point in the
  // scheme and must be refused with the focus on its list.
  struct Case {
    const char16_t* from;
    const char16_t* to;
    ContourAnswer answer;
    const char16_t* message;
  } const cases[] = {
      {nullptr, u"b", ContourAnswer::kFocusFromList, u"Выберите точку начала контура!"},
      {u"a", nullptr, ContourAnswer::kFocusToList, u"Выберите точку конца контура"},
      {u"a", u"old", ContourAnswer::kFocusToList, u"Точка \"old\" не найдена!"},
      {u"a", u"b", ContourAnswer::kAccepted, nullptr},
  };
  for (const Case& c : cases) {
    h.notifier.Clear();
    // A marker gain of 7, set anew for each case: after a refusal it must still be there, which
    // shows that the output is written on success alone.
    TransferFunction w(7.0);
    EXPECT_EQ(CalculateContourTransferFunction(&h.scheme, c.from, c.to, w), c.answer);
    if (c.message) {
      // Stops before element 0 is read if there was no message, and also catches a refusal that
      // reports twice.
      ASSERT_EQ(h.notifier.Messages().size(), 1u);
      EXPECT_EQ(h.notifier.Messages()[0], c.message);
      EXPECT_EQ(w.GetConstantValue(), 7.0);
    } else {
      EXPECT_TRUE(h.notifier.Messages().empty());
      ZeroPoleForm form;
      // The zero-pole form exposes the roots, so the result is checked by its pole and DC gain and
      // does not depend on how the coefficients are scaled.
      form.AssignTransferFunction(w);
      ASSERT_EQ(form.denominator.count, 1);
      EXPECT_NEAR(form.denominator.roots[0].real(), -1, 1e-12);
      EXPECT_NEAR(w.GetConstantValue(), 2, 1e-12);
    }
  }
}
