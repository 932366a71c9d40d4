// The common machinery of the text generators: stack names, body lines and variable records.
#include "codegen/text_language.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <new>

#include "codegen/text_format.h"
#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"

namespace codegen {

// Translates stack operations into program lines that assign to named variables. Element -1 is the
// input and element i from 0 up is "tmp" with its number, so top alone decides which name a line
// uses: pushing 2 on an empty stack and calling AddPop writes "tmp0 = 2.000000;" and "in += tmp0;"
// in the script. Begin comes first, the operations then append to body and record variables in
// vars, and a derived Finish assembles the program from them. A false result means that a literal,
// a write or an allocation failed or the stack was empty.
TextLanguage::TextLanguage(const Style& style) : body(new (std::nothrow) CMemoryStream), style_(style) {}

TextLanguage::~TextLanguage() {
  delete body;
  for (int64_t i = 0; i < vars.count; ++i) {
    // The texts are released with free and the records with delete, matching how AddVar obtains
    // and discards them.
    std::free(vars.items[i]->name);
    std::free(vars.items[i]->comment);
    delete vars.items[i];
  }
}

bool TextLanguage::Literal(double v, std::string& text) {
  // "inf" or "nan" would be a name in the program, not the value.
  if (!std::isfinite(v)) return false;
  text = FormatExactReal(v, 6) + suffix;
  return true;
}

bool TextLanguage::ThresholdLiteral(double x, std::string& text) {
  // Rounding to float may land below x. For 0.7 the nearest float is about 0.69999999, and a top
  // of exactly that value would fail "top < x" though it is below 0.7; the next float up, about
  // 0.70000005, keeps the comparison right. Values beyond the float range skip the conversion.
  if (SinglePrecision() && std::fabs(x) <= std::numeric_limits<float>::max()) {
    float ceiling = static_cast<float>(x);
    if (ceiling < x) ceiling = std::nextafter(ceiling, std::numeric_limits<float>::infinity());
    x = ceiling;
  }
  return Literal(x, text);
}

std::string TextLanguage::ElementName(int32_t i) {
  if (i < 0) return style_.inputName;
  // Keeps the highest count ever named, not the present depth: naming element 2 makes it 3, and
  // popping does not lower it, so WriteLocalDeclarations covers every temporary in the body.
  if (tempCount < i + 1) tempCount = i + 1;
  return FormatString("tmp%d", i);
}

bool TextLanguage::Text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = body && body->VPrintf(format, args);
  va_end(args);
  return ok;
}

bool TextLanguage::Line(const char* format, ...) {
  if (!body || !body->WriteText(style_.indent)) return false;
  va_list args;
  va_start(args, format);
  bool ok = body->VPrintf(format, args);
  va_end(args);
  return ok;
}

bool TextLanguage::LineW(const char16_t* format, ...) {
  if (!body || !body->WriteText(style_.indent)) return false;
  va_list args;
  va_start(args, format);
  bool ok = VPrintfCp1251(body, format, args);
  va_end(args);
  return ok;
}

// Stores its own copies of both texts, so the caller's may go away. On any failure the partly
// built record is released here and vars does not keep it.
bool TextLanguage::AddVar(const char* name, double initialValue, const char* comment, uint8_t kind) {
  Var* var = new (std::nothrow) Var{CopyStringA(name), nullptr, initialValue, kind};
  if (!var) return false;
  if (comment) var->comment = CopyStringA(comment);
  if (!var->name || (comment && !var->comment) || vars.Add(var) < 0) {
    std::free(var->name);
    std::free(var->comment);
    delete var;
    return false;
  }
  return true;
}

// Resets the stack only; body, vars and usesDT keep what they hold.
bool TextLanguage::Begin() {
  if (!body) return false;
  top = -1;
  tempCount = 0;
  return true;
}

