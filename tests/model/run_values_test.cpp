// Output values during a run: Reset gathers them into one array in tick order; the outputs, the
// inputs that read them and the blocks' direct pointers all follow, and every value goes back into
// its output whenever the block list changes.
#include <gtest/gtest.h>

#include <vector>

#include "blocks/arithmetic.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "model/block.h"
#include "model/scheme.h"
#include "support/block_harness.h"
#include "support/test_blocks.h"

namespace {

// Two inputs, three outputs: output i = input 0 + input 1 + i, written through the block's direct
// pointers (outputs 0 and 1) and through the port (output 2).
class FanBlock : public blk::Block {
 public:
  explicit FanBlock(Scheme* scheme) : Block(scheme) {
    for (int i = 0; i < 2; ++i) new blk::Input(this, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) new blk::Output(this, nullptr, nullptr);
  }
  const char* GetClassName() const override { return "FanBlock"; }
  void Tick(double) override {
    const double sum = InputValue(0) + InputValue(1);
    for (size_t i = 0; i < outputs.size(); ++i) OutputValue(i) = sum + static_cast<double>(i);
  }
};

// a (inputs 1 and 2) → b (input 0 from a's output 1, input 1 from a's output 2).
struct FanPair {
  FanPair() {
    BlockHarness::Connect(a, 1, b, 0);
    BlockHarness::Connect(a, 2, b, 1);
  }
  void Start() {
    ASSERT_EQ(scheme.Reset(0.01), nullptr);
    a->inputs[0]->directValue = &x;  // a reset clears forced values
    a->inputs[1]->directValue = &y;
    scheme.Tick(0.01);
  }
  Scheme scheme;
  FanBlock* a = new FanBlock(&scheme);
  FanBlock* b = new FanBlock(&scheme);
  double x = 1, y = 2;
};

TEST(RunValues, OutputsReadersAndDirectPointersSeeOneValue) {
  FanPair p;
  p.Start();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.a->outputs[i]->value, 3.0 + i);
    EXPECT_EQ(p.b->outputs[i]->value, 9.0 + i);  // 4 + 5
    EXPECT_FALSE(p.a->outputs[i]->value.IsHome());
  }
  // Gathered in tick order, block by block, output by output.
  EXPECT_EQ(p.b->outputs[2]->value.Slot() - p.a->outputs[0]->value.Slot(), 5);
  EXPECT_EQ(p.b->InputValue(0), 4.0);
  EXPECT_EQ(p.b->inputs[1]->GetValue(), 5.0);

  p.a->outputs[2]->value = 100;  // written from outside, read at once
  EXPECT_EQ(p.b->InputValue(1), 100.0);
  EXPECT_EQ(p.a->OutputValue(2), 100.0);

  double forced = 7;
  p.a->outputs[1]->valuePointer = &forced;
  p.scheme.Tick(0.01);
  EXPECT_EQ(p.b->InputValue(0), 7.0);
  EXPECT_EQ(p.a->outputs[1]->value, 4.0);  // the block still writes its own value
  EXPECT_EQ(p.b->outputs[0]->value, 12.0);
  p.a->outputs[1]->valuePointer = nullptr;
  EXPECT_EQ(p.b->InputValue(0), 4.0);
}

TEST(RunValues, PortsMovedDuringARunKeepTheirReaders) {
  FanPair p;
  p.Start();
  blk::Output* formerFirst = p.a->outputs[0];
  blk::Output* formerLast = p.a->outputs[2];
  p.a->SwapOutputs(0, 2);
  p.scheme.Tick(0.01);
  EXPECT_EQ(formerLast->value, 3.0);  // written as output 0 now
  EXPECT_EQ(formerFirst->value, 5.0);
  EXPECT_EQ(p.b->InputValue(1), 3.0);  // b reads the port it was linked to
  p.a->RemoveOutputAt(1);  // b's input 0 loses its link
  p.scheme.Tick(0.01);
  EXPECT_EQ(p.b->InputValue(0), 0.0);
  EXPECT_EQ(p.a->outputs[1], formerFirst);
  EXPECT_EQ(formerFirst->value, 4.0);
  EXPECT_EQ(p.b->outputs[0]->value, 3.0);  // 0 + 3
  p.b->SwapInputs(0, 1);
  EXPECT_EQ(p.b->InputValue(0), 3.0);
  EXPECT_EQ(p.b->InputValue(1), 0.0);
}

