// The pulse modulators: sequences from the transliterated phase clock, duty by polarity, the mean
// output over whole periods against the transfer-function constant, largest steps and records.
#include "blocks/modulators.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/transfer_function.h"
#include "support/block_harness.h"
#include "support/number_lines.h"

namespace {

// Drives the PAM, PWM and PFM blocks tick by tick in a BlockHarness and compares the pulses with
// stored sequences, hand-worked patterns and averages. Block fields are set first, ParamsToText
// follows where the run depends on them, and Prepare or Reset must succeed before the ticks count.
// Constant reads the gain that a block reports through its transfer function, and MeanOutput
// measures the gain that the running block shows. The test over whole periods ties the two
// together, so a change to either side of a block fails there.
double Constant(blk::Block* block) {
  TransferFunction tf;
  block->GetTransferFunction(tf, 0, 0);
  EXPECT_TRUE(tf.IsConstant());
  return tf.GetConstantValue();
}

// The mean output over `periods` whole periods of `period` seconds after `skip` periods.
double MeanOutput(BlockHarness& h, blk::Block* block, double input, double period, double dt, int periods) {
  h.Feed(block, 0, input);
  // Rounded, not truncated: the quotient of two decimal fractions can land just under a whole
  // number, and a plain cast would then lose a tick per period. For 0.1 / 0.0005 the result is
  // 200.
  const int ticksPerPeriod = static_cast<int>(std::lround(period / dt));
  // Two periods pass unsummed, so that a start-up pulse does not weigh on the mean.
  h.Tick(dt, 2 * ticksPerPeriod);
  double sum = 0;
  for (int i = 0; i < periods * ticksPerPeriod; ++i) {
    h.Tick(dt);
    sum += h.Out(block);
  }
  return sum / (periods * ticksPerPeriod);
}

}  // namespace

// The input is divided by the amplitude, then mapped by polarity and limited to 0..1. Polarity 0
// cuts negatives to 0, 1 takes the magnitude, 2 adds 1 to a negative input (-0.25 gives 0.75), and
// 3 maps -1..1 onto 0..1, so 0.5 gives (0.5 + 1) / 2 = 0.75. Values outside 0..3 give no pulse.
TEST(PulseDuty, ByPolarity) {
  struct Case {
    double s;
    int polarity;
    double d;
  } cases[] = {{0.25, 0, 0.25}, {-0.25, 0, 0},   {3, 0, 1},       {-0.5, 1, 0.5},  {2, 1, 1},
               {-0.25, 2, 0.75}, {-2, 2, 0},     {0.4, 2, 0.4},   {-1, 2, 0},      {0, 3, 0.5},
               {-1, 3, 0},       {0.5, 3, 0.75}, {9, 3, 1},       {0.5, 4, 0},     {0.5, -1, 0}};
  for (const Case& c : cases) EXPECT_EQ(blk::PulseDuty(c.s, 1, c.polarity), c.d) << c.s << " pol " << c.polarity;
  EXPECT_EQ(blk::PulseDuty(1, 4, 0), 0.25);
}

TEST(PAM, SequenceFromTheSameDoubleOperations) {
  std::vector<double> expected =
      FindNumberLine(ReadNumberLines("blocks/sampling.txt"), "pam-T-0.1-D-0.5-k-2-dt-0.01-x-3");
  // 45 ticks of 0.01 s are four and a half periods of 0.1 s, so the phase wraps several times. The
  // outputs are compared without a tolerance, because an edge shifted by one tick through rounding
  // must show.
  ASSERT_EQ(expected.size(), 45u);
  BlockHarness h;
  auto* pam = h.Add<blk::PAM>();
  pam->duty = 0.5;
  pam->k = 2;
  pam->ParamsToText();
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(h.Run(pam, 0.01, std::vector<double>(45, 3.0)), expected);
}

TEST(PWM, SequenceFromTheSameDoubleOperations) {
  std::vector<double> expected =
      FindNumberLine(ReadNumberLines("blocks/sampling.txt"), "pwm-T-0.1-Ain-1-Aout-2-dt-0.01-x-0.25");
  ASSERT_EQ(expected.size(), 45u);
  BlockHarness h;
  auto* pwm = h.Add<blk::PWM>();
  pwm->outputAmplitude = 2;
  pwm->ParamsToText();
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(h.Run(pwm, 0.01, std::vector<double>(45, 0.25)), expected);
}

