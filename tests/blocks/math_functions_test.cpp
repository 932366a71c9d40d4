// Mathematical-function blocks: every function against numpy on a table of inputs with the domain
// edges, the multi-input blocks, the vector-length block's inputs and record, and the
// characteristic that drives a block.
#include "blocks/math_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/nonlinearity.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/reference_data.h"

namespace {

// Loaded at first use and kept for the whole run; the numpy inputs are common to the one-input
// functions.
const ReferenceData& MathReference() {
  static const ReferenceData data("blocks/math_functions.txt");
  return data;
}

// The C libraries differ in the last bits of the transcendental functions.
constexpr double kLibmTolerance = 1e-13;
// Multiplied by |x| to give an absolute allowance: at x = 1e6 it adds 1e-13, while near 0 the
// fixed 1e-15 dominates.
constexpr double kLargeArgumentReduction = 1e-19;

TEST(MathFunctions, OneInputFunctionsAgainstNumpy) {
  // Each name serves twice, as the class to create and as the key of its expected values.
  const char* classes[] = {"Math_sin",        "Math_cos",        "Math_SafeTg", "Math_Safectan", "Math_fabs",
                           "Math_sign",       "Math_sqr",        "Math_SafeArcsin", "Math_SafeArccos",
                           "Math_atan",       "Math_exp",        "Math_SafeLn", "Math_lead",     "Math_sqrt"};
  const std::vector<double>& inputs = MathReference().Get("inputs");
  // Guards against a truncated table, with which the loops below would pass after checking little.
  ASSERT_GT(inputs.size(), 30u);
  for (const char* name : classes) {
    BlockHarness h;
    blk::Block* block = h.Create(name);
    ASSERT_NE(block, nullptr) << name;
    EXPECT_STREQ(block->GetClassName(), name);
    const std::vector<double>& expected = MathReference().Get(name);
    ASSERT_EQ(expected.size(), inputs.size()) << name;
    ASSERT_TRUE(h.Prepare(0.01));
    for (size_t i = 0; i < inputs.size(); ++i) {
      // One block is reused for the whole table without a new Prepare, so its output must depend
      // on the current input alone.
      h.Feed(block, 0, inputs[i]);
      h.Tick(0.01);
      // Near the guarded poles tan is steep: its relative error is the argument's times ~1e8.
      double relative = std::fabs(expected[i]) > 1e6 ? 1e-7 : kLibmTolerance;
      // Some C libraries reduce a large argument of sin and cos with a π of 66 bits only.
      double absolute = 1e-15 + std::fabs(inputs[i]) * kLargeArgumentReduction;
      EXPECT_TRUE(NearlyEqual(h.Out(block), expected[i], relative, absolute))
          << name << "(" << inputs[i] << ") = " << h.Out(block) << ", numpy " << expected[i];
    }
  }
}

TEST(MathFunctions, EdgesAsTheBlocksGiveThem) {
  // The logarithm gives 0 up to some point between 1e-16 and 2e-16, then the true value. The
  // tangent is held to ±1e8 near its poles, where 5e-9 away it would really be 2e8, and the pole
  // itself takes the negative side. The angle function maps to -π inclusive up to π exclusive:
  // 3π/2 becomes -π/2 and π becomes -π. A tolerance of 0 demands equality.
  struct Case {
    const char* className;
    double x, expected, tolerance;
  } cases[] = {
      {"Math_SafeLn", 0.0, 0.0, 0},           {"Math_SafeLn", -3.0, 0.0, 0},
      {"Math_SafeLn", 1e-16, 0.0, 0},         {"Math_SafeLn", 2e-16, -36.148, 1e-3},
      {"Math_sqrt", -4.0, 0.0, 0},            {"Math_SafeArcsin", 1.0, 1.5707516, 1e-7},
      {"Math_SafeArcsin", -2.0, -1.5707516, 1e-7}, {"Math_SafeTg", 1.5707963267948966, -1e8, 1e3},
      {"Math_SafeTg", 1.5707963267948966 - 5e-9, 1e8, 1e3}, {"Math_SafeTg", -1.5707963267948966 - 5e-9, 1e8, 1e3},
      {"Math_SafeTg", -1.5707963267948966 + 5e-9, -1e8, 1e3}, {"Math_Safectan", 0.0, -1e8, 1e3},
      {"Math_sign", 0.0, 0.0, 0},             {"Math_sign", std::nan(""), 0.0, 0},
      {"Math_lead", 3 * 3.141592653589793 / 2, -3.141592653589793 / 2, 1e-15},
      {"Math_lead", 3.141592653589793, -3.141592653589793, 0},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    // The cast reaches Compute, so the function is checked without ports, Prepare or a tick.
    auto* block = static_cast<blk::MathBlock*>(h.Create(c.className));
    EXPECT_NEAR(block->Compute(c.x), c.expected, c.tolerance) << c.className << "(" << c.x << ")";
  }
  BlockHarness h;
  auto* arcsin = static_cast<blk::MathBlock*>(h.Create("Math_SafeArcsin"));
  // The arcsine's argument is cut slightly below 1: the 1.5707516 expected above is about 4.47e-5
  // short of π/2, which is √(2·1e-9), so the cut is near 1 - 1e-9. Both arguments here lie beyond
  // it and must give the same result.
  EXPECT_EQ(arcsin->Compute(0.9999999995), arcsin->Compute(1.0));
}

TEST(MathFunctions, CaptionsAndShape) {
  struct Case {
    const char* className;
    // Null means that the block has no caption text. The check below branches on it because a
    // std::u16string cannot be built from a null pointer.
    const char16_t* caption;
  } cases[] = {{"Math_fabs", u"|x|"}, {"Math_sqr", u"x²"}, {"Math_lead", u"-π..+π"}, {"Math_sqrt", nullptr},
               {"Math_SafeTg", u"tg"}};
  for (const Case& c : cases) {
    BlockHarness h;
    auto* block = static_cast<blk::MathBlock*>(h.Create(c.className));
    if (c.caption)
      EXPECT_EQ(std::u16string(block->GetCaption()), c.caption) << c.className;
    else
      EXPECT_EQ(block->GetCaption(), nullptr) << c.className;
    EXPECT_EQ(block->width, 80);
    EXPECT_EQ(block->height, 30);
    EXPECT_TRUE(block->flags & blk::BLOCK_NO_DIALOG);
    EXPECT_EQ(std::u16string(block->inputs[0]->description), u"Вход");
  }
}

TEST(MathFunctions, TwoInputFunctionsAgainstNumpy) {
  struct Case {
    const char* className;
    // Key of the arguments, stored flat in pairs in the order of the block's inputs: y before x
    // for atan2, x before the exponent for pow.
    const char* pairs;
  } cases[] = {{"Math_atan2", "atan2.yx"}, {"Math_pow", "pow.xy"}};
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* block = h.Create(c.className);
    const std::vector<double>& in = MathReference().Get(c.pairs);
    const std::vector<double>& expected = MathReference().Get(c.className);
    ASSERT_EQ(in.size(), 2 * expected.size()) << c.className;
    ASSERT_TRUE(h.Prepare(0.01));
    for (size_t i = 0; i < expected.size(); ++i) {
      h.Feed(block, 0, in[2 * i]);
      h.Feed(block, 1, in[2 * i + 1]);
      h.Tick(0.01);
      EXPECT_TRUE(NearlyEqual(h.Out(block), expected[i], kLibmTolerance))
          << c.className << "(" << in[2 * i] << ", " << in[2 * i + 1] << ") = " << h.Out(block);
    }
  }
}