bool TextLanguage::DeclareGlobal(const char* name, double initialValue, int32_t, const char* comment) {
  // An initial value the language cannot write fails here, where the declaring block is shown.
  const double value = TruncatesInitialValues() ? std::trunc(initialValue) : initialValue;
  std::string text;
  // The text is only a test and is dropped; WriteGlobals forms it again from the stored value.
  return Literal(value, text) && AddVar(name, value, comment, kGlobal);
}

bool TextLanguage::Comment(const char* text) {
  return Text("\r\n") && Line("// %s\r\n", text ? text : "");
}

// Leaves the stack as it is and records the name as a local point, for WriteLocalDeclarations to
// declare.
bool TextLanguage::StorePoint(const char* name) {
  return Line("%s = %s;\r\n", name, TopName().c_str()) && AddVar(name, 0.0, nullptr, kLocalPoint);
}

bool TextLanguage::PushConstant(double value) {
  std::string v;
  // Checked before top moves, so a refused constant leaves the stack unchanged.
  if (!Literal(value, v)) return false;
  ++top;
  return Line("%s = %s;\r\n", TopName().c_str(), v.c_str());
}

bool TextLanguage::PushVariable(const char* name) {
  ++top;
  return Line("%s = %s;\r\n", TopName().c_str(), name);
}

bool TextLanguage::AddConstant(double value) {
  if (IsZeroConstant(value)) return true;
  std::string v;
  return Literal(value, v) && Line("%s += %s;\r\n", TopName().c_str(), v.c_str());
}

bool TextLanguage::AddVariable(const char* name) { return Line("%s += %s;\r\n", TopName().c_str(), name); }

// Writes code that adds top to the variable only while the variable is inside the bound on the
// side it is moving to, then copies the variable to top. The test precedes the addition: with an
// upper bound of 10, a value of 9 and an addend of 3 give 12, after which positive addends are
// ignored but negative ones still bring it back.
bool TextLanguage::Accumulate(const char* variable, const std::string& upperBound, const std::string& lowerBound,
                              bool compact) {
  const std::string t = TopName();
  const char* add = compact ? "%s+=%s" : "%s += %s";
  const char* assign = compact ? "%s=%s;\r\n" : "%s = %s;\r\n";
  const std::string upper = FormatString("\tif (%s < %s) ", variable, upperBound.c_str()) +
                            FormatString(add, variable, t.c_str()) + ";\r\n";
  const std::string lower = FormatString("\tif (%s > %s) ", variable, lowerBound.c_str()) +
                            FormatString(add, variable, t.c_str()) + ";\r\n";
  // The prepared lines go through "%s" so that their text is not read as a format again.
  return Line("if (%s >= %s)\r\n", t.c_str(), ZeroLiteral().c_str()) && Line("{\r\n") && Line("%s", upper.c_str()) &&
         Line("}\r\n") && Line("else\r\n") && Line("{\r\n") && Line("%s", lower.c_str()) && Line("}\r\n") &&
         Line(assign, t.c_str(), variable);
}

bool TextLanguage::AccumulateLimited(const char* variable, double limit) {
  std::string upper, lower;
  return Literal(limit, upper) && Literal(-limit, lower) &&
         Accumulate(variable, upper, lower, style_.compactAccumulation);
}

bool TextLanguage::AccumulateLimitedPerDT(const char* variable, double limit) {
  std::string upper, lower;
  usesDT = true;
  // The variable sums addends not multiplied by dT, so the bound is divided by it: a limit of 10
  // at dT = 0.5 stops the sum at 20.
  return Literal(limit, upper) && Literal(-limit, lower) &&
         Accumulate(variable, upper + " / dT", lower + " / dT", style_.compactAccumulationPerDT);
}

bool TextLanguage::AddPop() {
  if (top < 0) return false;
  // Both names are taken before top drops. With one element the one below is -1, so the input
  // variable itself receives the sum.
  const std::string below = ElementName(top - 1);
  bool ok = Line("%s += %s;\r\n", below.c_str(), TopName().c_str());
  --top;
  return ok;
}

