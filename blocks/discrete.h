// The discrete-time linear blocks: a sampled gain, accumulator, difference and first-order lag that
// change their output only at their own sampling instants, optionally in integer arithmetic.
#pragma once
#include "model/block.h"

namespace blk {

// What the four classes share: the sampling accumulator, one input, one output and the common
// parameters' members. Each class adds its own parameters in its own list order.
class DigitalBlock : public Block {
 public:
  explicit DigitalBlock(Scheme* scheme);
  // Clears the accumulator, the class's state and the output.
  bool Reset(double dt) override;
  // Takes the samples due in this tick; all of them see the same input.
  void Tick(double dt) override;

  // The sampling period the analyses assume: the own step when it is used, else the own tick of
  // the nearest enclosing macro block that has one, else the process-wide calculation step.
  double AnalysisPeriod() const;

  double accumulator = 0.0;
  double k = 1.0;
  bool integerMode = true;
  bool useOwnStep = true;
  double ownStep = 0.01;

 protected:
  // Adds the own-step pair of parameters (the flag, then the step it enables).
  void AddStepParameters();
  virtual void ClearState() {}
  // `count` updates (count >= 1, possibly huge) with the input u, already truncated in integer
  // mode; writes the output.
  virtual void Update(double u, double count) = 0;
  // trunc in integer mode, the value itself otherwise.
  double Whole(double v) const;
};

class DigitalProportional : public DigitalBlock {
 public:
  static Block* Create(Scheme* scheme);
  explicit DigitalProportional(Scheme* scheme);
  const char* GetClassName() const override { return "DigitalProportional"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool GenerateCode(codegen::Language* language) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;

 protected:
  void Update(double u, double count) override;
};

class DigitalIntegral : public DigitalBlock {
 public:
  static Block* Create(Scheme* scheme);
  explicit DigitalIntegral(Scheme* scheme);
  const char* GetClassName() const override { return "DigitalIntegral"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool GenerateCode(codegen::Language* language) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;

  double sum = 0.0;
  bool useLimits = false;
  double limit = 16384.0;
  bool clampToLimit = false;  // false: keep the last exceeding value; true: clamp to ±limit

 protected:
  void ClearState() override { sum = 0.0; }
  void Update(double u, double count) override;

 private:
  void Accumulate(double u);
};

class DigitalDifferential : public DigitalBlock {
 public:
  static Block* Create(Scheme* scheme);
  explicit DigitalDifferential(Scheme* scheme);
  const char* GetClassName() const override { return "DigitalDifferential"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool GenerateCode(codegen::Language* language) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;

  double previous = 0.0;

 protected:
  void ClearState() override { previous = 0.0; }
  void Update(double u, double count) override;
};

class DigitalAperiodic : public DigitalBlock {
 public:
  static Block* Create(Scheme* scheme);
  explicit DigitalAperiodic(Scheme* scheme);
  const char* GetClassName() const override { return "DigitalAperiodic"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool GenerateCode(codegen::Language* language) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;

  double lagSum = 0.0;
  double stepsN = 4.0;  // time constant in sampling steps

 protected:
  void ClearState() override { lagSum = 0.0; }
  void Update(double u, double count) override;

 private:
  void Lag(double u);
};

}  // namespace blk

// Registers the four classes' creators with the palette.
void RegisterDiscreteBlocks();