TEST(RunValues, ComeHomeWhenTheBlockListChanges) {
  FanPair p;
  auto expectHome = [&p](const char* what) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(p.a->outputs[i]->value.IsHome()) << what;
      EXPECT_EQ(p.a->outputs[i]->value, 3.0 + i) << what;
      EXPECT_EQ(p.b->outputs[i]->value, 9.0 + i) << what;
    }
    EXPECT_EQ(p.b->InputValue(1), 5.0) << what;
  };
  p.Start();
  auto* added = new PlainBlock(&p.scheme);
  expectHome("a block joined");
  p.scheme.Tick(0.01);  // through the list now
  expectHome("ticked through the list");
  p.Start();
  added->Delete();
  expectHome("a block left");
  p.Start();
  p.scheme.Clear();  // the scheme may go while its values are gathered
  EXPECT_EQ(p.scheme.firstBlock, nullptr);
}

// Blocks that hand their last output on to the next one in a register during a run, among blocks
// that do not: a block with three outputs, one without any, an adder whose second input reads the
// block before, a difference that reads an earlier output from memory. In list order.
std::vector<blk::Block*> BuildHandOnChain(Scheme* scheme) {
  std::vector<blk::Block*> blocks = {
      new blk::Proportional(scheme),  // its input unconnected
      new blk::SinGenerator(scheme),  new FanBlock(scheme),           new blk::Proportional(scheme),
      new PlainBlock(scheme, 1, 0),   new blk::Aperiodic(scheme),     new blk::Summator(scheme),
      new blk::Substractor(scheme),   new blk::Integral(scheme),      new blk::Oscillatory(scheme),
      new blk::Delay(scheme),         new blk::Differential(scheme),  new blk::Forcing(scheme)};
  // {from, its output, to, its input}, by index in the list.
  const int links[][4] = {{1, 0, 2, 0}, {1, 0, 2, 1}, {2, 2, 3, 0}, {3, 0, 4, 0}, {3, 0, 5, 0},
                          {1, 0, 6, 0}, {5, 0, 6, 1}, {2, 0, 7, 0}, {6, 0, 7, 1}, {7, 0, 8, 0},
                          {8, 0, 9, 0}, {9, 0, 10, 0}, {10, 0, 11, 0}, {11, 0, 12, 0}};
  for (const auto& l : links) BlockHarness::Connect(blocks[l[0]], l[1], blocks[l[2]], l[3]);
  return blocks;
}

// The run's ticks agree bit for bit with every block ticked in list order reading its inputs from
// memory, also while an output is redirected and an input forced, and in a scheme large enough to
// be walked with its memory fetched ahead.
TEST(RunValues, BlocksHandingValuesOnTickAsTheyWouldAlone) {
  constexpr double kStep = 0.01;
  for (int groups : {1, 400}) {
    Scheme run, alone;
    std::vector<blk::Block*> runBlocks, aloneBlocks;
    for (int g = 0; g < groups; ++g) {
      for (blk::Block* b : BuildHandOnChain(&run)) runBlocks.push_back(b);
      for (blk::Block* b : BuildHandOnChain(&alone)) aloneBlocks.push_back(b);
    }
    ASSERT_EQ(run.Check(), nullptr);
    ASSERT_EQ(alone.Check(), nullptr);
    ASSERT_EQ(run.Reset(kStep), nullptr);
    ASSERT_EQ(alone.Reset(kStep), nullptr);
    double forced = 0.25;
    auto force = [&forced](std::vector<blk::Block*>& blocks, bool on) {
      for (size_t i = 0; i < blocks.size(); i += 13) {
        blocks[i + 3]->outputs[0]->valuePointer = on ? &forced : nullptr;  // the lag reads it instead
        blocks[i + 9]->inputs[0]->directValue = on ? &forced : nullptr;     // not the integral
      }
    };
    for (int step = 0; step < 300; ++step) {
      if (step == 100 || step == 200) {
        force(runBlocks, step == 100);
        force(aloneBlocks, step == 100);
      }
      run.Tick(kStep);
      for (blk::Block* b : aloneBlocks) b->Tick(kStep);
    }
    for (size_t i = 0; i < runBlocks.size(); ++i)
      for (int o = 0; o < runBlocks[i]->OutputCount(); ++o) {
        const double ran = runBlocks[i]->outputs[o]->value, ticked = aloneBlocks[i]->outputs[o]->value;
        ASSERT_EQ(ran, ticked) << groups << " groups, block " << i << " output " << o;
      }
  }
}

}  // namespace
