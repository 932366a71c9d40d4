// The AVR assembler generator: the expression stack in registers from r16 upward (8- or 16-bit
// levels), globals in r2…r15 or SRAM, integer arithmetic with shifts and mulsu for real factors;
// the program has Control (input and output in r16 or r16:r17), InitControl and a sample loop.
#pragma once
#include <cstdint>

#include "codegen/fixed_point.h"
#include "codegen/language.h"
#include "codegen/limits.h"
#include "model/array.h"

namespace codegen {

class AVRAsmLanguage : public Language {
 public:
  struct Var {
    int32_t kind;          // kLocal, kRegisterGlobal or kSramGlobal
    char* name;            // owned
    char* comment;         // owned, or null
    uint8_t size;          // bytes: 1 or 2
    uint8_t reg;           // first register (kinds 0 and 1)
    int32_t initialValue;  // the declared value truncated toward zero
  };
  enum : int32_t { kLocal = 0, kRegisterGlobal = 1, kSramGlobal = 2 };

  // Width and register mask from the remembered options (16 bits, r2…r15 at first).
  AVRAsmLanguage();
  ~AVRAsmLanguage() override;
  const char16_t* GetName() override { return u"AVR Assembler"; }
  const char16_t* GetFileExtension() override { return u"asm"; }
  bool Begin() override;
  CMemoryStream* Finish() override;
#ifdef DALV_UI
  // The options dialog (its _ui file); false when the user cancelled.
  bool ShowOptions() override;
#endif

  // The options as the dialog sets them (remembered for the next generator): 8 or 16 bits, and
  // bit i set when ri (2 ≤ i ≤ 15) may hold a global.
  void SetOptions(int32_t wordBits, int32_t registerMask);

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
  bool Widen() override;
  bool Saturate(double upper, double lower) override;
  bool DeadZone(double lower, double upper) override;
  bool StepCharacteristic(int32_t count, const POINT2D* points) override;
  bool StoreTop(const char* variable) override;
  bool AssignVariable(const char* destination, const char* source) override;
  bool DropSecond() override;
  bool StoreTopAndPop(const char* variable) override;

  // Whether the top level is a 16-bit one.
  bool TopIs16Bits() const { return levelSize[top] == 2; }
  // The first variable of that name, or null.
  Var* FindVar(const char* name);

  int32_t bits;
  int32_t globalRegMask;
  int32_t top = 0;
  int32_t levelReg[limits::kAvrMaxLevels] = {};
  int32_t levelSize[limits::kAvrMaxLevels] = {};
  int32_t topReg = limits::kAvrFirstStackRegister;
  int32_t highestReg = limits::kAvrFirstStackRegister;
  int32_t usedRegMask = 0;
  CMemoryStream* body;
  ArrayOf<Var*> vars;

 private:
  bool Emit(const char* format, ...);
  bool EmitW(const char16_t* format, ...);
  bool Push();
  void Pop();
  void SetTopSize(int32_t size) { levelSize[top] = size; }
  // Raises highestReg to r; false when r is past r31.
  bool Reserve(int32_t r);
  bool AddOrSubVariable(const char* name, bool subtract);
  bool AddOrSubPop(bool subtract);
  bool AddOrSubConstant(double value, bool subtract);
  bool AccumulateWide(const Var& var, int32_t g);
  bool AccumulateByte(const Var& var, int32_t g);
  bool MultiplyWide(const FixedFactor& factor);
  bool MultiplyByte(const FixedFactor& factor);
  // Arithmetic shifts of a word top.
  bool ShiftWordRight(int32_t count);
  bool ShiftWordLeft(int32_t count);
  // Loads the high byte of a 16-bit constant into the scratch (r0 by clr/dec when it is 0 or 255).
  bool LoadScratchHigh(int32_t scratch, int32_t value, bool wideClr);
  bool FinishProgram(CMemoryStream* program);
};

}  // namespace codegen
