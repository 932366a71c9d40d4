// Nonlinear blocks: each step against its static characteristic over a sweep, the memories'
// sequences, resets, relation checks, characteristic records, controller code, quantizer
// conversions of hostile inputs and the friction's steps.
#include "blocks/nonlinear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/nonlinearity.h"
#include "model/random.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/recording_language.h"

namespace {

using blk::Block;

// Puts the nonlinear blocks through sweeps, short sequences, resets, parameter checks and code
// generation, and compares them with their characteristics or with worked values. A block is
// configured through its fields, ParamsToText writes these into its texts, and Prepare resets it
// before Run feeds one input per tick. GetNonlinearity hands over an object that the caller must
// release, which this deleter does through Nonlinearity::Delete. Blocks with memory depend on the
// order of their inputs, so the comparisons follow the order of the run.
struct NonlinearityDeleter {
  void operator()(Nonlinearity* p) const { Nonlinearity::Delete(p); }
};
using NonlinearityPtr = std::unique_ptr<Nonlinearity, NonlinearityDeleter>;

// Up from −2.013 to about 2.1 and back down: off every threshold of the settings used here (all
// multiples of 0.05), through every hysteresis loop in both directions.
std::vector<double> Sweep() {
  std::vector<double> xs;
  for (int k = 0; k <= 41; ++k) xs.push_back(-2.013 + 0.1 * k);
  // The way down starts at 2.089, just after 2.087 on the way up. The shift of 0.002 gives it
  // inputs of its own while still missing the multiples of 0.05.
  for (int k = 41; k >= 0; --k) xs.push_back(-2.013 + 0.1 * k + 0.002);
  return xs;
}

// The block's outputs over the sweep after its Reset, against Evaluate of its characteristic
// taken before the run (memory cleared).
void ExpectStepFollowsCharacteristic(BlockHarness& h, Block* block, const char* name) {
  // A failed ASSERT leaves only this helper, so the caller's loop goes on to the next block.
  NonlinearityPtr characteristic(block->GetNonlinearity(0, 0));
  ASSERT_NE(characteristic, nullptr) << name;
  ASSERT_TRUE(h.Prepare(0.01)) << name;
  characteristic->ResetState();
  const std::vector<double> xs = Sweep();
  // All outputs are collected before the first Evaluate. The characteristic of the toward-zero
  // quantizer refers back to the block itself, so alternating the two would let one disturb the
  // other.
  const std::vector<double> ys = h.Run(block, 0.01, xs);
  // Evaluate carries the memory of relays and backlash from one call to the next, so it must see
  // each input once and in the same order as the block.
  for (size_t i = 0; i < xs.size(); ++i)
    ASSERT_DOUBLE_EQ(ys[i], characteristic->Evaluate(xs[i])) << name << " at x = " << xs[i] << " (step " << i << ")";
}

TEST(NonlinearBlocks, StepEqualsCharacteristicOverASweep) {
  blk::InstallCharacteristicStepper();  // another test may have replaced it
  struct Case {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to. The return type has
    // to be spelled out as Block* in each lambda, since Add returns the derived type and the
    // conversion needs an exact match.
    Block* (*make)(BlockHarness&);
  } cases[] = {
      {"limit", [](BlockHarness& h) -> Block* { return h.Add<blk::LimitBlock>(); }},
      {"limit 0.35 / -1.2",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::LimitBlock>();
         b->upper = 0.35;
         b->lower = -1.2;
         b->ParamsToText();
         return b;
       }},
      {"dead zone", [](BlockHarness& h) -> Block* { return h.Add<blk::DeadZoneBlock>(); }},
      {"dead zone -0.25 .. 0.6",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::DeadZoneBlock>();
         b->lower = -0.25;
         b->upper = 0.6;
         b->ParamsToText();
         return b;
       }},
      {"relay 2", [](BlockHarness& h) -> Block* { return h.Add<blk::Relay2>(); }},
      {"relay 2 at 0.3, 0 / 4",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Relay2>();
         b->threshold = 0.3;
         b->left = 0;
         b->right = 4;
         b->ParamsToText();
         return b;
       }},
      {"relay 3", [](BlockHarness& h) -> Block* { return h.Add<blk::Relay3>(); }},
      {"relay 2 with hysteresis", [](BlockHarness& h) -> Block* { return h.Add<blk::HistRelay2>(); }},
      {"relay 2 with hysteresis 0.2 .. 1.1",
       [](BlockHarness& h) -> Block* {
         // The whole loop lies right of 0, so the way up and the way down differ only between 0.2
         // and 1.1.
         auto* b = h.Add<blk::HistRelay2>();
         b->releaseThreshold = 0.2;
         b->switchOnThreshold = 1.1;
         b->ParamsToText();
         return b;
       }},
      {"relay 3 with hysteresis", [](BlockHarness& h) -> Block* { return h.Add<blk::HistRelay3>(); }},
      {"backlash", [](BlockHarness& h) -> Block* { return h.Add<blk::Luft>(); }},
      {"backlash 0.55",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Luft>();
         b->play = 0.55;
         b->ParamsToText();
         return b;
       }},
      {"quantizer nearest", [](BlockHarness& h) -> Block* { return h.Add<blk::Quant>(); }},
      {"quantizer down 0.25",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Quant>();
         b->step = 0.25;
         b->rounding = blk::Quant::kDown;
         b->ParamsToText();
         return b;
       }},
      {"quantizer up 0.5",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Quant>();
         b->step = 0.5;
         b->rounding = blk::Quant::kUp;
         b->ParamsToText();
         return b;
       }},
      {"quantizer toward zero 0.3 (drives the block)",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Quant>();
         b->step = 0.3;
         b->rounding = blk::Quant::kTowardZero;
         b->ParamsToText();
         return b;
       }},
      {"quantizer with step 0",
       [](BlockHarness& h) -> Block* {
         // Step 0 cannot serve as a divisor; the block then passes its input through unchanged,
         // and the characteristic has to do the same.
         auto* b = h.Add<blk::Quant>();
         b->step = 0;
         b->ParamsToText();
         return b;
       }},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    ExpectStepFollowsCharacteristic(h, c.make(h), c.name);
  }
}

