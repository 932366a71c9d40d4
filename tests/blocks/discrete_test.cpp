// The discrete-time linear blocks: sampling instants, the updates in both arithmetics, the bounded
// tick, the digital lag against the continuous one, lfilter references, transfer functions, code
// and records.
#include "blocks/discrete.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "blocks/linear.h"
#include "blocks/sampling.h"
#include "model/macro.h"
#include "model/transfer_function.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/number_lines.h"
#include "support/recording_language.h"

namespace {

// A block of class T whose parameter texts follow the members set by `setup`.
template <typename T, typename Setup>
T* AddDigital(BlockHarness& h, Setup setup) {
  T* block = h.Add<T>();
  setup(*block);
  // The texts are written from the members here, so a member changed afterwards without another
  // ParamsToText differs from its text. Tests use that order to set values that the texts cannot
  // hold.
  block->ParamsToText();
  return block;
}

void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                 const char* what) {
  // A fatal assertion in a helper returns from the helper only, so the loop below never indexes
  // past the shorter vector, but the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  // The tolerance is relative above magnitude 1 and absolute below it: with 1e-12, an expected 200
  // allows 2e-10 and an expected 0.01 allows 1e-12.
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance * std::max(1.0, std::fabs(expected[i]))) << what << " sample " << i;
}

std::vector<std::u16string> Codegen(blk::Block* block, bool* ok = nullptr) {
  RecordingLanguage language;
  // Fixing the counter makes the generated names predictable: the first name of each block ends in
  // 1 and the next in 2, as in oldDiff1 and x2. The language is new for each call, so blocks do
  // not shift each other's numbers.
  language.nameCounter = 1;
  bool result = block->GenerateCode(&language);
  if (ok) *ok = result;
  return language.calls;
}

}  // namespace

TEST(DigitalBlocks, OwnStepTimingFollowsTheAccumulator) {
  std::vector<NumberLine> lines = ReadNumberLines("blocks/sampling.txt");
  std::vector<double> expected = FindNumberLine(lines, "integral-own-0.1-dt-0.01-u-1-k-0.5");
  ASSERT_EQ(expected.size(), 45u);
  BlockHarness h;
  auto* integral = AddDigital<blk::DigitalIntegral>(h, [](blk::DigitalIntegral& b) {
    b.k = 0.5;
    b.integerMode = false;
    b.ownStep = 0.1;
  });
  ASSERT_TRUE(h.Prepare(0.01));
  // The comparison is exact on purpose. Neither 0.01 nor 0.1 has an exact binary form, so the tick
  // on which a sample falls depends on how time is summed, and a sample that is one tick early or
  // late must fail.
  EXPECT_EQ(h.Run(integral, 0.01, std::vector<double>(45, 1.0)), expected);
}

TEST(DigitalBlocks, OwnStepFiveTicksHoldsInBetween) {
  BlockHarness h;
  auto* p = AddDigital<blk::DigitalProportional>(h, [](blk::DigitalProportional& b) {
    b.integerMode = false;
    b.ownStep = 0.05;
  });
  ASSERT_TRUE(h.Prepare(0.01));
  std::vector<double> in, out;
  // The input equals the tick number, so each output shows which tick was sampled. With 0.05 /
  // 0.01 = 5 ticks between samples, the output stays 0 until tick 5, then takes 5, 10 and 15 and
  // holds each in between.
  for (int i = 1; i <= 15; ++i) in.push_back(i);
  out = h.Run(p, 0.01, in);
  EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 0, 5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15}));
}

TEST(DigitalBlocks, WithoutOwnStepEveryTickUpdatesOnce) {
  // The step of the scheme must not matter: an input of 1 adds exactly 1 per tick whether dt is
  // 0.01 or 7.
  for (double dt : {0.01, 0.3, 7.0}) {
    BlockHarness h;
    auto* integral = AddDigital<blk::DigitalIntegral>(h, [](blk::DigitalIntegral& b) {
      b.useOwnStep = false;
    });
    ASSERT_TRUE(h.Prepare(dt));
    integral->ownStep = 1e-16;  // not used (set past the parameter texts, which cannot hold it)
    EXPECT_EQ(h.Run(integral, dt, {1, 1, 1}), (std::vector<double>{1, 2, 3})) << dt;
  }
}

