// The C/C++ generator: literals, integer fixed-point multiplication and the program frame.
#include "codegen/c_language.h"

#include <cmath>
#include <cstring>
#include <new>

#include "codegen/fixed_point.h"
#include "codegen/limits.h"
#include "codegen/text_format.h"
#include "model/format.h"
#include "model/stream.h"

namespace codegen {

namespace {

// The options outlive a generator, as the dialog remembers them.
std::string& RememberedType() {
  // Made on the first call and handed out by reference, so SetOptions() can assign through it;
  // until then a generator starts with "float".
  static std::string type = "float";
  return type;
}
std::string& RememberedSuffix() {
  static std::string suffix;
  return suffix;
}

constexpr TextLanguage::Style kCStyle = {"\t", "in", true, false, true};

// The cast that forms x · mantissa in a type twice as wide as the integer type, so a product
// shifted right back into range does not wrap first: 16-bit types in long (at least 32 bits),
// 32-bit ones, and those only known to hold 32 (int, long, int_fast32_t), in long long. Bytes are
// promoted to int anyway; 64-bit types have nothing wider.
const char* WideProductCast(const std::string& type) {
  // The name must match exactly; "long long" is in neither list and gets no cast. For an int16_t x
  // of 1000 and a mantissa of 179 the product 179000 passes 32767, but in long it survives, and
  // >>8 brings it back to 699.
  static const char* const kSixteen[] = {"short", "int16_t", "int_least16_t", "int_fast16_t"};
  static const char* const kThirtyTwo[] = {"int", "long", "int32_t", "int_least32_t", "int_fast32_t"};
  for (const char* name : kSixteen)
    if (type == name) return "(long)";
  for (const char* name : kThirtyTwo)
    if (type == name) return "(long long)";
  return "";
}

}  // namespace

// The comparison is exact: another name, the empty one included, selects integer arithmetic in
// SetOptions().
bool IsFloatingCType(const char* type) {
  return !std::strcmp(type, "float") || !std::strcmp(type, "double") || !std::strcmp(type, "long double");
}

// int and double need no suffix because a plain literal already has that type; names not listed,
// such as int64_t, get none either.
const char* CLanguage::DefaultSuffix(const char* type) {
  if (!std::strcmp(type, "float")) return "f";
  if (!std::strcmp(type, "long") || !std::strcmp(type, "long double")) return "L";
  if (!std::strcmp(type, "long long")) return "LL";
  return "";
}

CLanguage::CLanguage() : TextLanguage(kCStyle) {
  typeName = RememberedType();
  suffix = RememberedSuffix();
}

// Call this before any statement is generated: the arithmetic methods read floatMode at each call,
// so a switch midway would mix both kinds in one program. A null argument counts as an empty
// string.
void CLanguage::SetOptions(const char* type, const char* constantSuffix) {
  typeName = std::string(type ? type : "").substr(0, limits::kMaxTypeNameLength);
  suffix = std::string(constantSuffix ? constantSuffix : "").substr(0, limits::kMaxCSuffixLength);
  // Taken from the cut name, the one Finish() prints, so the arithmetic and the declared type
  // agree.
  floatMode = IsFloatingCType(typeName.c_str());
  RememberedType() = typeName;
  RememberedSuffix() = suffix;
}

bool CLanguage::Literal(double v, std::string& text) {
  // Integer mode drops the fraction: 2.9 with the suffix "L" is written as 2L.
  if (!floatMode) {
    text = FormatString("%d", TruncateToInt(v)) + suffix;
    return true;
  }
  return TextLanguage::Literal(v, text);
}

// For x = 2.5 the integer literal is 3: inputs up to 2 lie below 3 just as they lie below 2.5.
// Truncating x itself would give 2 and shut out the input 2.
bool CLanguage::ThresholdLiteral(double x, std::string& text) {
  if (floatMode) return TextLanguage::ThresholdLiteral(x, text);
  // Whole inputs below x are exactly those below its ceiling.
  text = FormatString("%d", TruncateToInt(std::ceil(x))) + suffix;
  return true;
}

// Integer mode has to agree with Literal(): 0.4 would be written as 0, so it counts as zero here
// too.
bool CLanguage::IsZeroConstant(double v) { return floatMode ? v == 0.0 : TruncateToInt(v) == 0; }

bool CLanguage::AccumulateLimitedPerDT(const char* variable, double limit) {
  // The division is done during generation, since Finish() defines dT for the floating program
  // alone. With dT = 0.01 a limit of 5 becomes 500.
  if (!floatMode) return AccumulateLimited(variable, limit / dT);
  return TextLanguage::AccumulateLimitedPerDT(variable, limit);
}

bool CLanguage::MulConstant(double factor) {
  return floatMode ? TextLanguage::MulConstant(factor) : MulConstantFixed(factor);
}

bool CLanguage::MulConstantDT(double factor) {
  // dT is folded into the factor before it is split, so 3 with dT = 0.01 costs one multiplication
  // by 0.03.
  return floatMode ? TextLanguage::MulConstantDT(factor) : MulConstantFixed(factor * dT);
}

bool CLanguage::MulConstantPerDT(double factor) {
  return floatMode ? TextLanguage::MulConstantPerDT(factor) : MulConstantFixed(factor / dT);
}

// Every factor keeps 8 significant bits: the top times the mantissa, shifted by the factor's
// shift (a power of two shifts alone), negated for a negative factor. A factor the integer type
// cannot hold refuses the generation.
bool CLanguage::MulConstantFixed(double v) {
  FixedFactor factor;
  // The check precedes the first write, so a refused factor leaves no half statement in the body.
  if (!SplitFactor(v, limits::kLargestCIntegerFactor, factor)) return false;
  const std::string t = TopName();
  const char* tn = t.c_str();
  if (!Text("\r\n") || !Line("// %s*=%s\r\n", tn, FormatExactReal(v, kStatedDecimals).c_str())) return false;
  const int32_t e = factor.mantissa, s = factor.shift;
  // A mantissa of 0 or a shift past the limit makes the statement assign zero; the sign is not
  // looked at, since a negated zero is still zero.
  if (e == 0 || s > limits::kLongestCIntegerShift)
    return LineW(u"%s = 0%s; // умножение на очень маленькое число вне разрадной сетки!\n\r", tn, suffix.c_str());
  const bool minus = factor.negative;
  if (IsShiftOnly(factor)) {
    // A positive shift divides and a negative one multiplies: 0.25 has shift 2 and gives x>>2, 4
    // has shift -2 and gives x<<2.
    const int32_t n = s;
    bool ok = n == 0   ? LineW(u"// не требуется никаких операций\r\n")
              : n > 0 ? Line("%s=%s>>%d;\r\n", tn, tn, n)
                      : Line("%s=%s<<%d;\r\n", tn, tn, -n);
    // The sign is a statement of its own here: for -4 the left shift by 2 comes first, then
    // Negate(); for -1 Negate() is the sole operation.
    return ok && Text("\r\n") && (!minus || Negate());
  }
  // With mantissa 179 and shift 8 for 0.7, x = 100 gives 17900>>8 = 69. The minus stands outside
  // the shift, so -0.7 gives -69, where an arithmetic shift of -17900 would round down to -70. The
  // wide cast goes with the right shift alone, as that is what brings a large product back into
  // range.
  bool ok;
  if (s > 0)
    ok = Line(minus ? "%s=-((%s%s * %d)>>%d);\r\n" : "%s=(%s%s * %d)>>%d;\r\n", tn, WideProductCast(typeName), tn, e,
              s);
  else if (s < 0)
    ok = Line(minus ? "%s=-((%s * %d)<<%d);\r\n" : "%s=(%s * %d)<<%d;\r\n", tn, tn, e, -s);
  else
    ok = Line(minus ? "%s*=-%d;\r\n" : "%s*=%d;\r\n", tn, e);
  return ok && Text("\r\n");
}

// Wraps the body gathered by the earlier calls, so it comes last. The finished stream passes to
// the caller; null means a failure.
CMemoryStream* CLanguage::Finish() {
  CMemoryStream* program = NewProgram();
  if (!program) return nullptr;
  const char* type = typeName.c_str();
  const char* s = suffix.c_str();
  bool ok = program->WriteText("//-------------------------------------------------------------\r\n") &&
            PrintfCp1251(program, u"// Данный код был создан программой \"Тавлек 2023\"\r\n") &&
            program->WriteText("//\r\n") &&
            PrintfCp1251(program, u"// В коде расчитан на частоту вызова регулятора %s сек:\r\n",
                            FormatExactReal(dT, kStatedDecimals).c_str()) &&
            program->WriteText("//-------------------------------------------------------------\r\n\r\n");
  // Names such as int16_t are declared in stdint.h, so the include has to precede the globals that
  // use them.
  if (ok && typeName.find("_t") != std::string::npos) ok = program->WriteText("#include <stdint.h>\r\n\r\n");
  if (ok && floatMode) ok = program->Printf("#define dT %s%s\r\n\r\n", FormatExactReal(dT, kStatedDecimals).c_str(), s);
  ok = ok && WriteGlobals(program,
                          u"//-----------------------------------------------\r\n"
                          u"// Объявление инициализация глобальных переменных\r\n"
                          u"//-----------------------------------------------\r\n",
                          typeName + " ");
  // The parameter is spelled "in" as in kCStyle. Locals are declared ahead of the copied body, and
  // TopName() is what the function returns once the body has run.
  ok = ok && program->WriteText("\r\n//-------------------------------------------\r\n") &&
       PrintfCp1251(program, u"// Функция расчета регулятора\r\n// На входе:\r\n//   in - входное значение\r\n"
                       u"// Функция возвращает выходное значение\r\n") &&
       program->WriteText("//-------------------------------------------\r\n") &&
       program->Printf("%s Control(%s in)\r\n{\r\n", type, type) && WriteLocalDeclarations(program, "\t", type) &&
       CopyBody(program) && program->Printf("\treturn %s;\r\n}\r\n\r\n", TopName().c_str()) &&
       PrintfCp1251(program, u"// здесь пример основной программы. Ее можно переписать под задачу\r\n"
                       u"int main()\r\n{\r\n\t// инициализация\r\n\t// ...\r\n\r\n") &&
       PrintfCp1251(program, u"\t%s inValue, outValue;  // пример входной и выходной переменной\r\n", type) &&
       PrintfCp1251(program, u"\twhile(1)\r\n\t{\r\n\t\t// получить входные данные\r\n") &&
       PrintfCp1251(program, u"\t\tinValue = %s;\t// присвойте требуемые данные\r\n", ZeroLiteral().c_str()) &&
       PrintfCp1251(program, u"\r\n\t\toutValue = Control(inValue);\t// вызвать функцию расчета\r\n"
                       u"\t\t// применить выходные данные из outValue\r\n\t\t// ...\r\n\t}\r\n}\r\n");
  // One flag runs through the whole chain: after the first failed write the rest are skipped, and
  // the partial program is freed instead of returned.
  if (!ok) {
    delete program;
    return nullptr;
  }
  return program;
}

}  // namespace codegen
