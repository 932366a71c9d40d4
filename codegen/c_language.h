// The C/C++ generator: a function Control(in) in the chosen numeric type, floating or integer
// arithmetic with fixed-point multiplication, with its globals and a sample main program.
#pragma once
#include <string>

#include "codegen/text_language.h"

namespace codegen {

class CLanguage : public TextLanguage {
 public:
  using Var = TextLanguage::Var;

  // Type and suffix from the remembered options ("float" and none at first).
  CLanguage();
  const char16_t* GetName() override { return u"C/C++"; }
  const char16_t* GetFileExtension() override { return u"c"; }
  CMemoryStream* Finish() override;
#ifdef DALV_UI
  // The options dialog (its _ui file); false when the user cancelled.
  bool ShowOptions() override;
#endif

  // The options as the dialog sets them: the type (cut to 15 characters) decides the arithmetic,
  // the suffix (cut to 3) follows every literal. Both are remembered for the next generator.
  void SetOptions(const char* type, const char* constantSuffix);
  // The suffix the options dialog proposes for a type: "f", "L", "LL" or none.
  static const char* DefaultSuffix(const char* type);

  bool AccumulateLimitedPerDT(const char* variable, double limit) override;
  bool MulConstant(double factor) override;
  bool MulConstantDT(double factor) override;
  bool MulConstantPerDT(double factor) override;

  std::string typeName;
  bool floatMode = true;

 protected:
  bool Literal(double v, std::string& text) override;
  bool ThresholdLiteral(double x, std::string& text) override;
  bool SinglePrecision() override { return typeName == "float"; }
  bool IsZeroConstant(double v) override;
  std::string ZeroLiteral() override { return (floatMode ? "0.0" : "0") + suffix; }
  bool TruncatesInitialValues() override { return !floatMode; }

 private:
  // Integer arithmetic: the fixed-point forms of a multiplication by a real factor.
  bool MulConstantFixed(double factor);
};

// Whether a C type name gives floating arithmetic ("float", "double", "long double").
bool IsFloatingCType(const char* type);

}  // namespace codegen
