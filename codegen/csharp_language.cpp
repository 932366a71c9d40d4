// The C# generator's options and program frame.
#include "codegen/csharp_language.h"

#include <cmath>
#include <new>

#include "codegen/limits.h"
#include "codegen/text_format.h"
#include "model/stream.h"

namespace codegen {

namespace {

// The string is built on the first call and handed out by reference, so what SelectType writes
// here is what the next constructor reads.
std::string& RememberedType() {
  static std::string type = "double";
  return type;
}

// "in" is a keyword of C#: the verbatim identifier names the same parameter.
constexpr TextLanguage::Style kCSharpStyle = {"\t\t\t", "@in", false, false, false};

}  // namespace

// The name is copied, so a later SelectType on another generator does not change the type of this
// one.
CSharpLanguage::CSharpLanguage() : TextLanguage(kCSharpStyle) { typeName = RememberedType(); }

void CSharpLanguage::SelectType(int entry) {
  // The rows follow the order of kCSharpTypeNames and FindCSharpType, because the dialog passes
  // its list entry straight in as the index.
  static const struct {
    const char* type;
    const char* suffix;
  } kTypes[] = {{"float", "f"}, {"double", ""}, {"decimal", "m"}};
  // The test comes before the table is indexed, so an entry of -1 changes nothing. The 2 is the
  // last row and has to grow with the table.
  if (entry < 0 || entry > 2) return;
  typeName = kTypes[entry].type;
  suffix = kTypes[entry].suffix;
  RememberedType() = typeName;
}

bool CSharpLanguage::Literal(double v, std::string& text) {
  // mcs refuses a float or decimal constant outside the type's range.
  const double magnitude = std::fabs(v);
  // The float bound is itself the largest float, so only values above it fail. The decimal bound
  // is 2^96, one past the largest decimal, so it fails too. For example, 1e29 is refused as
  // decimal but passes as float, and 1e39 passes only as double.
  const bool beyond = typeName == "float"     ? magnitude > limits::kLargestCSharpFloat
                      : typeName == "decimal" ? magnitude >= limits::kCSharpDecimalBound
                                              : false;
  // NaN compares false with both bounds and double has no bound here, so the finiteness test is
  // what stops NaN and infinity.
  if (!std::isfinite(v) || beyond) return false;
  return TextLanguage::Literal(v, text);
}

// Wraps the collected body in a complete program: header and dT, then the globals, then Control
// with its locals and body, then the sample Main.
CMemoryStream* CSharpLanguage::Finish() {
  CMemoryStream* program = NewProgram();
  if (!program) return nullptr;
  // Both pointers borrow from the members, so typeName and suffix must not change until the last
  // write below.
  const char* type = typeName.c_str();
  const char* s = suffix.c_str();
  // Formatted once, so the header comment and the dT field state the same number. With float,
  // suffix f and the text 0.01, the field reads static float dT = 0.01f;
  const std::string period = FormatExactReal(dT, kStatedDecimals);
  // Each write runs only if the one before it succeeded, so the first failure skips the rest and
  // leaves ok false.
  bool ok = program->WriteText("using System;\r\n//-------------------------------------------------------------\r\n") &&
            PrintfCp1251(program, u"// Данный код был создан программой \"Тавлек 2023\"\r\n//\r\n") &&
            PrintfCp1251(program, u"// В коде расчитан на частоту вызова регулятора %s сек:\r\n", period.c_str()) &&
            program->WriteText("//-------------------------------------------------------------\r\n\r\n") &&
            program->WriteText("namespace dalv\r\n{\r\n\tpublic static class Program\r\n\t{\r\n") &&
            program->Printf("\t\tstatic %s dT = %s%s;\r\n\r\n", type, period.c_str(), s);
  // The globals become static fields of the class, which is how they keep their values from one
  // Control call to the next.
  ok = ok && WriteGlobals(program,
                          u"\t\t//-----------------------------------------------\r\n"
                          u"\t\t// Объявление инициализация глобальных переменных\r\n"
                          u"\t\t//-----------------------------------------------\r\n",
                          "\t\tstatic " + typeName + " ");
  // The parameter must be spelled @in as in kCSharpStyle, since the body refers to the input by
  // that name. The return statement names the element left on top of the stack.
  ok = ok && program->WriteText("\r\n\t\t//-------------------------------------------\r\n") &&
       PrintfCp1251(program, u"\t\t// Метод расчета регулятора\r\n\t\t// На входе:\r\n\t\t//   in - входное значение\r\n"
                             u"\t\t// Функция возвращает выходное значение\r\n") &&
       program->WriteText("\t\t//-------------------------------------------\r\n") &&
       program->Printf("\t\tpublic static %s Control(%s @in)\r\n\t\t{\r\n", type, type) &&
       WriteLocalDeclarations(program, "\t\t\t", type) && CopyBody(program) &&
       program->Printf("\t\t\treturn %s;\r\n\t\t}\r\n\r\n", TopName().c_str()) &&
       PrintfCp1251(program, u"\t\t// здесь пример основной программы. Ее можно переписать под задачу\r\n"
                             u"\t\tstatic void Main(string[] args)\r\n\t\t{\r\n\t\t\t// инициализация\r\n"
                             u"\t\t\t// ...\r\n\r\n") &&
       PrintfCp1251(program, u"\t\t\t%s inValue, outValue;  // пример входной и выходной переменной\r\n", type) &&
       PrintfCp1251(program, u"\t\t\twhile(true)\r\n\t\t\t{\r\n\t\t\t\t// получить входные данные\r\n") &&
       PrintfCp1251(program, u"\t\t\t\tinValue = 0.0%s;\t// присвойте требуемые данные\r\n", s) &&
       PrintfCp1251(program, u"\r\n\t\t\t\toutValue = Control(inValue);\t// вызвать функцию расчета\r\n"
                             u"\t\t\t\t// применить выходные данные из outValue\r\n\t\t\t\t// ...\r\n"
                             u"\t\t\t}\r\n\t\t}\r\n\t}\r\n}\r\n");
  // The caller owns the stream only on success, so a partly written one is deleted here.
  if (!ok) {
    delete program;
    return nullptr;
  }
  return program;
}

}  // namespace codegen