TEST(DigitalBlocks, SmallOwnStepUpdatesSeveralTimesWithOneInput) {
  BlockHarness h;
  auto* integral = AddDigital<blk::DigitalIntegral>(h, [](blk::DigitalIntegral& b) { b.ownStep = 0.001; });
  ASSERT_TRUE(h.Prepare(0.01));
  // One tick holds 0.01 / 0.001 = 10 samples, and all of them see the same input: 10·1 = 10 after
  // the first tick, then 10 + 10·2 = 30.
  EXPECT_EQ(h.Run(integral, 0.01, {1, 2}), (std::vector<double>{10, 30}));
}

TEST(DigitalBlocks, IntegerModeTruncatesTowardZero) {
  struct Case {
    double k, input, expected;
  } cases[] = {{1, 2.7, 2}, {1, -2.7, -2}, {1.5, 3.9, 4}, {1.5, -3.9, -4}, {0.3, 5, 1}};
  // Both the input and the product are truncated. For k 1.5 and input 3.9 the input becomes 3 and
  // 4.5 becomes 4, whereas truncating the product alone would give trunc(5.85) = 5. The negative
  // cases tell truncation from rounding down.
  for (const Case& c : cases) {
    BlockHarness h;
    auto* p = AddDigital<blk::DigitalProportional>(h, [&](blk::DigitalProportional& b) {
      b.k = c.k;
      b.useOwnStep = false;
    });
    ASSERT_TRUE(h.Prepare(0.01));
    EXPECT_EQ(h.Run(p, 0.01, {c.input}), std::vector<double>{c.expected}) << c.k << " " << c.input;
  }
}

TEST(DigitalBlocks, IntegralLimitMethods) {
  struct Case {
    // With true the sum is cut to the limit, so 4, 8, 12 becomes 4, 8, 10. With false a sample is
    // refused only once the sum has already reached the limit, so the sum may overshoot: it goes
    // from 8 to 12 and stays there.
    bool clamp;
    std::vector<double> expected;
  } cases[] = {{true, {4, 8, 10, 10, 10}}, {false, {4, 8, 12, 12, 12}}};
  for (const Case& c : cases) {
    BlockHarness h;
    auto* integral = AddDigital<blk::DigitalIntegral>(h, [&](blk::DigitalIntegral& b) {
      b.useOwnStep = false;
      b.useLimits = true;
      b.limit = 10;
      b.clampToLimit = c.clamp;
    });
    ASSERT_TRUE(h.Prepare(0.01));
    EXPECT_EQ(h.Run(integral, 0.01, std::vector<double>(5, 4.0)), c.expected) << c.clamp;
    // Going back down is never held by the upper bound.
    EXPECT_EQ(h.Run(integral, 0.01, {-4}), std::vector<double>{c.clamp ? 6.0 : 8.0}) << c.clamp;
    // The state carries over from the calls above. Clamping goes from 6 to -3, then -12 is cut to
    // -10. Holding goes from 8 to -1 to -10, and a sum exactly on the bound takes no further
    // samples, so both end at -10.
    EXPECT_EQ(h.Run(integral, 0.01, std::vector<double>(4, -9.0)).back(), c.clamp ? -10.0 : -10.0) << c.clamp;
  }
}