// outputs[i] is the value expected after the tick that consumed inputs[i], so both lists must have
// the same length.
struct SequenceCase {
  const char* name;
  std::vector<double> inputs;
  std::vector<double> outputs;
};

// The last parameter picks the output port, which matters for the backlash with its second output.
void ExpectSequence(BlockHarness& h, Block* block, const SequenceCase& c, int output = 0) {
  ASSERT_TRUE(h.Prepare(0.01)) << c.name;
  std::vector<double> got = h.Run(block, 0.01, c.inputs, output);
  ASSERT_EQ(got.size(), c.outputs.size()) << c.name;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], c.outputs[i], 1e-12) << c.name << " step " << i << " x = " << c.inputs[i];
}

TEST(NonlinearBlocks, StaticSequences) {
  {
    BlockHarness h;
    ExpectSequence(h, h.Add<blk::LimitBlock>(), {"limit", {3, -3, 0.5, 1, -1}, {1, -1, 0.5, 1, -1}});
  }
  {
    BlockHarness h;  // an inverted range: above U gives U, else max(L, x)
    // Traced with U = -1 and L = 1: 2 and 0 are above U and give -1, while -2 is not and gives
    // max(1, -2) = 1.
    auto* b = h.Add<blk::LimitBlock>();
    b->upper = -1;
    b->lower = 1;
    b->ParamsToText();
    ExpectSequence(h, b, {"limit inverted", {2, 0, -2}, {-1, -1, 1}});
  }
  {
    BlockHarness h;
    // The output counts from the edge of the zone, so 1.5 gives 0.5 and not 1.5, and the edges
    // themselves give 0.
    ExpectSequence(h, h.Add<blk::DeadZoneBlock>(), {"dead zone", {1, 1.5, -2, -1, 0}, {0, 0.5, -1, 0, 0}});
  }
  {
    BlockHarness h;
    // The threshold belongs to the right side: 0 gives 1, and the smallest step below it gives -1.
    ExpectSequence(h, h.Add<blk::Relay2>(), {"relay 2, h = 0", {0, -1e-9, 5}, {1, -1, 1}});
  }
  {
    BlockHarness h;
    ExpectSequence(h, h.Add<blk::Relay3>(), {"relay 3 inclusive", {-0.5, 0.5, 0.49, -0.49, -7}, {-1, 1, 0, 0, -1}});
  }
}

