// The intended arithmetic of the integer generators (integer C and AVR): a code generator that
// records the operations and runs them in whole numbers, with the fixed-point multiplication the
// generators choose for a real factor. Values wrap to `bits` bits after every operation.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "codegen/language.h"

namespace codegen_checks {

// x · v in fixed point with 8 significant bits: (x · e) shifted by s, |v| ≈ e / 2^s, e = 128 … 255,
// negated for v < 0 (0 for factors below the longest shift).
int64_t FixedPointMultiply(int64_t x, double v);
// The same on an AVR top of `bits` bits (8 or 16), wrapped to the level, which becomes a word when
// a byte is multiplied by 256 or more.
int64_t AvrMultiply(int64_t x, double v, int bits);
// One limited accumulation of x into a variable of `size` bytes with the limit g: a two-byte sum
// grows while it is below g (above −g for x < 0), g within 0 … 32767; a one-byte sum compares its
// value with g within 1 … 127. The new value of the variable.
int64_t AvrAccumulate(int64_t var, int64_t x, int32_t g, int size);
// A value cut to `bits` bits, signed.
int64_t WrapSigned(int64_t v, int bits);

class IntegerModel : public codegen::Language {
 public:
  // `avr`: the arithmetic of the AVR generator (its multiplication and limited accumulation, its
  // constants cut to the mode's word) instead of the integer C generator's.
  explicit IntegerModel(int bits, bool avr = false) : bits_(bits), avr_(avr) {}
  const char16_t* GetName() override { return u"Model"; }
  const char16_t* GetFileExtension() override { return u"txt"; }
  bool Begin() override { return true; }
  CMemoryStream* Finish() override;

  bool DeclareGlobal(const char* name, double initialValue, int32_t size, const char* comment) override;
  bool Comment(const char*) override { return true; }
  bool StorePoint(const char* name) override;
  bool PushConstant(double value) override;
  bool PushVariable(const char* name) override;
  bool AddConstant(double value) override;
  bool AddVariable(const char* name) override;
  bool AccumulateLimited(const char* variable, double limit) override;
  bool AccumulateLimitedPerDT(const char* variable, double limit) override {
    return AccumulateLimited(variable, limit / dT);
  }
  bool AddPop() override;
  bool SubConstant(double value) override;
  bool SubVariable(const char* name) override;
  bool SubPop() override;
  bool MulConstant(double factor) override;
  bool MulConstantDT(double factor) override { return MulConstant(factor * dT); }
  bool MulConstantPerDT(double factor) override { return MulConstant(factor / dT); }
  bool Negate() override;
  bool Widen() override { return true; }
  bool Saturate(double upper, double lower) override;
  bool DeadZone(double lower, double upper) override;
  bool StepCharacteristic(int32_t count, const POINT2D* points) override;
  bool StoreTop(const char* variable) override;
  bool AssignVariable(const char* destination, const char* source) override;
  bool DropSecond() override;
  bool StoreTopAndPop(const char* variable) override;

  // One controller call with the input x; the output.
  int64_t Run(int64_t x);

 private:
  int64_t Wrap(int64_t v) const;
  bool Add(std::function<void()> op) {
    ops_.push_back(std::move(op));
    return true;
  }
  int64_t& Top() { return stack_.back(); }

  // A constant as the generator writes it.
  int64_t Constant(double v) const;

  int bits_;
  bool avr_;
  std::map<std::string, int> sizes_;
  std::vector<std::function<void()>> ops_;
  std::vector<int64_t> stack_;
  std::map<std::string, int64_t> vars_;
};

}  // namespace codegen_checks
