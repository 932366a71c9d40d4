// The linear dynamic links: proportional, integrating, differentiating, first-order lag, forcing,
// oscillatory and pure delay. One input, one output, one explicit step per Tick, their transfer
// functions and (all but the delay) their controller code.
#pragma once
#include <memory>

#include "model/block.h"

namespace blk {

// y = k·x. The path solver may turn it into a nonlinear gain (BLOCK_AS_NONLINEAR) until the next
// CheckParams.
class Proportional final : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Proportional(Scheme* scheme);
  const char* GetClassName() const override { return "Proportional"; }
  bool GenerateCode(codegen::Language* language) override;
  bool CheckParams() override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double k = 1.0;

 private:
  // Tick on the input value x: sets the output and returns it.
  inline double Step(double x, double dt);
};

// k/s: y += (x·k)·dt, optionally held within ±L.
class Integral final : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Integral(Scheme* scheme);
  const char* GetClassName() const override { return "Integral"; }
  bool GenerateCode(codegen::Language* language) override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double k = 1.0;
  double y0 = 0.0;
  bool useLimit = false;
  double limit = 1.0;

 private:
  // Tick on the input value x: sets the output and returns it.
  inline double Step(double x, double dt);
};

// The state of the two links that difference their input: the previous input.
class DifferencingLink : public Block {
 public:
  using Block::Block;
  bool Reset(double dt) override;

  double previousInput = 0.0;
};

// k·s: y = (x − x_prev)·k/dt (the first step after a reset kicks k·x/dt).
class Differential final : public DifferencingLink {
 public:
  static Block* Create(Scheme* scheme);
  explicit Differential(Scheme* scheme);
  const char* GetClassName() const override { return "Differential"; }
  bool GenerateCode(codegen::Language* language) override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double k = 1.0;

 private:
  // Tick on the input value x: sets the output and returns it.
  inline double Step(double x, double dt);
};

// k/(T·s + 1) by the explicit Euler step; a lag shorter than the step passes k·x.
class Aperiodic final : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Aperiodic(Scheme* scheme);
  const char* GetClassName() const override { return "Aperiodic"; }
  bool GenerateCode(codegen::Language* language) override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  double GetMaxDT() override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double k = 1.0;
  double T = 0.1;
  double y0 = 0.0;

 private:
  // Tick on the input value x: sets the output and returns it.
  inline double Step(double x, double dt);
};

// k·(T·s + 1): y = ((x − x_prev)/dt·T + x)·k.
class Forcing final : public DifferencingLink {
 public:
  static Block* Create(Scheme* scheme);
  explicit Forcing(Scheme* scheme);
  const char* GetClassName() const override { return "Forcing"; }
  bool GenerateCode(codegen::Language* language) override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double k = 1.0;
  double T = 0.1;

 private:
  // Tick on the input value x: sets the output and returns it.
  inline double Step(double x, double dt);
};

// k/(T²·s² + 2·T·z·s + 1) by a semi-implicit step: the velocity first, then the output with the
// new velocity.
class Oscillatory final : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Oscillatory(Scheme* scheme);
  const char* GetClassName() const override { return "Oscillatory"; }
  bool GenerateCode(codegen::Language* language) override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  double GetMaxDT() override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  // a := 1/((T·2)·z), b := (a·T)·T.
  void ComputeCoefficients();

  double b = 0.0;
  double a = 0.0;
  double v = 0.0;
  double k = 1.0;
  double T = 1.0;
  double z = 0.3;
  double y0 = 0.0;

 private:
  // Tick on the input value x: sets the output and returns it.
  inline double Step(double x, double dt);
};

// k·e^(−τ·s): a ring buffer of n = trunc(τ/dt + 0.5) steps; the first n outputs are y0.
class Delay final : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Delay(Scheme* scheme);
  const char* GetClassName() const override { return "Delay"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  int32_t length = 0;    // n
  int32_t position = 0;  // p
  std::unique_ptr<double[]> buffer;  // kept across runs while n stays the same
  double k = 1.0;
  double tau = 1.0;
  double y0 = 0.0;

 private:
  // Tick on the input value x: sets the output and returns it.
  inline double Step(double x, double dt);
};

}  // namespace blk

// Registers the creators of the linear links with the block palette.
void RegisterLinearBlocks();