// The expected mean is the amplitude 2 times the duty: 0.25 gives 0.5, and inverse turns it into 2
// * (1 - 0.25) = 1.5. Polarity 1 makes the pulses of a negative input negative, so -0.5 gives -1.
TEST(PWM, PolaritiesInverseAndPhaseCorrect) {
  const double dt = 0.001;
  struct Case {
    int polarity;
    bool inverse, phaseCorrect;
    double input, mean;
  } cases[] = {
      {0, false, false, 0.25, 0.5},  {1, false, false, -0.5, -1},  {3, false, false, 0, 1},
      {0, true, false, 0.25, 1.5},   {2, false, false, -0.25, 1.5}, {0, false, true, 0.25, 0.5},
      {1, false, true, -0.5, -1},    {0, true, true, 0.7, 0.6},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* pwm = h.Add<blk::PWM>();
    pwm->outputAmplitude = 2;
    pwm->polarity = c.polarity;
    pwm->inverse = c.inverse;
    pwm->phaseCorrect = c.phaseCorrect;
    pwm->ParamsToText();
    ASSERT_TRUE(h.Prepare(dt));
    // A phase-correct period is a triangle up and down: 2T.
    double period = c.phaseCorrect ? 0.2 : 0.1;
    // The tolerance is 0.04: a pulse 2 high that is two ticks too long or too short within the 100
    // ticks of 0.1 s.
    EXPECT_NEAR(MeanOutput(h, pwm, c.input, period, dt, 20), c.mean, 2 * 2 * dt / 0.1)
        << "polarity " << c.polarity << " inverse " << c.inverse << " phase-correct " << c.phaseCorrect;
  }
}

// Input 0 under polarity 3 means duty 0.5, so five of the ten ticks of the first period are high,
// beginning with the very first tick.
TEST(PWM, PolarityHalfOffsetStartsAtHalfDuty) {
  BlockHarness h;
  auto* pwm = h.Add<blk::PWM>();
  pwm->polarity = 3;
  pwm->ParamsToText();
  ASSERT_TRUE(h.Prepare(0.01));
  std::vector<double> out = h.Run(pwm, 0.01, std::vector<double>(10, 0.0));
  EXPECT_EQ(out, (std::vector<double>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
}

TEST(PFM, PulsesOfFixedWidthAtTheInputRate) {
  BlockHarness h;
  auto* pfm = h.Add<blk::PFM>();
  ASSERT_TRUE(h.Prepare(0.001));
  std::vector<double> out = h.Run(pfm, 0.001, std::vector<double>(120, 0.5));
  // A pulse of 0.01 s (10 ticks) every 0.02 s (20 ticks), the first at the first tick.
  std::vector<size_t> rising;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] == 1 && (i == 0 || out[i - 1] == 0)) rising.push_back(i);
  ASSERT_GE(rising.size(), 5u);
  EXPECT_EQ(rising[0], 0u);
  // The distance from the first pulse to the second is not checked; the exact spacing is required
  // from the second pulse on.
  for (size_t k = 2; k < rising.size(); ++k) EXPECT_EQ(rising[k] - rising[k - 1], 20u) << k;
  // The last pulse is left out because the end of the run may cut it. The later rising edge also
  // guarantees a 0 after each pulse measured here, which is what stops the unbounded while loop
  // inside the vector.
  for (size_t k = 1; k + 1 < rising.size(); ++k) {
    size_t width = 0;
    while (out[rising[k] + width] == 1) ++width;
    EXPECT_EQ(width, 10u) << k;
  }
  // No input: nothing after the pulse already begun.
  std::vector<double> quiet = h.Run(pfm, 0.001, std::vector<double>(200, 0.0));
  EXPECT_EQ(quiet.back(), 0);
}