TEST(DigitalBlocks, AperiodicLagSum) {
  BlockHarness h;
  auto* lag = AddDigital<blk::DigitalAperiodic>(h, [](blk::DigitalAperiodic& b) {
    b.integerMode = false;
    b.useOwnStep = false;
  });
  ASSERT_TRUE(h.Prepare(0.01));
  std::vector<double> out = h.Run(lag, 0.01, std::vector<double>(200, 1.0));
  // Each sample does z += x - z/N with N = 4 and gives z/4. The sum runs 1, then 1 + 1 - 0.25 =
  // 1.75, then 1.75 + 1 - 0.4375 = 2.3125. These values are exact in binary, hence EXPECT_EQ.
  EXPECT_EQ(out[0], 0.25);
  EXPECT_EQ(out[1], 1.75 / 4);
  EXPECT_EQ(out[2], 2.3125 / 4);
  // The distance to the final value shrinks by a factor of 0.75 per sample, so after 200 samples
  // only rounding error is left for the tolerance to cover.
  EXPECT_NEAR(out.back(), 1.0, 1e-12);
}

TEST(DigitalBlocks, AperiodicIntegerModeSettlesOnWholeNumbers) {
  BlockHarness h;
  auto* lag = AddDigital<blk::DigitalAperiodic>(h, [](blk::DigitalAperiodic& b) {
    b.k = 3;
    b.useOwnStep = false;
  });
  ASSERT_TRUE(h.Prepare(0.01));
  // z: 10, 18, 24, 28, 31, ...; y = trunc(3z/4).
  std::vector<double> out = h.Run(lag, 0.01, std::vector<double>(60, 10.7));
  // The input 10.7 is cut to 10 before it is summed, and the output is cut again: 3·10/4 = 7.5
  // gives 7 and 3·18/4 = 13.5 gives 13.
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[1], 13);
  EXPECT_EQ(out[2], 18);
  for (double y : out) EXPECT_EQ(y, std::trunc(y));
  // Every sum from 40 to 43 is a fixed point, because trunc(z/4) is 10 for all of them. Where the
  // sum settles therefore depends on the side it comes from, and a rising one stops at 40.
  EXPECT_EQ(lag->lagSum, 40);  // the first fixed point of z + 10 − trunc(z/4) from below
}

// Sampled every tick, the digital lag is the continuous lag block with T = N·dt.
TEST(DigitalBlocks, DigitalLagEqualsContinuousLagWithTimeConstantNdt) {
  std::vector<NumberLine> lines = ReadNumberLines("blocks/discrete_filters.txt");
  std::vector<double> input = FindNumberLine(lines, "input");
  ASSERT_FALSE(input.empty());
  // N = 1 is the edge case without memory, where each sample replaces the whole sum, and 10.5
  // shows that N need not be a whole number in floating arithmetic.
  for (double n : {4.0, 1.0, 10.5}) {
    const double k = 2.0, dt = 0.01;
    BlockHarness h;
    auto* lag = AddDigital<blk::DigitalAperiodic>(h, [&](blk::DigitalAperiodic& b) {
      b.k = k;
      b.stepsN = n;
      b.integerMode = false;
      b.useOwnStep = false;
    });
    auto* continuous = h.Add<blk::Aperiodic>();
    continuous->k = k;
    // This makes dt/T equal to 1/N, so both blocks close the same share of the gap to k·x on each
    // tick. For N = 4 the time constant is 0.04.
    continuous->T = n * dt;
    continuous->ParamsToText();
    ASSERT_TRUE(h.Prepare(dt));
    std::vector<double> digital, analog;
    for (double x : input) {
      h.Feed(lag, 0, x);
      h.Feed(continuous, 0, x);
      // Both inputs are set before the single Tick that advances both blocks, so the two outputs
      // read below belong to the same instant.
      h.Tick(dt);
      digital.push_back(h.Out(lag));
      analog.push_back(h.Out(continuous));
    }
    ExpectClose(digital, analog, 1e-14, "lag");
  }
}