TEST(NonlinearBlocks, MemorySequences) {
  {
    BlockHarness h;  // 0.5 exactly does not switch on, -0.5 exactly does not release
    ExpectSequence(h, h.Add<blk::HistRelay2>(),
                   {"relay 2 with hysteresis", {0, 0.6, 0.2, -0.4, -0.6, 0.2, 0.5, -0.5}, {-1, 1, 1, 1, -1, -1, -1, -1}});
  }
  {
    BlockHarness h;
    // 0.8 switches on, 0.6 holds, and 0.4 releases because it is below 0.5. On the way down -0.6
    // does nothing, as switching on needs -0.75. The last three values test the edges: exactly
    // 0.75 switches on, exactly 0.5 still holds, and 0.49 releases.
    ExpectSequence(h, h.Add<blk::HistRelay3>(),
                   {"relay 3 with hysteresis", {0, 0.8, 0.6, 0.4, -0.6, -0.8, -0.6, -0.4, 0.75, 0.5, 0.49},
                    {0, 1, 1, 0, 0, -1, -1, 0, 1, 1, 0}});
  }
  {
    BlockHarness h;
    auto* b = h.Add<blk::Luft>();
    // The play is 0.2 to either side. Input 0.5 pulls the output to 0.3, 0.4 stays within the
    // play, and 0.05 pushes it back to 0.25. Output 1 is 1 on exactly those ticks on which output
    // 0 moves.
    const std::vector<double> xs = {0.1, 0.5, 0.4, 0.05, -0.3, -0.1};
    ExpectSequence(h, b, {"backlash output", xs, {0, 0.3, 0.3, 0.25, -0.1, -0.1}}, 0);
    // A second harness is needed because the first block already holds the position left by its
    // run.
    BlockHarness h2;
    ExpectSequence(h2, h2.Add<blk::Luft>(), {"backlash load", xs, {0, 1, 0, 1, 1, 0}}, 1);
  }
}

// With x = 0.26 and step 0.1 the quotient is 2.6: nearest gives 0.3, down and toward zero give
// 0.2. Down and toward zero part only for negative inputs, where -0.26 toward zero is -0.2.
TEST(NonlinearBlocks, QuantizerModes) {
  struct Case {
    int rounding;
    double step;
    double x;
    double y;
  } cases[] = {
      {0, 0.1, 0.26, 0.3}, {0, 0.1, -0.26, -0.3}, {1, 0.1, 0.26, 0.2}, {2, 0.1, 0.21, 0.3},
      {3, 0.1, -0.26, -0.2}, {3, 0.1, 0.26, 0.2}, {0, 0, 0.1234, 0.1234}, {3, 0, -7.5, -7.5},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* b = h.Add<blk::Quant>();
    b->step = c.step;
    b->rounding = c.rounding;
    b->ParamsToText();
    std::vector<double> got;
    ASSERT_TRUE(h.Prepare(0.01));
    got = h.Run(b, 0.01, {c.x});
    EXPECT_NEAR(got[0], c.y, 1e-12) << "mode " << c.rounding << " q " << c.step << " x " << c.x;
  }
}

// numpy's floor, ceil and trunc by tools/gen_table_reference.py.
TEST(NonlinearBlocks, QuantizerMatchesNumpy) {
  std::ifstream file(Utf8(FixturePath("blocks/tables.txt")));
  ASSERT_TRUE(file.is_open());
  std::string line;
  int compared = 0;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string kind;
    int mode = 0;
    double q = 0, x = 0, y = 0;
    // Lines of other kinds are skipped, and so is a quant line that does not parse; the count at
    // the end exposes such a loss.
    if (!(fields >> kind) || kind != "quant" || !(fields >> mode >> q >> x >> y)) continue;
    BlockHarness h;
    auto* b = h.Add<blk::Quant>();
    b->step = q;
    b->rounding = mode;
    b->ParamsToText();
    ASSERT_TRUE(h.Prepare(0.01));
    EXPECT_NEAR(h.Run(b, 0.01, {x})[0], y, 1e-12) << "mode " << mode << " q " << q << " x " << x;
    ++compared;
  }
  // Without the exact count, a fixture that lost its quant lines would pass with nothing compared.
  EXPECT_EQ(compared, 300);
}