TEST(PFM, ClockedSamplingHoldsTheRate) {
  BlockHarness h;
  auto* pfm = h.Add<blk::PFM>();
  pfm->clockPeriod = 0.1;
  // The width ends midway between the ticks at 0.05 and 0.06 s, so rounding in the summed time
  // cannot move the falling edge.
  pfm->pulseWidth = 0.055;
  pfm->ParamsToText();
  ASSERT_TRUE(h.Prepare(0.01));
  // Before the clock reaches 0.1 the sample is still 0: only the pulse begun at the first tick.
  std::vector<double> out = h.Run(pfm, 0.01, std::vector<double>(10, 1.0));
  EXPECT_EQ(out, (std::vector<double>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(pfm->sample, 0);
  // This eleventh tick is the first on which the input reaches sample.
  h.Run(pfm, 0.01, {1.0});
  EXPECT_EQ(pfm->sample, 1);
}

TEST(Modulators, MeanOverWholePeriodsIsTheConstantTimesTheInput) {
  const double dt = 0.0005;
  BlockHarness h;
  auto* pam = h.Add<blk::PAM>();
  pam->duty = 0.3;
  pam->k = 2;
  auto* pwm = h.Add<blk::PWM>();
  pwm->inputAmplitude = 4;
  pwm->outputAmplitude = 3;
  auto* pfm = h.Add<blk::PFM>();
  pfm->inputAmplitude = 2;
  pfm->outputAmplitude = 5;
  pfm->pulseWidth = 0.01;
  for (blk::Block* b = h.scheme.firstBlock; b; b = b->next) b->ParamsToText();
  ASSERT_TRUE(h.Prepare(dt));
  // The window of 0.1 s also suits PFM: with amplitude 2 and width 0.01 s, input 0.4 gives a pulse
  // every 0.05 s and input 1 one every 0.02 s, so a whole number of pulses fits.
  struct Case {
    blk::Block* block;
    double period, tolerance;
  } cases[] = {{pam, 0.1, 2 * 2 * dt / 0.1}, {pwm, 0.1, 3 * dt / 0.1 * 2}, {pfm, 0.1, 5 * dt / 0.01 * 2}};
  for (const Case& c : cases) {
    for (double x : {0.4, 1.0}) {
      // All three blocks advance on every tick of the shared harness, so the one being measured is
      // restarted before each input.
      ASSERT_TRUE(c.block->Reset(dt));
      double mean = MeanOutput(h, c.block, x, c.period, dt, 20);
      EXPECT_NEAR(mean, Constant(c.block) * x, c.tolerance) << c.block->GetClassName() << " input " << x;
    }
  }
}

TEST(Modulators, LargestStepsAndConstants) {
  BlockHarness h;
  auto* pam = h.Add<blk::PAM>();
  pam->duty = 0.5;
  EXPECT_EQ(pam->GetMaxDT(), 0.05);
  pam->duty = 0;  // no pulse: the period, not a step of 0
  EXPECT_EQ(pam->GetMaxDT(), 0.1);
  EXPECT_EQ(Constant(pam), 0);
  auto* pwm = h.Add<blk::PWM>();
  pwm->outputAmplitude = 3;
  pwm->inputAmplitude = 2;
  // Written as a quotient because the comparison is exact and must meet the same double.
  EXPECT_EQ(pwm->GetMaxDT(), 0.1 / 10);
  EXPECT_EQ(Constant(pwm), 1.5);
  pwm->polarity = 3;
  pwm->inverse = true;
  // Polarity 3 spreads the input range -2..2 over the duty 0..1, which halves the gain 3 / 2, and
  // inverse changes its sign.
  EXPECT_EQ(Constant(pwm), -0.75);
  auto* pfm = h.Add<blk::PFM>();
  EXPECT_EQ(pfm->GetMaxDT(), 0.005);
  pfm->polarity = 3;
  EXPECT_EQ(Constant(pfm), 0.5);
}

// Reset replaces both a zero and a negative amplitude by 1 and still succeeds; the amplitude is
// the divisor of the input.
TEST(Modulators, ResetRepairsAnInputAmplitudeOfZero) {
  BlockHarness h;
  auto* pwm = h.Add<blk::PWM>();
  auto* pfm = h.Add<blk::PFM>();
  pwm->inputAmplitude = 0;
  pfm->inputAmplitude = -3;
  ASSERT_TRUE(pwm->Reset(0.01));
  ASSERT_TRUE(pfm->Reset(0.01));
  EXPECT_EQ(pwm->inputAmplitude, 1);
  EXPECT_EQ(pfm->inputAmplitude, 1);
}

// The comparison is byte for byte, so changing the order or width of a stored field fails here.
TEST(PWM, GoldenRecord) {
  BlockHarness h;
  auto* pwm = h.Add<blk::PWM>();
  pwm->id = 7;
  pwm->polarity = 2;
  pwm->phaseCorrect = true;
  // id 7, (0, 0), 60 × 50, 1 unconnected input; "1", "0.1", "1", polarity 2, inverse 0, phase-correct 1.
  EXPECT_EQ(HexBytes(BlockHarness::SaveRecord(pwm)),
            "07 00 00 00 00 00 00 00 00 00 00 00 3c 00 00 00 32 00 00 00 01 00 00 00 00 00 00 00 "
            "01 00 00 00 31 00 03 00 00 00 30 00 2e 00 31 00 01 00 00 00 31 00 02 00 00 00 00 01");
}
