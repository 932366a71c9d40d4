// The moving average (ramp-up, integer mode, lfilter reference, failed reset) and the window
// comparator (zones, check, characteristic, code).
#include "blocks/moving_average.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <string>
#include <memory>

#include "model/nonlinearity.h"
#include "model/transfer_function.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/number_lines.h"
#include "support/recording_language.h"
#include "support/reference_data.h"

namespace {

// Exercises a moving-average block and a window comparator, whose output depends on whether the
// input lies between two bounds. AddAverage and AddWindow fill in the fields and call
// ParamsToText; the tests then call Prepare before feeding samples, except where the lack of a
// reset is the point. Outputs are held against hand-worked sequences, reference files and the
// blocks' own analytic forms: the transfer function, the characteristic table and the generated
// code steps. These forms must agree with the running block, so a change to one has to be carried
// into the others.
constexpr double kPi = 3.141592653589793;

blk::MA* AddAverage(BlockHarness& h, int length, bool integerMode, double step = 0.01) {
  auto* ma = h.Add<blk::MA>();
  ma->length = length;
  ma->integerMode = integerMode;
  ma->step = step;
  ma->ParamsToText();
  return ma;
}

// Takes the bounds as they come, without checking their order, since one test needs a window that
// Prepare refuses.
blk::Inrange* AddWindow(BlockHarness& h, double a, double b, double c, double off, double on) {
  auto* w = h.Add<blk::Inrange>();
  w->lower = a;
  w->upper = b;
  w->transition = c;
  w->inactive = off;
  w->active = on;
  w->ParamsToText();
  return w;
}

// Keeps the points of the step characteristic besides logging it.
struct StepRecordingLanguage : RecordingLanguage {
  // Copies the points before passing the call on, so that a test can calculate with the exact
  // doubles instead of the rounded text in the log.
  bool StepCharacteristic(int32_t count, const POINT2D* points) override {
    stepPoints.assign(points, points + count);
    return RecordingLanguage::StepCharacteristic(count, points);
  }
  std::vector<POINT2D> stepPoints;
};

}  // namespace

// The window starts filled with zeros and the divisor is the full length from the first sample,
// hence 1/4, 2/4, 3/4 and then 1.
TEST(MovingAverage, RampsUpOverTheFirstWindow) {
  BlockHarness h;
  auto* ma = AddAverage(h, 4, false);
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(h.Run(ma, 0.01, std::vector<double>(6, 1.0)), (std::vector<double>{0.25, 0.5, 0.75, 1, 1, 1}));
}

TEST(MovingAverage, IntegerModeTruncatesInputAndMean) {
  BlockHarness h;
  auto* ma = AddAverage(h, 3, true);
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(h.Run(ma, 0.01, {1, 1, 1, 2.9, -5.5}), (std::vector<double>{0, 0, 1, 1, 0}));
}

// With a step of 0.1 s the block takes one sample in ten ticks. The first 4 gives 4 / 2 = 2, held
// until the second sample at tick 21 completes the window with 4.
TEST(MovingAverage, OwnStepSamplesOnTheAccumulator) {
  BlockHarness h;
  auto* ma = AddAverage(h, 2, false, 0.1);
  ASSERT_TRUE(h.Prepare(0.01));
  std::vector<double> out = h.Run(ma, 0.01, std::vector<double>(21, 4.0));
  for (int tick = 0; tick < 10; ++tick) EXPECT_EQ(out[tick], 0) << tick + 1;
  for (int tick = 10; tick < 20; ++tick) EXPECT_EQ(out[tick], 2) << tick + 1;  // first sample at tick 11
  EXPECT_EQ(out[20], 4);
}

TEST(MovingAverage, MatchesLfilter) {
  std::vector<NumberLine> lines = ReadNumberLines("blocks/discrete_filters.txt");
  std::vector<double> input = FindNumberLine(lines, "input");
  // Without this check an empty reference could pass, as the loop below would compare nothing.
  ASSERT_FALSE(input.empty());
  for (int n : {4, 7}) {
    BlockHarness h;
    auto* ma = AddAverage(h, n, false);
    ASSERT_TRUE(h.Prepare(0.01));
    std::vector<double> out = h.Run(ma, 0.01, input);
    std::vector<double> expected = FindNumberLine(lines, "moving-average-N-" + std::to_string(n));
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-12) << n << " sample " << i;
  }
}

TEST(MovingAverage, TinyStepFillsTheRingAtOnce) {
  BlockHarness h;
  auto* ma = AddAverage(h, 5, false);
  ASSERT_TRUE(h.Prepare(0.01));
  // Set after Prepare, so the block is already running with its ring of five. One tick of 0.01 s
  // now spans about 1e14 sample steps, far too many to take one by one. The result must be 3, the
  // mean of a full ring, and not 3 / 5.
  ma->step = 1e-16;
  EXPECT_EQ(h.Run(ma, 0.01, {3}), std::vector<double>{3});
}

