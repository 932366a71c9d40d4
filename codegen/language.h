// The controller-code generator interface through which blocks emit their computation: a stack of
// temporaries whose bottom is the controller input; every operation reports false when the
// generator cannot emit (out of memory, a misused stack), which ends the generation.
#pragma once
#include <cstdint>

#include "model/point2d.h"

class CMemoryStream;

namespace codegen {

class Language {
 public:
  virtual ~Language() = default;

  // Display name ("C/C++" ...) and file extension without the dot ("c" ...).
  virtual const char16_t* GetName() = 0;
  virtual const char16_t* GetFileExtension() = 0;
  // The language's options dialog; false when the user cancelled.
  virtual bool ShowOptions() { return true; }
  // Starts a body whose stack holds only the input element.
  virtual bool Begin() = 0;
  // The complete program text, owned by the caller; null on failure.
  virtual CMemoryStream* Finish() = 0;

  // A variable kept between calls, with its initial value (kept whole, truncated toward zero, by
  // the generators of integer arithmetic only), its size in bytes (1, or 2 for accumulators) and
  // an optional comment.
  virtual bool DeclareGlobal(const char* name, double initialValue, int32_t size, const char* comment) = 0;
  // A comment line in the body (8-bit text).
  virtual bool Comment(const char* text) = 0;
  // Declares a local of that name holding the top; the stack is unchanged.
  virtual bool StorePoint(const char* name) = 0;
  virtual bool PushConstant(double value) = 0;
  virtual bool PushVariable(const char* name) = 0;
  virtual bool AddConstant(double value) = 0;                   // top += value
  virtual bool AddVariable(const char* name) = 0;               // top += variable
  // Grows the variable by the top only while it stays within ±limit (top ≥ 0: while below limit,
  // top < 0: while above −limit), then top := variable.
  virtual bool AccumulateLimited(const char* variable, double limit) = 0;
  virtual bool AccumulateLimitedPerDT(const char* variable, double limit) = 0;  // bound limit / dT
  virtual bool AddPop() = 0;                                    // below += top; pop
  virtual bool SubConstant(double value) = 0;                   // top -= value
  virtual bool SubVariable(const char* name) = 0;               // top -= variable
  virtual bool SubPop() = 0;                                    // below -= top; pop
  virtual bool MulConstant(double factor) = 0;                  // top *= factor
  virtual bool MulConstantDT(double factor) = 0;                // top *= factor · dT
  virtual bool MulConstantPerDT(double factor) = 0;             // top *= factor / dT
  virtual bool Negate() = 0;                                    // top := −top
  virtual bool Widen() = 0;                                     // 8 to 16 bits (AVR only)
  virtual bool Saturate(double upper, double lower) = 0;
  // Top below lower gives top − lower, above upper top − upper, otherwise 0.
  virtual bool DeadZone(double lower, double upper) = 0;
  // Top := y of point k − 1 for the first k in 1 .. count − 1 with top < x of point k, else y of
  // the last point (the first point's x is not used).
  virtual bool StepCharacteristic(int32_t count, const POINT2D* points) = 0;
  virtual bool StoreTop(const char* variable) = 0;              // variable := top
  virtual bool AssignVariable(const char* destination, const char* source) = 0;
  virtual bool DropSecond() = 0;                                // below := top; pop
  virtual bool StoreTopAndPop(const char* variable) = 0;

  // Running number of generated names: a block that names state ("sum%d") takes it and advances it.
  int32_t nameCounter = 0;
  // Set by the driver before each block's code: the block's first input lies above its second on
  // the stack (two pushed operands emitted in reverse, or the second input is the input element),
  // so a block whose operands do not commute corrects its result.
  bool operandsSwapped = false;
  // Controller call period in seconds (> 0).
  double dT = 0.01;
};

}  // namespace codegen
