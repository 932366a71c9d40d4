// Truth tables of the logic gates on the levels 0.0 / 5.0, the 0.5 boundary, unconnected inputs and
// the multi-input record.
#include "blocks/logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/test_blocks.h"

namespace {

// A source whose output is the value fed to its input (list order puts it before the gate).
PlainBlock* AddSource(BlockHarness& h, double value) {
  auto* source = h.Add<PlainBlock>(1, 1);
  h.Feed(source, 0, value);
  return source;
}

// The gate's output with its inputs connected to sources of `values` (NaN: left unconnected).
template <typename Gate>
double Evaluate(const std::vector<double>& values) {
  // Builds a separate scheme for each evaluation, so a gate sees no state from an earlier row of a
  // table.
  BlockHarness h;
  std::vector<PlainBlock*> sources;
  // An unconnected input still takes a place in the vector as a null pointer, which keeps source i
  // matched to gate input i.
  for (double v : values) sources.push_back(std::isnan(v) ? nullptr : AddSource(h, v));
  auto* gate = h.Add<Gate>();
  // Gates with a variable number of inputs are resized to fit the values. The others have fixed
  // ports, so the caller must pass as many values as they have. With if constexpr the call is not
  // compiled for those.
  if constexpr (std::is_base_of_v<blk::MultiInputBlock, Gate>) gate->SetInputCount(int(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    if (sources[i]) BlockHarness::Connect(sources[i], 0, gate, int(i));
  EXPECT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  return h.Out(gate);
}

// Tested with std::isnan, since a NaN does not compare equal even to itself.
const double kNone = std::nan("");

}  // namespace

TEST(LogicGates, TwoInputTruthTables) {
  // The AND pair takes levels from 0.5 up as 1, while the OR pair and XOR need more than 0.5. On
  // {0.5, 0.5} AND therefore gives 5 and OR gives 0; on {0.51, 0.49} just the first input is 1, so
  // AND gives 0 and XOR gives 5.
  struct Case {
    double a, b, andOut, nandOut, orOut, norOut, xorOut;
  } cases[] = {
      {0, 0, 0, 5, 0, 5, 0}, {0, 5, 0, 5, 5, 0, 5}, {5, 0, 0, 5, 5, 0, 5}, {5, 5, 5, 0, 5, 0, 0},
      // 0.5 counts as 1 for the AND gates only.
      {0.5, 5, 5, 0, 5, 0, 5}, {0.5, 0, 0, 5, 0, 5, 0}, {0.5, 0.5, 5, 0, 0, 5, 0}, {0.51, 0.49, 0, 5, 5, 0, 5},
  };
  for (const Case& c : cases) {
    std::vector<double> in = {c.a, c.b};
    EXPECT_EQ(Evaluate<blk::AndBlock>(in), c.andOut) << c.a << " " << c.b;
    EXPECT_EQ(Evaluate<blk::AndNotBlock>(in), c.nandOut) << c.a << " " << c.b;
    EXPECT_EQ(Evaluate<blk::OrBlock>(in), c.orOut) << c.a << " " << c.b;
    EXPECT_EQ(Evaluate<blk::OrNotBlock>(in), c.norOut) << c.a << " " << c.b;
    EXPECT_EQ(Evaluate<blk::XorBlock>(in), c.xorOut) << c.a << " " << c.b;
  }
}

TEST(LogicGates, MultiInputGatesSkipUnconnectedInputs) {
  // Skipping differs from reading 0: {5, 0} would give 0 here. With nothing connected, AND keeps
  // its neutral value 5 and OR its 0, and the inverted gates give the opposite.
  EXPECT_EQ(Evaluate<blk::AndBlock>({5, kNone}), 5);
  EXPECT_EQ(Evaluate<blk::AndNotBlock>({5, kNone}), 0);
  EXPECT_EQ(Evaluate<blk::AndBlock>({kNone, kNone}), 5);
  EXPECT_EQ(Evaluate<blk::AndNotBlock>({kNone, kNone}), 0);
  EXPECT_EQ(Evaluate<blk::OrBlock>({kNone, kNone}), 0);
  EXPECT_EQ(Evaluate<blk::OrNotBlock>({kNone, kNone}), 5);
  EXPECT_EQ(Evaluate<blk::AndBlock>({5, 5, 5, 0, 5}), 0);
  EXPECT_EQ(Evaluate<blk::OrBlock>({0, 0, 0, 0, 0.6}), 5);
  // A direct value on an unconnected input of a multi-input gate is not consulted.
  BlockHarness h;
  auto* gate = h.Add<blk::AndBlock>();
  // If the gate read this 0.0, its output would be 0 and not 5.
  h.Feed(gate, 0, 0.0);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_EQ(h.Out(gate), 5);
}

TEST(LogicGates, NotAndXorReadUnconnectedAsZero) {
  EXPECT_EQ(Evaluate<blk::NotBlock>({kNone}), 5);
  EXPECT_EQ(Evaluate<blk::NotBlock>({0.5}), 5);
  // The threshold is strict: 0.5 still reads as 0 and is inverted to 5, while 0.6 reads as 1.
  EXPECT_EQ(Evaluate<blk::NotBlock>({0.6}), 0);
  EXPECT_EQ(Evaluate<blk::XorBlock>({1, kNone}), 5);
  EXPECT_EQ(Evaluate<blk::XorBlock>({kNone, kNone}), 0);
  // A direct value counts for them.
  BlockHarness h;
  auto* inverter = h.Add<blk::NotBlock>();
  // Unlike the AND gate above, the inverter takes the fed 5.0 as its input although nothing is
  // connected, and so gives 0.
  h.Feed(inverter, 0, 5.0);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_EQ(h.Out(inverter), 0);
}

TEST(LogicGates, PortsSizesAndFlags) {
  BlockHarness h;
  auto* nand = h.Add<blk::AndNotBlock>();
  auto* nor = h.Add<blk::OrNotBlock>();
  auto* inverter = h.Add<blk::NotBlock>();
  auto* x = h.Add<blk::XorBlock>();
  EXPECT_EQ(Utf8(nand->outputs[0]->name), "НЕ");
  EXPECT_EQ(Utf8(nor->outputs[0]->name), "НЕ");
  EXPECT_EQ(nand->height, 40);
  ASSERT_TRUE(nand->SetInputCount(5));
  // The height follows the input count as 10 + 15 per input: 85 for five here, 55 for three in the
  // golden record. The output's name has to survive the resize.
  EXPECT_EQ(nand->height, 85);
  EXPECT_EQ(Utf8(nand->outputs[0]->name), "НЕ");
  EXPECT_EQ(Utf8(nand->inputs[4]->description), "Вход 5");
  EXPECT_EQ(inverter->width, 40);
  EXPECT_EQ(inverter->height, 20);
  EXPECT_EQ(x->width, 60);
  EXPECT_EQ(x->height, 40);
  EXPECT_TRUE(inverter->flags & blk::BLOCK_NO_DIALOG);
  EXPECT_TRUE(x->flags & blk::BLOCK_NO_DIALOG);
  // Gates with a changeable input count keep their dialog; those with fixed ports have it switched
  // off.
  EXPECT_FALSE(nand->flags & blk::BLOCK_NO_DIALOG);
}

TEST(LogicGates, GoldenRecord) {
  BlockHarness h;
  auto* gate = h.Add<blk::OrBlock>();
  // Set by hand so that the saved bytes do not depend on the id the harness assigns.
  gate->id = 5;
  ASSERT_TRUE(gate->SetInputCount(3));
  // Input count byte, then id 5, (0, 0), 60 × 55, 3 unconnected inputs.
  std::string bytes = BlockHarness::SaveRecord(gate);
  EXPECT_EQ(HexBytes(bytes),
            "03 05 00 00 00 00 00 00 00 00 00 00 00 3c 00 00 00 37 00 00 00 03 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00");
  auto* copy = h.Add<blk::OrBlock>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, bytes));
  EXPECT_EQ(copy->InputCount(), 3);
  // Loading has to restore the size along with the input count.
  EXPECT_EQ(copy->height, 55);
}