// Three states are passed through: never reset, reset, and reset with failure. The input 8 is
// ignored at first, then gives 8 / 4 = 2, and that 2 stays on the output when the later ticks find
// no usable ring.
TEST(MovingAverage, TickBeforeResetAndAfterAFailedResetDoNothing) {
  BlockHarness h;
  auto* ma = AddAverage(h, 4, false);
  h.Feed(ma, 0, 8);
  h.Tick(0.01, 3);
  EXPECT_EQ(h.Out(ma), 0);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_EQ(h.Out(ma), 2);
  ma->length = 0;  // no ring can be made
  EXPECT_FALSE(ma->Reset(0.01));
  EXPECT_EQ(ma->activeLength, 0);
  ASSERT_EQ(h.notifier.Messages().size(), 1u);
  EXPECT_EQ(Utf8(h.notifier.Messages()[0]), "Не удалось разместить память под хранение значений скользящего среднего");
  h.Tick(0.01, 3);
  EXPECT_EQ(h.Out(ma), 2);
}

// The analyses' W(s) against the magnitude of the block's own window (numpy, up to its first
// notch). Below half the notch frequency the second-order form stays within 2 % for windows of 8
// samples and more; a window of 4 samples departs from its continuous limit by 3.5 % there.
TEST(MovingAverage, TransferFunctionFollowsTheWindow) {
  static const ReferenceData reference("blocks/moving_average_response.txt");
  struct Case {
    int length;
    double step;
    double tolerance;
  } cases[] = {{4, 0.01, 0.036}, {8, 0.01, 0.021}, {16, 0.001, 0.02}, {100, 0.01, 0.02}, {1000, 0.0001, 0.02}};
  for (const Case& c : cases) {
    BlockHarness h;
    auto* ma = AddAverage(h, c.length, false, c.step);
    TransferFunction tf;
    ma->GetTransferFunction(tf, 0, 0);
    const double tau = c.length * c.step;
    ASSERT_EQ(tf.numerator.degree, 0);
    ASSERT_EQ(tf.denominator.degree, 2);
    // With x = tau * s, the window's response is (1 - e^-x) / x, and its reciprocal begins 1 + x/2
    // + x²/12. For 4 samples of 0.01 s tau is 0.04, so the coefficient of s is 0.02. Both
    // comparisons are exact, so the block must calculate in the same order.
    EXPECT_EQ(tf.denominator.Coefficient(1), tau / 2);
    EXPECT_EQ(tf.denominator.Coefficient(2), tau * tau / 12);
    char suffix[64];
    // The %g text is part of the lookup key, for example -N-1000-step-0.0001, and has to match the
    // names in the reference file.
    std::snprintf(suffix, sizeof suffix, "-N-%d-step-%g", c.length, c.step);
    const std::vector<double>& frequency = reference.Get(std::string("frequency") + suffix);
    const std::vector<double>& magnitude = reference.Get(std::string("magnitude") + suffix);
    ASSERT_EQ(frequency.size(), 100u) << suffix;
    ASSERT_EQ(magnitude.size(), 100u) << suffix;
    // The first notch lies at 1 / tau, 25 Hz for 4 samples of 0.01 s, so that case is compared up
    // to 12.5 Hz.
    for (size_t i = 0; i < frequency.size() && frequency[i] <= 0.5 / tau; ++i) {
      const double w = 2 * kPi * frequency[i];
      const std::complex<double> s(0, w);
      const double lag = 1.0 / std::abs(1.0 + tf.denominator.Coefficient(1) * s + tf.denominator.Coefficient(2) * s * s);
      EXPECT_NEAR(lag / magnitude[i], 1.0, c.tolerance) << suffix << " at " << frequency[i] << " Hz";
    }
  }
  // The example of a window of 4 samples at 0.01 s, 5 Hz: the block gives 0.939.
  BlockHarness h;
  TransferFunction tf;
  AddAverage(h, 4, false, 0.01)->GetTransferFunction(tf, 0, 0);
  const std::complex<double> s(0, 2 * kPi * 5);
  // The second-order form gives about 0.933 here, within the allowed 0.01 of the window's 0.939.
  EXPECT_NEAR(1.0 / std::abs(1.0 + tf.denominator.Coefficient(1) * s + tf.denominator.Coefficient(2) * s * s), 0.939, 0.01);
}

// Apart from id the block keeps its defaults, so changing a default alters these bytes as much as
// changing the layout does.
TEST(MovingAverage, GoldenRecord) {
  BlockHarness h;
  auto* ma = h.Add<blk::MA>();
  ma->id = 1;
  // id 1, (0, 0), 60 × 40, 1 unconnected input; N "4", integer 1, step "0.01".
  EXPECT_EQ(HexBytes(BlockHarness::SaveRecord(ma)),
            "01 00 00 00 00 00 00 00 00 00 00 00 3c 00 00 00 28 00 00 00 01 00 00 00 00 00 00 00 "
            "01 00 00 00 34 00 01 04 00 00 00 30 00 2e 00 30 00 31 00");
}