TEST(NonlinearBlocks, QuantizerTakesHugeAndNonFiniteInputs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int rounding = 0; rounding < 4; ++rounding) {
    BlockHarness h;
    auto* b = h.Add<blk::Quant>();
    // A step that is a power of two makes division and multiplication exact, so the huge values
    // can be compared without a tolerance. -4e9 / 0.5 = -8e9 is already outside a 32-bit integer.
    b->step = 0.5;
    b->rounding = rounding;
    b->ParamsToText();
    ASSERT_TRUE(h.Prepare(0.01));
    // Quotients far beyond any integer type: no conversion happens, the sanitizer stays quiet.
    std::vector<double> got = h.Run(b, 0.01, {1e300, -4e9, inf, -inf, nan});
    EXPECT_EQ(got[0], 1e300) << rounding;
    EXPECT_EQ(got[1], -4e9) << rounding;
    EXPECT_TRUE(std::isinf(got[2]) && got[2] > 0) << rounding;
    EXPECT_TRUE(std::isinf(got[3]) && got[3] < 0) << rounding;
    // NaN is unequal even to itself, so it is tested by class and not by value.
    EXPECT_TRUE(std::isnan(got[4])) << rounding;
  }
}

TEST(NonlinearBlocks, ResetsTakeTheInputAsZero) {
  struct Case {
    const char* name;
    Block* (*make)(BlockHarness&);
    double output;
  } cases[] = {
      {"relay 2, h = 0", [](BlockHarness& h) -> Block* { return h.Add<blk::Relay2>(); }, 1},
      {"relay 2, h = 0.1",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Relay2>();
         b->threshold = 0.1;
         // Input 0 now lies left of the threshold 0.1, which gives the left value.
         b->ParamsToText();
         return b;
       },
       -1},
      {"relay 3", [](BlockHarness& h) -> Block* { return h.Add<blk::Relay3>(); }, 0},
      {"relay 3, a = 0",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Relay3>();
         // The input 0 taken at reset sits exactly on the left threshold, which counts as reached,
         // so the relay starts at -1. The next case does the same on the right.
         b->leftThreshold = 0;
         b->rightThreshold = 1;
         b->ParamsToText();
         return b;
       },
       -1},
      {"relay 3, b = 0",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Relay3>();
         b->rightThreshold = 0;
         b->ParamsToText();
         return b;
       },
       1},
      {"hysteresis relay 2", [](BlockHarness& h) -> Block* { return h.Add<blk::HistRelay2>(); }, -1},
      {"hysteresis relay 2, b = 0",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::HistRelay2>();
         // Reset treats an input of 0 as having reached a switch-on threshold of 0, whereas a
         // running step needs an input strictly above it, as MemorySequences shows at 0.5.
         b->switchOnThreshold = 0;
         b->ParamsToText();
         return b;
       },
       1},
      {"hysteresis relay 3", [](BlockHarness& h) -> Block* { return h.Add<blk::HistRelay3>(); }, 0},
      {"hysteresis relay 3, all right of 0",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::HistRelay3>();
         // With every threshold above 0, the input 0 lies beyond the left switch-on point, so the
         // start is -1. The mirrored case below starts at 1.
         b->leftSwitchOn = 0.1;
         b->leftRelease = 0.2;
         b->rightRelease = 0.3;
         b->rightSwitchOn = 0.4;
         b->ParamsToText();
         return b;
       },
       -1},
      {"hysteresis relay 3, all left of 0",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::HistRelay3>();
         b->leftSwitchOn = -0.4;
         b->leftRelease = -0.3;
         b->rightRelease = -0.2;
         b->rightSwitchOn = -0.1;
         b->ParamsToText();
         return b;
       },
       1},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    Block* b = c.make(h);
    // No tick follows Prepare, so an output left untouched by the reset would still read 42.
    b->outputs[0]->value = 42;
    ASSERT_TRUE(h.Prepare(0.01)) << c.name;
    EXPECT_EQ(h.Out(b), c.output) << c.name;
  }
  // The memories start from Reset: the switched-on state holds until the input falls below a.
  BlockHarness h;
  auto* b = h.Add<blk::HistRelay2>();
  b->switchOnThreshold = 0;
  b->releaseThreshold = -1;
  b->ParamsToText();
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(h.Run(b, 0.01, {-0.5, -1.5}), (std::vector<double>{1, -1}));
}