bool TextLanguage::SubConstant(double value) {
  // Whether a zero still gets its line is a matter of style; the script writes none.
  if (value == 0.0 && !style_.writesZeroSubtraction) return true;
  std::string v;
  return Literal(value, v) && Line("%s -= %s;\r\n", TopName().c_str(), v.c_str());
}

bool TextLanguage::SubVariable(const char* name) { return Line("%s -= %s;\r\n", TopName().c_str(), name); }

bool TextLanguage::SubPop() {
  if (top < 0) return false;
  const std::string below = ElementName(top - 1);
  bool ok = Line("%s -= %s;\r\n", below.c_str(), TopName().c_str());
  --top;
  return ok;
}

bool TextLanguage::MulConstant(double factor) {
  if (factor == 1.0) return true;
  std::string v;
  return Literal(factor, v) && Line("%s *= %s;\r\n", TopName().c_str(), v.c_str());
}

bool TextLanguage::MulConstantDT(double factor) {
  // Set even when the factor is 1, because the line names dT either way and Finish must know to
  // define it.
  usesDT = true;
  if (factor == 1.0) return Line("%s *= dT;\r\n", TopName().c_str());
  std::string v;
  return Literal(factor, v) && Line("%s *= %s * dT;\r\n", TopName().c_str(), v.c_str());
}

bool TextLanguage::MulConstantPerDT(double factor) {
  usesDT = true;
  if (factor == 1.0) return Line("%s /= dT;\r\n", TopName().c_str());
  std::string v;
  // The right side is evaluated first, so a factor of 2 multiplies top by the quotient 2 / dT.
  return Literal(factor, v) && Line("%s *= %s / dT;\r\n", TopName().c_str(), v.c_str());
}

bool TextLanguage::Negate() {
  const std::string t = TopName();
  return Line("%s = -%s;\r\n", t.c_str(), t.c_str());
}

bool TextLanguage::Saturate(double upper, double lower) {
  const std::string t = TopName();
  std::string up, lo;
  // Both literals are formed before the first line, so a value that cannot be written leaves no
  // half statement in the body.
  return Literal(upper, up) && Literal(lower, lo) &&
         Line("if (%s > %s) %s = %s;\r\n", t.c_str(), up.c_str(), t.c_str(), up.c_str()) && Line("else\r\n") &&
         Line("if (%s < %s) %s = %s;\r\n", t.c_str(), lo.c_str(), t.c_str(), lo.c_str());
}

// Shifts values outside the zone toward zero and makes those inside it zero. With lower -1 and
// upper 2, an input of 5 gives 3, -4 gives -3 and 0.5 gives 0. Adding the negated lower bound
// avoids subtracting a negative literal.
bool TextLanguage::DeadZone(double lower, double upper) {
  const std::string t = TopName();
  std::string lo, minusLo, up;
  return Literal(lower, lo) && Literal(-lower, minusLo) && Literal(upper, up) &&
         Line("if (%s < %s) %s += %s;\r\n", t.c_str(), lo.c_str(), t.c_str(), minusLo.c_str()) && Line("else\r\n") &&
         Line("if (%s > %s) %s -= %s;\r\n", t.c_str(), up.c_str(), t.c_str(), up.c_str()) && Line("else\r\n") &&
         Line("\t%s = %s;\r\n", t.c_str(), ZeroLiteral().c_str());
}