TEST(DigitalBlocks, MatchLfilter) {
  std::vector<NumberLine> lines = ReadNumberLines("blocks/discrete_filters.txt");
  std::vector<double> input = FindNumberLine(lines, "input");
  ASSERT_EQ(input.size(), 48u);
  BlockHarness h;
  // Truncation and sampling at an own step would both break the match with a plain linear filter,
  // so they are switched off. The parameter is the base class, which lets one lambda serve all
  // four block types.
  auto floatEveryTick = [](blk::DigitalBlock& b) {
    b.integerMode = false;
    b.useOwnStep = false;
  };
  auto* p = AddDigital<blk::DigitalProportional>(h, [&](auto& b) {
    floatEveryTick(b);
    b.k = 1.5;
  });
  auto* integral = AddDigital<blk::DigitalIntegral>(h, [&](auto& b) {
    floatEveryTick(b);
    b.k = 0.5;
  });
  auto* diff = AddDigital<blk::DigitalDifferential>(h, [&](auto& b) {
    floatEveryTick(b);
    b.k = 2;
  });
  auto* lag = AddDigital<blk::DigitalAperiodic>(h, [&](auto& b) {
    floatEveryTick(b);
    b.k = 2;
    b.stepsN = 4;
  });
  blk::Block* blocks[] = {p, integral, diff, lag};
  // The order must be that of `blocks`, since the same index picks the block, its output series
  // and its reference line.
  const char* names[] = {"proportional-k-1.5", "integral-k-0.5", "differential-k-2", "aperiodic-k-2-N-4"};
  ASSERT_TRUE(h.Prepare(0.01));
  std::vector<std::vector<double>> out(4);
  for (double x : input) {
    for (blk::Block* b : blocks) h.Feed(b, 0, x);
    h.Tick(0.01);
    for (int i = 0; i < 4; ++i) out[i].push_back(h.Out(blocks[i]));
  }
  for (int i = 0; i < 4; ++i) ExpectClose(out[i], FindNumberLine(lines, names[i]), 1e-12, names[i]);
}

TEST(DigitalBlocks, TinyOwnStepIsBounded) {
  // 1e14 samples in one tick of 0.01: each class collapses them.
  BlockHarness h;
  // The own step is not set here, because it has to be assigned after Prepare. Until then the
  // blocks keep the default step.
  auto tiny = [](blk::DigitalBlock& b) { b.integerMode = false; };
  auto* p = AddDigital<blk::DigitalProportional>(h, [&](auto& b) { tiny(b); b.k = 3; });
  auto* integral = AddDigital<blk::DigitalIntegral>(h, tiny);
  auto* keep = AddDigital<blk::DigitalIntegral>(h, [&](auto& b) {
    tiny(b);
    b.useLimits = true;
    b.limit = 10;
  });
  auto* clamp = AddDigital<blk::DigitalIntegral>(h, [&](auto& b) {
    tiny(b);
    b.useLimits = true;
    b.limit = 10;
    b.clampToLimit = true;
  });
  auto* diff = AddDigital<blk::DigitalDifferential>(h, tiny);
  auto* lag = AddDigital<blk::DigitalAperiodic>(h, [&](auto& b) { tiny(b); b.k = 2; });
  auto* wholeLag = AddDigital<blk::DigitalAperiodic>(h, [&](auto& b) {
    tiny(b);
    b.integerMode = true;
  });
  // The second loop below casts every block of the scheme to DigitalBlock without a check, so only
  // digital blocks may be added to this harness.
  for (blk::Block* b = h.scheme.firstBlock; b; b = b->next) h.Feed(b, 0, 4.0);
  ASSERT_TRUE(h.Prepare(0.01));
  // Past the parameter texts, which cannot hold so small a step.
  for (blk::Block* b = h.scheme.firstBlock; b; b = b->next) static_cast<blk::DigitalBlock*>(b)->ownStep = 1e-16;
  // Three ticks stand for 3e14 samples, which could not be run one by one in a test. The expected
  // values below are what that many repeated samples of the constant 4 would give.
  h.Tick(0.01, 3);
  EXPECT_EQ(h.Out(p), 12);
  EXPECT_NEAR(h.Out(integral), 3 * 4e14, 3 * 4e14 * 1e-9);
  // The holding integral passes its limit as 4, 8, 12 and then refuses samples, so the collapsed
  // form must end at 12 rather than at the limit of 10.
  EXPECT_EQ(h.Out(keep), 12);
  EXPECT_EQ(h.Out(clamp), 10);
  // Within a tick the input repeats, so the last sample subtracts 4 from 4.
  EXPECT_EQ(h.Out(diff), 0);
  EXPECT_NEAR(h.Out(lag), 8, 1e-12);
  // In whole numbers the sum climbs 4, 7, 10, 12, 13, 14, 15, 16 and stops, since 16 + 4 -
  // trunc(16/4) = 16. The output is then 16/4 = 4.
  EXPECT_EQ(h.Out(wholeLag), 4);
}