// The failing cases make two neighbouring thresholds equal, which proves that the relations are
// strict. The three-position relay needs leftSwitchOn < leftRelease < rightRelease <
// rightSwitchOn.
TEST(NonlinearBlocks, RelationChecks) {
  struct Case {
    const char* name;
    Block* (*make)(BlockHarness&);
    const char16_t* message;  // null: passes
  } cases[] = {
      {"relay 3 a = b",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Relay3>();
         b->leftThreshold = b->rightThreshold = 0.2;
         b->ParamsToText();
         return b;
       },
       u"Левый порог срабатывания должен быть меньше правого!"},
      {"hysteresis relay 2 a = b",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::HistRelay2>();
         b->releaseThreshold = 1;
         b->switchOnThreshold = 1;
         b->ParamsToText();
         return b;
       },
       u"Левый порог отпускания должен меньше порога срабатывания!"},
      {"hysteresis relay 3 b = a",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::HistRelay3>();
         b->leftRelease = b->leftSwitchOn;
         b->ParamsToText();
         return b;
       },
       u"Левый порог срабатывания должен быть меньше левого порога отпускания!"},
      {"hysteresis relay 3 b = c",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::HistRelay3>();
         // Equals the default of rightRelease, so only the middle relation is broken.
         b->leftRelease = 0.5;
         b->ParamsToText();
         return b;
       },
       u"Левый порог отпускания должен быть меньше правого порога отпускания!"},
      {"hysteresis relay 3 c = d",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::HistRelay3>();
         // Equals the default of rightSwitchOn, which breaks the last relation alone.
         b->rightRelease = 0.75;
         b->ParamsToText();
         return b;
       },
       u"Правый порог срабатывания должен быть больше правого порога отпускания!"},
      {"limit with L above U passes",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::LimitBlock>();
         b->lower = 5;
         b->ParamsToText();
         return b;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    Block* b = c.make(h);
    // The checks are called directly, without Prepare, so the texts have to be evaluated first.
    b->EvaluateParams();
    EXPECT_EQ(b->CheckParams(), c.message == nullptr) << c.name;
    if (!c.message) continue;
    // One message for each refused block: a broken relation must not set off further complaints.
    ASSERT_EQ(h.notifier.calls.size(), 1u) << c.name;
    EXPECT_EQ(h.notifier.calls[0].text, c.message) << c.name;
    EXPECT_EQ(h.notifier.calls[0].caption, u"Ошибка") << c.name;
    EXPECT_EQ(h.notifier.calls[0].icon, NoticeIcon::Error) << c.name;
  }
}

