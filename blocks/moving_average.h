// The sampled moving average (a ring of the last N samples at its own step) and the static window
// comparator "в диапазоне" with its optional linear transition zones.
#pragma once
#include <cstdint>

#include "model/block.h"

namespace blk {

class MA : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit MA(Scheme* scheme);
  ~MA() override;
  const char* GetClassName() const override { return "MA"; }
  // A new zeroed ring of N samples; false (length 0, after a message) when it cannot be had.
  bool Reset(double dt) override;
  void Tick(double dt) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double accumulator = 0.0;
  int32_t activeLength = 0;  // the ring's length since the last reset
  int32_t writeIndex = 0;
  double* samples = nullptr;  // owned, activeLength entries
  bool integerMode = true;
  int length = 4;
  double step = 0.01;

 private:
  void Store(double u);
};

class Inrange : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Inrange(Scheme* scheme);
  const char* GetClassName() const override { return "Inrange"; }
  bool GenerateCode(codegen::Language* language) override;
  // The parameters' own checks, then the lower bound must lie below the upper one.
  bool CheckParams() override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  // The output for input x.
  double Evaluate(double x) const;

  double lower = 0.0;       // a
  double upper = 1.0;       // b
  double transition = 0.0;  // c
  double inactive = 0.0;    // Yoff
  double active = 1.0;      // Yon
};

}  // namespace blk

// Registers both classes' creators with the palette.
void RegisterMovingAverageBlocks();