TEST(DigitalBlocks, ResetClearsStateAndOutput) {
  BlockHarness h;
  auto* diff = AddDigital<blk::DigitalDifferential>(h, [](auto& b) { b.useOwnStep = false; });
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(h.Run(diff, 0.01, {3, 5}), (std::vector<double>{3, 2}));
  ASSERT_TRUE(diff->Reset(0.01));
  EXPECT_EQ(h.Out(diff), 0);
  // Feeding 5 again after the reset must give 5 - 0 = 5. A previous input that survived the reset
  // would give 5 - 5 = 0.
  EXPECT_EQ(h.Run(diff, 0.01, {5}), std::vector<double>{5});
}

TEST(DigitalBlocks, TransferFunctions) {
  struct Case {
    blk::DigitalBlock* block;
    // The coefficients are listed from the lowest power of s upwards, so {0, 1} stands for s and
    // {1, 1} for 1 + s.
    std::vector<double> num, den;
  };
  BlockHarness h;
  auto* p = AddDigital<blk::DigitalProportional>(h, [](auto& b) { b.k = 3; });
  auto* integral = AddDigital<blk::DigitalIntegral>(h, [](auto& b) {
    b.k = 3;
    b.ownStep = 0.5;
  });
  auto* diff = AddDigital<blk::DigitalDifferential>(h, [](auto& b) {
    b.k = 3;
    b.ownStep = 0.5;
  });
  auto* lag = AddDigital<blk::DigitalAperiodic>(h, [](auto& b) {
    b.k = 3;
    b.stepsN = 4;
    b.useOwnStep = false;
  });
  double saved = g_calcStep;
  // The calculation step is a global that other tests read too, so it is put back at the end. The
  // loop uses EXPECT and not ASSERT, because a fatal failure would return before the restoring
  // line.
  g_calcStep = 0.25;
  // The integral gives 3/0.5 = 6 over s and the differential 3·0.5 = 1.5 times s. The lag has no
  // own step, so its time constant is 4 times the calculation step of 0.25, which is 1.
  Case cases[] = {{p, {3}, {1}}, {integral, {6}, {0, 1}}, {diff, {0, 1.5}, {1}}, {lag, {3}, {1, 1}}};
  for (const Case& c : cases) {
    TransferFunction tf;
    c.block->GetTransferFunction(tf, 0, 0);
    EXPECT_EQ(tf.delay, 0.0) << c.block->GetClassName();
    for (size_t i = 0; i < c.num.size(); ++i) EXPECT_EQ(tf.numerator.Coefficient(int(i)), c.num[i]) << c.block->GetClassName();
    for (size_t i = 0; i < c.den.size(); ++i) EXPECT_EQ(tf.denominator.Coefficient(int(i)), c.den[i]) << c.block->GetClassName();
  }
  g_calcStep = saved;
}