// The values are those an analysis reads, so their order is fixed. For the quantizer the second
// one follows the mode: 0.5 at step 1 for nearest, 0 for down, and the whole step, here 0.2, for
// up.
TEST(NonlinearBlocks, CharacteristicRecords) {
  struct Case {
    const char* name;
    Block* (*make)(BlockHarness&);
    int32_t kind;
    std::vector<double> values;
  } cases[] = {
      {"limit", [](BlockHarness& h) -> Block* { return h.Add<blk::LimitBlock>(); }, 1, {1, -1, 1}},
      {"dead zone", [](BlockHarness& h) -> Block* { return h.Add<blk::DeadZoneBlock>(); }, 2, {-1, 1, 1}},
      {"relay 2", [](BlockHarness& h) -> Block* { return h.Add<blk::Relay2>(); }, 4, {-1, 1, 0}},
      {"relay 3", [](BlockHarness& h) -> Block* { return h.Add<blk::Relay3>(); }, 5, {-1, 1, -0.5, 0.5}},
      {"hysteresis relay 2", [](BlockHarness& h) -> Block* { return h.Add<blk::HistRelay2>(); }, 6, {-1, 1, -0.5, 0.5}},
      {"hysteresis relay 3", [](BlockHarness& h) -> Block* { return h.Add<blk::HistRelay3>(); }, 7,
       {-1, 1, -0.75, -0.5, 0.5, 0.75}},
      {"backlash", [](BlockHarness& h) -> Block* { return h.Add<blk::Luft>(); }, 8, {0.2, 1}},
      {"quantizer nearest", [](BlockHarness& h) -> Block* { return h.Add<blk::Quant>(); }, 10, {1, 0.5, 1}},
      {"quantizer down",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Quant>();
         // ParamsToText is not called here, so the characteristic has to come from the fields
         // themselves.
         b->rounding = 1;
         return b;
       },
       10, {1, 0, 1}},
      {"quantizer up",
       [](BlockHarness& h) -> Block* {
         auto* b = h.Add<blk::Quant>();
         b->rounding = 2;
         b->step = 0.2;
         return b;
       },
       10, {0.2, 0.2, 0.2}},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    Block* b = c.make(h);
    // The backlash answers for input 0 to output 0 only; the others ignore the indices.
    NonlinearityPtr f(c.kind == Nonlinearity::kBacklash ? b->GetNonlinearity(0, 0) : b->GetNonlinearity(3, 7));
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->kind, c.kind) << c.name;
    // Num counts from 1, hence the shift by one.
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(f->Num(static_cast<int>(i) + 1), c.values[i]) << c.name;
  }
  BlockHarness h;
  auto* luft = h.Add<blk::Luft>();
  EXPECT_EQ(luft->GetNonlinearity(0, 1), nullptr);
  EXPECT_EQ(luft->GetNonlinearity(1, 0), nullptr);
  EXPECT_EQ(h.Add<blk::Friction>()->GetNonlinearity(0, 0), nullptr);
  auto* quant = h.Add<blk::Quant>();
  // Rounding toward zero has no table form of its own here, so the record points at the block. The
  // pointer is usable only while the block exists; self is declared after the harness and is
  // therefore destroyed before it.
  quant->rounding = 3;
  NonlinearityPtr self(quant->GetNonlinearity(0, 0));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->kind, Nonlinearity::kBlock);
  EXPECT_EQ(self->value[0].block, quant);
}

// In a step list the first point carries the value left of the first threshold, so relay 2 needs
// two points at the same x: (0,-1) for the left side and (0,1) from 0 on.
TEST(NonlinearBlocks, ControllerCode) {
  struct Case {
    const char* name;
    Block* (*make)(BlockHarness&);
    std::vector<std::u16string> calls;
  } cases[] = {
      {"limit", [](BlockHarness& h) -> Block* { return h.Add<blk::LimitBlock>(); },
       {u"Comment Блок ограничения", u"Saturate 1 -1"}},
      {"dead zone", [](BlockHarness& h) -> Block* { return h.Add<blk::DeadZoneBlock>(); },
       {u"Comment Зона нечувствительности", u"DeadZone -1 1"}},
      {"relay 2", [](BlockHarness& h) -> Block* { return h.Add<blk::Relay2>(); },
       {u"Comment Реле 2", u"StepCharacteristic 2 (0,-1) (0,1)"}},
      {"relay 3", [](BlockHarness& h) -> Block* { return h.Add<blk::Relay3>(); },
       {u"Comment Реле 3", u"StepCharacteristic 3 (-0.5,-1) (-0.5,0) (0.5,1)"}},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    RecordingLanguage language;
    EXPECT_TRUE(c.make(h)->GenerateCode(&language)) << c.name;
    EXPECT_EQ(language.calls, c.calls) << c.name;
    RecordingLanguage failing;
    // Call 0 is the comment line. The generator must check even that result and stop, so the
    // record ends with one entry.
    failing.failAtCall = 0;  // a failing operation ends the generation
    EXPECT_FALSE(c.make(h)->GenerateCode(&failing)) << c.name;
    EXPECT_EQ(failing.calls.size(), 1u) << c.name;
  }
  BlockHarness h;
  auto* quant = h.Add<blk::Quant>();
  quant->displayName = u"Нелинейность типа \"Цифровое квантование\"";
  RecordingLanguage language;
  // The quantizer has no generator and refuses with the general message, which does not include
  // the display name.
  EXPECT_FALSE(quant->GenerateCode(&language));
  EXPECT_EQ(h.notifier.Messages(), std::vector<std::u16string>{u"Данный блок не имеет возможности генерации кода программы!"});
}