TEST(MathFunctions, Rotation) {
  BlockHarness h;
  blk::Block* rot = h.Create("Math_rot");
  EXPECT_EQ(rot->width, 80);
  EXPECT_EQ(rot->height, 50);
  h.Feed(rot, 0, 1.0);
  h.Feed(rot, 1, 0.0);
  // A quarter turn takes (1, 0) to (0, 1), so a positive angle turns counterclockwise. The cosine
  // of the rounded π/2 is not exactly 0, hence the tolerance.
  h.Feed(rot, 2, 3.141592653589793 / 2);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_NEAR(h.Out(rot, 0), 0.0, 1e-15);
  EXPECT_NEAR(h.Out(rot, 1), 1.0, 1e-15);
  EXPECT_EQ(std::u16string(rot->inputs[2]->name), u"a");
}

TEST(MathFunctions, VectorLengthInputs) {
  BlockHarness h;
  auto* len = static_cast<blk::Math_len*>(h.Create("Math_len"));
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_EQ(h.Out(len), 0.0);  // no inputs yet: 0, no read past the inputs
  ASSERT_TRUE(len->SetInputCount(2));
  EXPECT_EQ(std::u16string(len->inputs[0]->name), u"x");
  EXPECT_EQ(std::u16string(len->inputs[1]->name), u"y");
  ASSERT_TRUE(len->SetInputCount(8));
  std::u16string names;
  for (const blk::Input* in : len->inputs) names += std::u16string(in->name) + u" ";
  // Six components have letters; from index 6 on the name is made from the zero-based index.
  EXPECT_EQ(names, u"x y z w u v Вх6 Вх7 ");
  EXPECT_EQ(len->height, 130);
  EXPECT_EQ(std::u16string(len->inputs[0]->description), u"0-й компонент вектора");
  // A count of zero reports success yet leaves the eight inputs in place, so the return value
  // alone does not show that the count changed.
  EXPECT_TRUE(len->SetInputCount(0));  // no change
  EXPECT_EQ(len->InputCount(), 8);
  ASSERT_TRUE(len->SetInputCount(3));
  EXPECT_EQ(len->height, 55);
  h.Feed(len, 0, 2.0);
  h.Feed(len, 1, 3.0);
  h.Feed(len, 2, 6.0);
  // The inputs were changed after Prepare, and the tick must work with the new set: √(4 + 9 + 36)
  // = 7.
  h.Tick(0.01);
  EXPECT_EQ(h.Out(len), 7.0);
}

