// The common machinery of the text generators (C/C++, C#, script): the expression stack of named
// temporaries over the input "in", the body text and the variable records. Each generator gives
// its style (indentation, literal forms and the spacing it has always written) and its frame.
#pragma once
#include <cstdint>
#include <string>

#include "codegen/language.h"
#include "model/array.h"

namespace codegen {

class TextLanguage : public Language {
 public:
  struct Var {
    char* name;           // owned
    char* comment;        // owned, or null
    double initialValue;  // as the generator keeps it (whole in integer arithmetic)
    uint8_t kind;         // kGlobal or kLocalPoint
  };
  enum : uint8_t { kGlobal = 0, kLocalPoint = 1 };
  // What the generators write differently.
  struct Style {
    const char* indent;             // of every body line
    const char* inputName;          // the name of the input element
    bool writesZeroSubtraction;     // SubConstant(0) still writes its line
    bool compactAccumulation;       // "%s+=%s" and "%s=%s" in AccumulateLimited
    bool compactAccumulationPerDT;  // the same in AccumulateLimitedPerDT
  };

  ~TextLanguage() override;

  bool Begin() override;
  bool DeclareGlobal(const char* name, double initialValue, int32_t size, const char* comment) override;
  bool Comment(const char* text) override;
  bool StorePoint(const char* name) override;
  bool PushConstant(double value) override;
  bool PushVariable(const char* name) override;
  bool AddConstant(double value) override;
  bool AddVariable(const char* name) override;
  bool AccumulateLimited(const char* variable, double limit) override;
  bool AccumulateLimitedPerDT(const char* variable, double limit) override;
  bool AddPop() override;
  bool SubConstant(double value) override;
  bool SubVariable(const char* name) override;
  bool SubPop() override;
  bool MulConstant(double factor) override;
  bool MulConstantDT(double factor) override;
  bool MulConstantPerDT(double factor) override;
  bool Negate() override;
  bool Widen() override { return true; }
  bool Saturate(double upper, double lower) override;
  bool DeadZone(double lower, double upper) override;
  bool StepCharacteristic(int32_t count, const POINT2D* points) override;
  bool StoreTop(const char* variable) override;
  bool AssignVariable(const char* destination, const char* source) override;
  bool DropSecond() override;
  bool StoreTopAndPop(const char* variable) override;

  int32_t top = -1;        // index of the top element; -1 is the input
  int32_t tempCount = 0;   // temporaries named so far ("tmp0" …)
  CMemoryStream* body;     // owned; null when it could not be created
  ArrayOf<Var*> vars;      // owned records in declaration order
  std::string suffix;      // after every numeric literal

 protected:
  explicit TextLanguage(const Style& style);

  // A numeric literal in this generator's form (suffix included); false when it cannot be written.
  virtual bool Literal(double v, std::string& text);
  // The literal of a step threshold x, compared as "top < x": in single precision the smallest
  // float not below x (values below x are exactly those below it).
  virtual bool ThresholdLiteral(double x, std::string& text);
  // Whether the arithmetic is single precision ("float").
  virtual bool SinglePrecision() { return false; }
  // Whether an added constant writes nothing.
  virtual bool IsZeroConstant(double v) { return v == 0.0; }
  // The literal zero ("0.0" and the suffix).
  virtual std::string ZeroLiteral() { return "0.0" + suffix; }
  // Whether DeclareGlobal keeps the initial value whole (integer arithmetic).
  virtual bool TruncatesInitialValues() { return false; }

  // The name of stack element i ("tmp%d" counts it as a temporary).
  std::string ElementName(int32_t i);
  std::string TopName() { return ElementName(top); }
  // Writes the indentation, then the formatted text.
  bool Line(const char* format, ...);
  // The same with a UTF-16 format, written in Windows-1251.
  bool LineW(const char16_t* format, ...);
  bool Text(const char* format, ...);
  bool AddVar(const char* name, double initialValue, const char* comment, uint8_t kind);
  // The accumulation of both forms; `bound` is the limit's text (with " / dT" for the per-dT form).
  bool Accumulate(const char* variable, const std::string& upperBound, const std::string& lowerBound, bool compact);
  // Copies the body text to the end of `program`.
  bool CopyBody(CMemoryStream* program);
  // A new empty program stream, or null (the body is then freed: the generator is spent).
  CMemoryStream* NewProgram();
  // Before the first global its `header` (UTF-16, written in Windows-1251), then a line per global
  // in declaration order: `prefix`, "name = value;" and " // comment" when it has one.
  bool WriteGlobals(CMemoryStream* program, const char16_t* header, const std::string& prefix);
  // "<indent><type> name, name, …;\r\n" of the temporaries and of the local points.
  bool WriteLocalDeclarations(CMemoryStream* program, const char* indent, const char* typeName);
  // Whether the body uses the period dT.
  bool usesDT = false;

 private:
  Style style_;
};

}  // namespace codegen
