// Helpers of the generator tests.
#include "support/codegen_text.h"

#include <cstdlib>

#include "model/text.h"

// Moves text between Windows-1251 and Unicode, copying each converted buffer into a std::string
// before freeing it; a null conversion result gives an empty string.
std::string Cp1251StreamAsUtf8(const CMemoryStream* stream) {
  // GetSize is not a const method, hence the cast. The conversion then reads these bytes as a C
  // string, up to the first zero byte.
  std::string bytes(reinterpret_cast<const char*>(stream->GetData()), static_cast<size_t>(const_cast<CMemoryStream*>(stream)->GetSize()));
  char16_t* wide = Cp1251ToWide(bytes.c_str());
  char* utf8 = WideToUtf8(wide);
  std::string text = utf8 ? utf8 : "";
  std::free(wide);
  std::free(utf8);
  return text;
}

std::string FinishedText(CMemoryStream* program) {
  if (!program) return "null";
  std::string text = Cp1251StreamAsUtf8(program);
  delete program;
  return text;
}

std::string Cp(const char16_t* text) {
  char* narrow = WideToCp1251(text);
  std::string result = narrow ? narrow : "";
  std::free(narrow);
  return result;
}