TEST(DigitalBlocks, AnalysisPeriodComesFromTheNearestMacroWithItsOwnTick) {
  BlockHarness h;
  auto* outer = h.Add<blk::Macro>();
  outer->ownTick = 0.05;
  auto* middle = new blk::Macro(outer->inner);  // no own tick: passes the search up
  auto* integral = new blk::DigitalIntegral(middle->inner);
  integral->useOwnStep = false;
  EXPECT_EQ(integral->AnalysisPeriod(), 0.05);
  middle->ownTick = 0.2;
  EXPECT_EQ(integral->AnalysisPeriod(), 0.2);
  integral->useOwnStep = true;
  // The block's own step wins over both macros once it is switched on. The 0.01 is the default
  // step, which this test never sets.
  EXPECT_EQ(integral->AnalysisPeriod(), 0.01);
  // This block lies in no macro, so the search finds no tick on its way up and falls back to the
  // global calculation step.
  auto* top = h.Add<blk::DigitalDifferential>();
  top->useOwnStep = false;
  double saved = g_calcStep;
  g_calcStep = 0.125;
  EXPECT_EQ(top->AnalysisPeriod(), 0.125);
  g_calcStep = saved;
}

TEST(DigitalBlocks, GeneratedCode) {
  BlockHarness h;
  auto* p = AddDigital<blk::DigitalProportional>(h, [](auto& b) { b.k = 1.5; });
  auto* integral = AddDigital<blk::DigitalIntegral>(h, [](auto& b) { b.k = 2; });
  auto* limited = AddDigital<blk::DigitalIntegral>(h, [](auto& b) {
    b.k = 2;
    b.useLimits = true;
    b.limit = 100;
  });
  // The sign goes into the final multiplication only. The limit applies to the unscaled sum, so
  // the accumulating call is the same as for k = 2.
  auto* negative = AddDigital<blk::DigitalIntegral>(h, [](auto& b) {
    b.k = -4;
    b.useLimits = true;
    b.limit = 100;
  });
  // The saturation has to stand between the addition and the store, so that the stored sum is the
  // cut one. Otherwise the sum would keep growing past 20 behind a limited output.
  auto* clamped = AddDigital<blk::DigitalIntegral>(h, [](auto& b) {
    b.k = 0.5;
    b.useLimits = true;
    b.clampToLimit = true;
    b.limit = 20;
  });
  // The old value is pushed before it is overwritten with x2. With those two calls swapped, the
  // subtraction would always give input minus input, which is 0.
  auto* diff = AddDigital<blk::DigitalDifferential>(h, [](auto& b) { b.k = 3; });
  // The second use of z1 still reads the old sum, because the store comes last: z + x - 0.25·z.
  // The closing factor is k/N = 2/4 = 0.5.
  auto* lag = AddDigital<blk::DigitalAperiodic>(h, [](auto& b) {
    b.k = 2;
    b.stepsN = 4;
  });
  struct Case {
    blk::Block* block;
    std::vector<const char*> calls;
  } cases[] = {
      {p, {"Comment Пропорциональное звено", "MulConstant 1.5"}},
      {integral,
       {"Comment Интегрирующее звено", "DeclareGlobal sum1 0 2 Интегральная сумма", "AddVariable sum1",
        "StoreTop sum1", "MulConstant 2"}},
      {limited,
       {"Comment Интегрирующее звено", "DeclareGlobal sum1 0 2 Интегральная сумма", "AccumulateLimited sum1 100",
        "MulConstant 2"}},
      {negative,
       {"Comment Интегрирующее звено", "DeclareGlobal sum1 0 2 Интегральная сумма", "AccumulateLimited sum1 100",
        "MulConstant -4"}},
      {clamped,
       {"Comment Интегрирующее звено", "DeclareGlobal sum1 0 2 Интегральная сумма", "AddVariable sum1",
        "Saturate 20 -20", "StoreTop sum1", "MulConstant 0.5"}},
      {diff,
       {"Comment Дифференцирующее звено", "DeclareGlobal oldDiff1 0 1 Предыдущее значение диф.звена",
        "StorePoint x2", "PushVariable oldDiff1", "AssignVariable oldDiff1 x2", "SubPop", "MulConstant 3"}},
      {lag,
       {"Comment Апериодическое звено", "DeclareGlobal z1 0 2 Интегральная сумма апериод.звена", "AddVariable z1",
        "PushVariable z1", "MulConstant 0.25", "SubPop", "StoreTop z1", "MulConstant 0.5"}},
  };
  for (const Case& c : cases) {
    bool ok = false;
    std::vector<std::u16string> calls = Codegen(c.block, &ok);
    EXPECT_TRUE(ok) << c.block->GetClassName();
    // This must be fatal, since the loop below indexes both lists by the same counter.
    ASSERT_EQ(calls.size(), c.calls.size()) << c.block->GetClassName();
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(Utf8(calls[i]), c.calls[i]) << c.block->GetClassName();
  }
}

