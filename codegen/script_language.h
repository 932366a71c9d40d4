// The script-language generator: a script for a script block with the input port in and the
// output port out: the globals' initial values, then an endless loop that computes out from in
// and sleeps one controller period.
#pragma once

#include "codegen/text_language.h"

namespace codegen {

class IScriptLanguage : public TextLanguage {
 public:
  using Var = TextLanguage::Var;

  IScriptLanguage();
  const char16_t* GetName() override { return u"IScript"; }
  const char16_t* GetFileExtension() override { return u"i"; }
  CMemoryStream* Finish() override;

 protected:
  // FormatScriptReal's text; false for a value the script cannot state.
  bool Literal(double v, std::string& text) override;
};

}  // namespace codegen