// Both bounds belong to the window. A transition c adds a linear ramp outside each of them: with c
// = 0.5, x = -0.25 is halfway up from -1 to 2, which gives 0.5, and at x = -0.5 the ramp has ended
// at -1.
TEST(Inrange, ZonesAndRamps) {
  struct Case {
    double a, b, c, x, expected;
  } cases[] = {
      {0, 1, 0, 0, 1},        {0, 1, 0, 1, 1},        {0, 1, 0, -0.001, 0},  {0, 1, 0, 1.001, 0},
      {0, 1, 0.5, -0.25, 0.5}, {0, 1, 0.5, 1.25, 0.5}, {0, 1, 0.5, -0.5, -1}, {0, 1, 0.5, 1.5, -1},
      {0, 1, 0.5, 0.5, 2},     {0, 1, 0.5, -7, -1},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* w = AddWindow(h, c.a, c.b, c.c, c.c > 0 ? -1 : 0, c.c > 0 ? 2 : 1);
    ASSERT_TRUE(h.Prepare(0.01));
    EXPECT_EQ(h.Run(w, 0.01, {c.x}), std::vector<double>{c.expected}) << "c " << c.c << " x " << c.x;
  }
}

TEST(Inrange, LowerBoundMustLieBelowTheUpper) {
  // Equal bounds are refused as well as reversed ones.
  for (double b : {0.0, -1.0}) {
    BlockHarness h;
    AddWindow(h, 0, b, 0, 0, 1);
    EXPECT_FALSE(h.Prepare(0.01)) << b;
    ASSERT_EQ(h.notifier.Messages().size(), 1u);
    EXPECT_EQ(Utf8(h.notifier.Messages()[0]), "Нижняя граница диапазона срабатывания должна быть меньше верхней!");
    EXPECT_EQ(Utf8(h.notifier.calls[0].caption), "Ошибка");
  }
}

TEST(Inrange, CharacteristicAgreesWithTheBlock) {
  for (double c : {0.0, 0.5}) {
    BlockHarness h;
    auto* w = AddWindow(h, -1, 2, c, 0.5, 3);
    std::unique_ptr<Nonlinearity> nl(w->GetNonlinearity(0, 0));
    ASSERT_TRUE(nl);
    ASSERT_EQ(nl->kind, Nonlinearity::kTable);
    EXPECT_EQ(nl->Count(), c > 0 ? 6 : 4);
    EXPECT_EQ(nl->Table().IsStep(), c == 0);
    // The odd start keeps the samples away from the bounds and ramp ends, which are tested
    // separately without a tolerance.
    for (double x = -4.03; x < 5; x += 0.1) EXPECT_NEAR(nl->Evaluate(x), w->Evaluate(x), 1e-12) << c << " " << x;
    // On the bounds themselves and just beyond them.
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {-1.0, 2.0, std::nextafter(-1.0, -inf), std::nextafter(2.0, inf), -1.5, 2.5})
      EXPECT_EQ(nl->Evaluate(x), w->Evaluate(x)) << c << " " << x;
  }
}

TEST(Inrange, CodeOnlyWithoutTransition) {
  BlockHarness h;
  auto* sharp = AddWindow(h, -1, 2, 0, 0.5, 3);
  StepRecordingLanguage language;
  EXPECT_TRUE(sharp->GenerateCode(&language));
  ASSERT_EQ(language.calls.size(), 2u);
  EXPECT_EQ(Utf8(language.calls[0]), "Comment Нелинейность типа \"в диапазоне\"");
  EXPECT_EQ(Utf8(language.calls[1]), "StepCharacteristic 3 (-1,0.5) (-1,3) (2,0.5)");
  // The emitted steps, run as the generated code runs them, agree with the block at and beyond
  // both bounds: the step back to Yoff comes just above b.
  ASSERT_EQ(language.stepPoints.size(), 3u);
  const double inf = std::numeric_limits<double>::infinity();
  for (double x : {-1.0, 2.0, std::nextafter(-1.0, -inf), std::nextafter(2.0, inf), 0.0, -7.0, 9.0}) {
    double y = language.stepPoints.back().y;
    // The first point above x ends the search and the point before it gives the value. At x = 2
    // the result must still be 3, so the third point has to lie slightly above 2 although the log
    // prints it as 2.
    for (size_t k = 1; k < language.stepPoints.size(); ++k)
      if (x < language.stepPoints[k].x) {
        y = language.stepPoints[k - 1].y;
        break;
      }
    EXPECT_EQ(y, sharp->Evaluate(x)) << x;
  }

  auto* soft = AddWindow(h, -1, 2, 0.1, 0.5, 3);
  RecordingLanguage refused;
  EXPECT_FALSE(soft->GenerateCode(&refused));
  // The comment has already been emitted when the transition is refused, so one call is on record.
  // The single message also shows that the sharp window caused none.
  ASSERT_EQ(refused.calls.size(), 1u);
  ASSERT_EQ(h.notifier.Messages().size(), 1u);
  EXPECT_EQ(Utf8(h.notifier.Messages()[0]),
            "Нелинейность типа \"В диапазоне\" не может генерировать код только без зоны плавного перехода!");
}
