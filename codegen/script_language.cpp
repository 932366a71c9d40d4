// The script-language generator's numbers and program frame.
#include "codegen/script_language.h"

#include "codegen/text_format.h"
#include "model/stream.h"

namespace codegen {

namespace {
// Wraps the body collected by TextLanguage into a complete script. The operations have already
// appended their lines to the body and noted globals and the use of dT, so Finish runs last and
// only assembles: heading, globals, dT when used, then the loop around the body.
constexpr TextLanguage::Style kScriptStyle = {"\t", "in", false, true, true};
}

IScriptLanguage::IScriptLanguage() : TextLanguage(kScriptStyle) {}

bool IScriptLanguage::Literal(double v, std::string& text) {
  // Empty text stands for infinity or NaN and becomes a refusal here.
  text = FormatScriptReal(v);
  return !text.empty();
}

CMemoryStream* IScriptLanguage::Finish() {
  CMemoryStream* program = NewProgram();
  if (!program) return nullptr;
  std::string period;
  // The && chain stops at the first failure, so an unwritable period ends it before any text.
  bool ok = Literal(dT, period) &&
            program->WriteText("//-------------------------------------------------------------\r\n") &&
            PrintfCp1251(program, u"// Данный код был создан программой \"Тавлек 2023\"\r\n") &&
            program->WriteText("//-------------------------------------------------------------\r\n\r\n");
  ok = ok && WriteGlobals(program,
                          u"//------------------------------------\r\n"
                          u"// инициализация глобальных переменных\r\n"
                          u"//------------------------------------\r\n",
                          "");
  // A script block's own dT is its scheme step; the controller's arithmetic needs the period.
  if (ok && usesDT) ok = program->Printf("dT = %s;\r\n", period.c_str());
  // The result is whatever top names after the last operation: "out = in;" for an empty stack,
  // "out = tmp0;" for one element.
  ok = ok && program->WriteText("\r\n//-------------------------------------------\r\n") &&
       PrintfCp1251(program, u"// Основной цикл.\r\n// У блока должен быть вход in и выход out\r\n") &&
       program->WriteText("//-------------------------------------------\r\nwhile(true){\r\n") && CopyBody(program) &&
       program->Printf("\tout = %s;\r\n", TopName().c_str()) &&
       PrintfCp1251(program, u"\tsleep(%s);  // сон и синхронизация переменных\r\n}\r\n", period.c_str());
  if (!ok) {
    delete program;
    return nullptr;
  }
  return program;
}

}  // namespace codegen