TEST(DigitalBlocks, GeneratedCodeStopsAtTheFirstFailure) {
  BlockHarness h;
  auto* lag = h.Add<blk::DigitalAperiodic>();
  // The lag emits eight calls, so the indices 0 to 7 make each of them fail once.
  for (int fail = 0; fail < 8; ++fail) {
    RecordingLanguage language;
    language.failAtCall = fail;
    EXPECT_FALSE(lag->GenerateCode(&language)) << fail;
    // The failing call is recorded as well, hence the + 1. A larger count would mean that the
    // block ignored a false result and went on emitting.
    EXPECT_EQ(language.calls.size(), size_t(fail + 1)) << fail;
  }
}

TEST(DigitalBlocks, RecordRoundTrips) {
  BlockHarness h;
  std::vector<blk::DigitalBlock*> blocks = {
      AddDigital<blk::DigitalProportional>(h, [](auto& b) { b.k = -2.5; b.integerMode = false; }),
      AddDigital<blk::DigitalIntegral>(h, [](auto& b) { b.useLimits = true; b.clampToLimit = true; b.limit = 7; }),
      AddDigital<blk::DigitalDifferential>(h, [](auto& b) { b.useOwnStep = false; b.ownStep = 0.2; }),
      AddDigital<blk::DigitalAperiodic>(h, [](auto& b) { b.stepsN = 12; b.k = 0.125; }),
  };
  BlockHarness other;
  std::vector<blk::Block*> copies = {other.Add<blk::DigitalProportional>(), other.Add<blk::DigitalIntegral>(),
                                     other.Add<blk::DigitalDifferential>(), other.Add<blk::DigitalAperiodic>()};
  for (size_t i = 0; i < blocks.size(); ++i) {
    std::string bytes = BlockHarness::SaveRecord(blocks[i]);
    ASSERT_TRUE(BlockHarness::LoadRecord(copies[i], bytes)) << i;
    // Saving the copy again compares every stored field at once, without naming them.
    EXPECT_EQ(BlockHarness::SaveRecord(copies[i]), bytes) << i;
    // A record that lacks only its last byte must be refused, so the reader has to notice the end
    // of the data even in the final field.
    EXPECT_FALSE(BlockHarness::LoadRecord(copies[i], bytes.substr(0, bytes.size() - 1))) << i;
  }
  auto* integral = static_cast<blk::DigitalIntegral*>(copies[1]);
  // The flags are checked directly because equal bytes would also result if neither side had
  // stored them.
  EXPECT_TRUE(integral->useLimits);
  EXPECT_TRUE(integral->clampToLimit);
}

TEST(DigitalBlocks, ProportionalGoldenRecord) {
  BlockHarness h;
  auto* p = h.Add<blk::DigitalProportional>();
  // The remaining fields keep their defaults, so the bytes pin those too. Integers take four
  // bytes, lowest first (-2 is fe ff ff ff), and a text is its length followed by two bytes per
  // character.
  p->id = 3;
  p->x = 16;
  p->y = -2;
  // id, x, y, width, height, 1 input (unconnected); k "1", integer 1, own step 1, step "0.01".
  EXPECT_EQ(HexBytes(BlockHarness::SaveRecord(p)),
            "03 00 00 00 10 00 00 00 fe ff ff ff 78 00 00 00 2d 00 00 00 01 00 00 00 00 00 00 00 "
            "01 00 00 00 31 00 01 01 04 00 00 00 30 00 2e 00 30 00 31 00");
}