// Friction: F on input 0, v on input 1; the output after one step.
double FrictionStep(BlockHarness& h, blk::Friction* b, double force, double speed, double dt) {
  h.Feed(b, 0, force);
  h.Feed(b, 1, speed);
  h.Tick(dt);
  return h.Out(b);
}

TEST(NonlinearBlocks, FrictionSteps) {
  {
    BlockHarness h;  // at rest: static friction only
    auto* b = h.Add<blk::Friction>();
    ASSERT_TRUE(h.Prepare(0.01));
    // At rest the friction cancels forces up to the static limit of 1 and takes 1 off larger ones,
    // against their direction: 0.5 gives 0, 1.5 gives 0.5 and -3 gives -2.
    EXPECT_EQ(FrictionStep(h, b, 0.5, 0, 0.01), 0);
    EXPECT_EQ(FrictionStep(h, b, 1.5, 0, 0.01), 0.5);
    EXPECT_EQ(FrictionStep(h, b, -3, 0, 0.01), -2);
  }
  // At 0.02 the full sliding force is taken off, 10 - 1 = 9, and at -0.02 it acts the other way
  // and gives 11. At 0.005 only half of it applies, 9.5. A speed of 5e-7 counts as rest, so the
  // static force applies and leaves 10 - 2 = 8.
  struct Case {
    double speed;
    double output;  // with F = 10, first step after Reset, Fs = 2, Fk = 1, vmin = 0.01, dt = 0.01
  } cases[] = {{0.005, 9.5}, {0.02, 9}, {-0.02, 11}, {-0.005, 10.5}, {5e-7, 8}};
  for (const Case& c : cases) {
    BlockHarness h;
    auto* b = h.Add<blk::Friction>();
    b->staticForce = 2;
    b->ParamsToText();
    ASSERT_TRUE(h.Prepare(0.01));
    // Seeded for each case, so that the draw after the step shows whether the block used the
    // generator.
    SeedRand(1);
    EXPECT_NEAR(FrictionStep(h, b, 10, c.speed, 0.01), c.output, 1e-12) << "v = " << c.speed;
    EXPECT_EQ(Rand(), 41) << "no random number drawn without noise";  // the first number of seed 1
  }
  {
    // The mobility re-estimated to 0 (the speed did not change between two moving steps): the
    // stopping force is infinite and the sliding force applies.
    BlockHarness h;
    auto* b = h.Add<blk::Friction>();
    b->slidingForce = 0.5;
    b->ParamsToText();
    ASSERT_TRUE(h.Prepare(0.01));
    FrictionStep(h, b, 10, 0.5, 0.01);  // k stays 1 (the output was 0); v′ = 0.5
    EXPECT_EQ(FrictionStep(h, b, 10, 0.5, 0.01), 9.5);
    EXPECT_EQ(b->mobility, 0);
  }
  {
    // Noise: c · A · (r / 32767 − 0.5) with the system's generator.
    BlockHarness h;
    auto* b = h.Add<blk::Friction>();
    b->noise = 2;
    b->ParamsToText();
    ASSERT_TRUE(h.Prepare(0.01));
    // The first number of this seed is read in advance and the seed set again, so the block draws
    // the same r. Over the range of r the friction runs from 0 to 2 around the sliding force 1.
    // The high speed of 100 keeps the step in the sliding range.
    SeedRand(7);
    const int r = Rand();
    SeedRand(7);
    EXPECT_DOUBLE_EQ(FrictionStep(h, b, 10, 100, 1), 10 - (1 + 2 * (static_cast<double>(r) / 32767 - 0.5)));
  }
}

}  // namespace
