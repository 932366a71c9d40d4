// W(s) of a ladder of 8 … 64 diamonds (a signal split into two branches that join again), and of
// a chain of as many loops: time per stage stays polynomial in the stages (a walk over every way
// back through the ladder would double with each stage).
#include <benchmark/benchmark.h>

#include "model/block.h"
#include "model/path_solver.h"
#include "model/points.h"
#include "model/ports.h"
#include "model/scheme.h"
#include "model/transfer_function.h"

namespace {

// n inputs with weights, one output: a summing block of the contour.
class Weighted : public blk::Block {
 public:
  Weighted(Scheme* scheme, double w0, double w1) : Block(scheme), w0(w0), w1(w1) {
    new blk::Input(this, nullptr, nullptr);
    new blk::Input(this, nullptr, nullptr);
    new blk::Output(this, nullptr, nullptr);
  }
  const char* GetClassName() const override { return "Weighted"; }
  void GetTransferFunction(TransferFunction& result, int input, int) override {
    result = input == 0 ? TransferFunction({w0}, {1, 0.5}) : TransferFunction(w1);
  }
  double w0, w1;
};

void Feed(blk::Block* from, blk::Block* to, int input) { to->inputs[input]->connected = from->outputs[0]; }

void BM_DiamondLadder(benchmark::State& state) {
  Scheme scheme;
  auto* source = new blk::LinkPoint(&scheme);
  auto* a = new blk::Point(&scheme);
  Feed(source, a, 0);
  blk::Block* signal = source;
  for (int stage = 0; stage < state.range(0); ++stage) {
    auto* left = new Weighted(&scheme, 0.5, 0);
    auto* right = new Weighted(&scheme, 0.5, 0);
    auto* join = new Weighted(&scheme, 1, 1);
    Feed(signal, left, 0);
    Feed(signal, right, 0);
    Feed(left, join, 0);
    Feed(right, join, 1);
    signal = join;
  }
  auto* b = new blk::Point(&scheme);
  Feed(signal, b, 0);
  for (auto _ : state) {
    TransferFunction w;
    GetPathTransferFunction(w, a, b);
    benchmark::DoNotOptimize(w.numerator.degree);
  }
  state.counters["stages"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DiamondLadder)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_LoopChain(benchmark::State& state) {
  Scheme scheme;
  auto* source = new blk::LinkPoint(&scheme);
  auto* a = new blk::Point(&scheme);
  Feed(source, a, 0);
  blk::Block* signal = source;
  for (int stage = 0; stage < state.range(0); ++stage) {
    auto* forward = new Weighted(&scheme, -0.5, 0);
    auto* sub = new Weighted(&scheme, 1, 1);  // the loop on input 0, the chain on input 1
    Feed(forward, sub, 0);
    Feed(signal, sub, 1);
    Feed(sub, forward, 0);
    signal = forward;
  }
  auto* b = new blk::Point(&scheme);
  Feed(signal, b, 0);
  for (auto _ : state) {
    TransferFunction w;
    GetPathTransferFunction(w, a, b);
    benchmark::DoNotOptimize(w.numerator.degree);
  }
}
BENCHMARK(BM_LoopChain)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
