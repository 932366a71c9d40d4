// The numbers the generators state, in every language: a large one reads back to the value in at
// most 24 characters (its fixed form wrote 71 to 309 digits), with the point a real needs.
#include "codegen/text_format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codegen/avr_language.h"
#include "codegen/c_language.h"
#include "codegen/csharp_language.h"
#include "codegen/script_language.h"
#include "codegen/text_language.h"
#include "support/codegen_text.h"
#include "support/large_numbers.h"

namespace {

// The number that follows `marker` in `text`: its digits, point, exponent and signs.
std::string StatedNumberAfter(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  if (at == std::string::npos) return "(no \"" + marker + "\" in " + text + ")";
  const size_t start = at + marker.size();
  const size_t end = text.find_first_not_of("0123456789.e+-", start);
  return text.substr(start, end - start);
}

// The factor a body multiplies by, stated by `language` for `factor`.
std::string StatedFactor(codegen::TextLanguage& language, double factor) {
  if (!language.Begin() || !language.MulConstant(factor)) return "(refused)";
  return StatedNumberAfter(Cp1251StreamAsUtf8(language.body), "*= ");
}

TEST(CodeNumbers, LargeNumbersAreShortAndExactInEveryLanguage) {
  for (const double v : kLargeNumbers) {
    codegen::CLanguage c;
    c.SetOptions("double", "");
    const std::string cFactor = StatedFactor(c, v);
    EXPECT_TRUE(IsShortTextOf(cFactor, v)) << "C";
    EXPECT_NE(cFactor.find('.'), std::string::npos) << cFactor;
    c.dT = v;
    EXPECT_TRUE(IsShortTextOf(StatedNumberAfter(FinishedText(c.Finish()), "#define dT "), v)) << "C period";

    codegen::CSharpLanguage cSharp;
    cSharp.SelectType(1);  // double
    EXPECT_TRUE(IsShortTextOf(StatedFactor(cSharp, v), v)) << "C#";
    cSharp.dT = v;
    EXPECT_TRUE(IsShortTextOf(StatedNumberAfter(FinishedText(cSharp.Finish()), "dT = "), v)) << "C# period";

    codegen::IScriptLanguage script;
    const std::string scriptFactor = StatedFactor(script, v);
    EXPECT_TRUE(IsShortTextOf(scriptFactor, v)) << "script";
    EXPECT_EQ(scriptFactor.find('.'), 1u) << scriptFactor << ": the script reads a real by its point";

    // The AVR code states a double in its comments alone: its factors are below 2^15.
    codegen::AVRAsmLanguage avr;
    avr.SetOptions(8, 0x0004);
    avr.dT = v;
    ASSERT_TRUE(avr.Begin());
    EXPECT_TRUE(IsShortTextOf(StatedNumberAfter(FinishedText(avr.Finish()), Utf8(u"регулятора ")), v)) << "AVR period";
  }
}

// A factor of the AVR code's comment is exact, as the C code's is: 1/512 was "0.00195".
TEST(CodeNumbers, StatedFactorsReadBack) {
  EXPECT_EQ(codegen::FormatExactReal(1.0 / 512, codegen::kStatedDecimals), "0.001953125");
  EXPECT_EQ(codegen::FormatExactReal(0.01, codegen::kStatedDecimals), "0.01000");
  EXPECT_EQ(codegen::FormatExactReal(123456789012.0, codegen::kStatedDecimals), "123456789012.00000");
  EXPECT_EQ(codegen::FormatExactReal(1234567890123.0, codegen::kStatedDecimals), "1234567890123.0");
  EXPECT_EQ(codegen::FormatScriptReal(1e-7), "1.0e-07");
}

}  // namespace