TEST(MathFunctions, VectorLengthRecord) {
  BlockHarness h;
  auto* len = static_cast<blk::Math_len*>(h.Create("Math_len"));
  ASSERT_TRUE(len->SetInputCount(4));
  std::string record = BlockHarness::SaveRecord(len);
  // This block stores its count in four bytes, unlike the single count byte of the logic gates.
  EXPECT_EQ(HexBytes(record.substr(0, 4)), "04 00 00 00");
  auto* copy = static_cast<blk::Math_len*>(h.Create("Math_len"));
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, record));
  EXPECT_EQ(copy->InputCount(), 4);
  EXPECT_EQ(std::u16string(copy->inputs[3]->name), u"w");

  // A count beyond the dialog's maximum, or a negative one, fails the load.
  struct Case {
    const char* count;
    bool loads;
  } cases[] = {{"ff 00 00 00", true}, {"00 01 00 00", false}, {"ff ff ff ff", false}, {"ff ff ff 7f", false}};
  for (const Case& c : cases) {
    // Replaces just the leading count; the rest is still the record written for four inputs. The
    // limit lies between 255, which loads, and 256, which does not.
    std::string bad = FromHex(c.count) + record.substr(4);
    blk::Block* target = h.Create("Math_len");
    EXPECT_EQ(BlockHarness::LoadRecord(target, bad), c.loads) << c.count;
  }
}

TEST(MathFunctions, CharacteristicDrivesTheBlock) {
  blk::InstallCharacteristicStepper();  // another test may have replaced it
  BlockHarness h;
  blk::Block* sqr = h.Create("Math_sqr");
  // The block acts as its own characteristic: Evaluate passes the argument through the block and
  // returns its output, with no Prepare or Tick from the harness.
  Nonlinearity* self = sqr->GetNonlinearity(0, 0);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->kind, Nonlinearity::kBlock);
  self->ResetState();
  EXPECT_EQ(self->Evaluate(3.0), 9.0);
  EXPECT_EQ(self->Evaluate(-0.5), 0.25);
  EXPECT_EQ(sqr->inputs[0]->directValue, nullptr);  // the temporary is not left behind
  Nonlinearity::Delete(self);
}

}  // namespace