bool TextLanguage::StepCharacteristic(int32_t count, const POINT2D* points) {
  if (count < 1 || !points) return false;
  const std::string t = TopName();
  if (!Text("\r\n")) return false;
  // Each y holds up to the next point's x, so the x values must ascend and the first one is not
  // used. Points (0, 1), (5, 2), (8, 3) give 1 below 5, 2 below 8 and 3 from there on. The else
  // chain keeps a y just assigned to top from being tested against later thresholds; a single
  // point gives a plain assignment.
  for (int32_t i = 0; i + 1 < count; ++i) {
    std::string x, y;
    if (!ThresholdLiteral(points[i + 1].x, x) || !Literal(points[i].y, y) ||
        !Line("if (%s < %s) %s = %s;\r\n", t.c_str(), x.c_str(), t.c_str(), y.c_str()) || !Line("else\r\n"))
      return false;
  }
  std::string last;
  return Literal(points[count - 1].y, last) && Line("\t%s = %s;\r\n", t.c_str(), last.c_str()) && Text("\r\n");
}

bool TextLanguage::StoreTop(const char* variable) { return Line("%s = %s;\r\n", variable, TopName().c_str()); }

bool TextLanguage::AssignVariable(const char* destination, const char* source) {
  return Line("%s = %s;\r\n", destination, source);
}

// Copies top over the element below and pops, so the result stays while the value under it is
// lost.
bool TextLanguage::DropSecond() {
  if (top < 0) return false;
  const std::string below = ElementName(top - 1);
  bool ok = Line("%s = %s;\r\n", below.c_str(), TopName().c_str());
  --top;
  return ok;
}

bool TextLanguage::StoreTopAndPop(const char* variable) {
  if (top < 0) return false;
  bool ok = StoreTop(variable);
  --top;
  return ok;
}

bool TextLanguage::CopyBody(CMemoryStream* program) {
  // Uses body unchecked, so NewProgram must have succeeded first.
  return program->WriteAll(body->GetData(), body->GetSize());
}

CMemoryStream* TextLanguage::NewProgram() {
  if (!body) return nullptr;
  CMemoryStream* program = new (std::nothrow) CMemoryStream;
  if (!program) {
    // With body gone, later Line, Text and NewProgram calls fail instead of continuing a lost
    // program.
    delete body;
    body = nullptr;
  }
  return program;
}

bool TextLanguage::WriteGlobals(CMemoryStream* program, const char16_t* header, const std::string& prefix) {
  bool first = true;
  for (int64_t i = 0; i < vars.count; ++i) {
    const Var* var = vars.items[i];
    if (var->kind != kGlobal) continue;
    // The header waits for the first global, so a program without globals gets no empty section.
    if (first) {
      char* narrow = WideToCp1251(header);
      bool ok = narrow && program->WriteText(narrow);
      std::free(narrow);
      if (!ok) return false;
      first = false;
    }
    std::string value;
    if (!Literal(var->initialValue, value)) return false;
    const bool ok = var->comment
                        ? program->Printf("%s%s = %s; // %s\r\n", prefix.c_str(), var->name, value.c_str(), var->comment)
                        : program->Printf("%s%s = %s;\r\n", prefix.c_str(), var->name, value.c_str());
    if (!ok) return false;
  }
  return true;
}

// Call it once the body is complete, when tempCount and vars are final. A count of 3 with type
// "float" gives "float tmp0, tmp1, tmp2;", and a group with no names writes nothing.
bool TextLanguage::WriteLocalDeclarations(CMemoryStream* program, const char* indent, const char* typeName) {
  if (tempCount > 0) {
    std::string line = FormatString("%s%s ", indent, typeName);
    for (int32_t i = 0; i < tempCount; ++i) line += FormatString(i ? ", tmp%d" : "tmp%d", i);
    if (!program->WriteText((line + ";\r\n").c_str())) return false;
  }
  std::string line;
  for (int64_t i = 0; i < vars.count; ++i) {
    if (vars.items[i]->kind != kLocalPoint) continue;
    // An empty line means that no local point has been met yet, so the type is written once and
    // commas follow.
    line += line.empty() ? FormatString("%s%s ", indent, typeName) : std::string(", ");
    line += vars.items[i]->name;
  }
  return line.empty() || program->WriteText((line + ";\r\n").c_str());
}

}  // namespace codegen
