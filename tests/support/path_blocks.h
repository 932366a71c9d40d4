// Blocks for tests of the path solver: a linear block whose transfer functions the test sets, a
// nonlinear block with a given characteristic, and a gain that may stand as a nonlinear one; plus
// the value of a transfer function at s = jw.
#pragma once
#include <complex>
#include <map>
#include <utility>

#include "model/block.h"
#include "model/nonlinearity.h"
#include "model/ports.h"
#include "model/transfer_function.h"

// n inputs, m outputs; W from input i to output o as set (0 where not set). A throw text, when
// set, is thrown by every GetTransferFunction; `throwOther` throws an exception of another type.
class TfBlock : public blk::Block {
 public:
  TfBlock(Scheme* scheme, int inputCount = 1, int outputCount = 1) : Block(scheme) {
    for (int i = 0; i < inputCount; ++i) new blk::Input(this, nullptr, nullptr);
    for (int i = 0; i < outputCount; ++i) new blk::Output(this, nullptr, nullptr);
  }
  TfBlock(Scheme* scheme, const TransferFunction& w) : TfBlock(scheme, 1, 1) { Set(0, 0, w); }
  const char* GetClassName() const override { return "TfBlock"; }
  void Set(int input, int output, const TransferFunction& w) { functions[{input, output}] = w; }
  void GetTransferFunction(TransferFunction& result, int input, int output) override {
    ++calls;
    if (throwText) throw TransferFunctionError{throwText};
    if (throwOther) throw 42;
    auto found = functions.find({input, output});
    result = found == functions.end() ? TransferFunction(0.0) : found->second;
  }

  std::map<std::pair<int, int>, TransferFunction> functions;
  const char16_t* throwText = nullptr;
  bool throwOther = false;
  int calls = 0;
};

// One input, one output; a copy of `characteristic` as its static characteristic.
class NonlinearBlock : public blk::Block {
 public:
  NonlinearBlock(Scheme* scheme, const Nonlinearity& characteristic) : Block(scheme), characteristic(characteristic) {
    new blk::Input(this, nullptr, nullptr);
    new blk::Output(this, nullptr, nullptr);
  }
  const char* GetClassName() const override { return "NonlinearBlock"; }
  Nonlinearity* GetNonlinearity(int, int) override { return new Nonlinearity(characteristic); }
  Nonlinearity characteristic;
};

// A gain k that may stand as a nonlinear gain (as the proportional block does); `refuse` makes it
// give no characteristic even then.
class MayBeNonlinearGain : public TfBlock {
 public:
  MayBeNonlinearGain(Scheme* scheme, double k) : TfBlock(scheme, TransferFunction(k)), k(k) {
    flags |= blk::BLOCK_MAY_BE_NONLINEAR;
  }
  Nonlinearity* GetNonlinearity(int, int) override {
    if (!(flags & blk::BLOCK_AS_NONLINEAR) || refuse) return nullptr;
    auto* gain = new Nonlinearity;
    gain->Set(Nonlinearity::kGain, &k, 1);
    return gain;
  }
  double k;
  bool refuse = false;
};

inline std::complex<double> EvaluatePolynomial(const Polynomial& p, std::complex<double> s) {
  std::complex<double> sum = 0.0;
  for (int i = p.degree; i >= 0; --i) sum = sum * s + p.coefficients[i];
  return sum;
}

// W(jw) = N(jw)/D(jw)·e^(−jw·delay).
inline std::complex<double> EvaluateAt(const TransferFunction& w, double omega) {
  const std::complex<double> s(0.0, omega);
  return EvaluatePolynomial(w.numerator, s) / EvaluatePolynomial(w.denominator, s) * std::exp(-s * w.delay);
}
