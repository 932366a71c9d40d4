// The C# generator: a static class with the period dT, the controller's state as static fields,
// a static method Control(@in) and a sample Main; float, double or decimal arithmetic.
#pragma once
#include <string>

#include "codegen/text_language.h"

namespace codegen {

class CSharpLanguage : public TextLanguage {
 public:
  using Var = TextLanguage::Var;

  // The remembered type ("double" at first) with no suffix.
  CSharpLanguage();
  const char16_t* GetName() override { return u"C#"; }
  const char16_t* GetFileExtension() override { return u"cs"; }
  CMemoryStream* Finish() override;
#ifdef DALV_UI
  // The options dialog (its _ui file); false when the user cancelled.
  bool ShowOptions() override;
#endif

  // The options dialog's entries: 0 "float" with "f", 1 "double", 2 "decimal" with "m"; any other
  // entry keeps both. The type is remembered for the next generator, the suffix is not.
  void SelectType(int entry);

  std::string typeName;

 protected:
  // The text generators' literal; false beyond the range of float or decimal.
  bool Literal(double v, std::string& text) override;
  bool SinglePrecision() override { return typeName == "float"; }
};

}  // namespace codegen
