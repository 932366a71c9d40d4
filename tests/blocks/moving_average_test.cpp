// The moving average (ramp-up, integer mode, lfilter reference, failed reset) and the window
// comparator (zones, check, characteristic, code).
#include "blocks/moving_average.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/nonlinearity.h"
#include "model/transfer_function.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/number_lines.h"
#include "support/recording_language.h"

namespace {

blk::MA* AddAverage(BlockHarness& h, int length, bool integerMode, double step = 0.01) {
  auto* ma = h.Add<blk::MA>();
  ma->length = length;
  ma->integerMode = integerMode;
  ma->step = step;
  ma->ParamsToText();
  return ma;
}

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

}  // namespace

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
  std::vector<NumberLine> lines = ReadNumberLines("blocks3/lfilter.txt");
  std::vector<double> input = FindNumberLine(lines, "input");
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
  ma->step = 1e-16;
  EXPECT_EQ(h.Run(ma, 0.01, {3}), std::vector<double>{3});
}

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

TEST(MovingAverage, TransferFunctionIsTheWindowLag) {
  BlockHarness h;
  auto* ma = AddAverage(h, 8, false, 0.5);
  TransferFunction tf;
  ma->GetTransferFunction(tf, 0, 0);
  EXPECT_EQ(tf.numerator.Coefficient(0), 1.0);
  EXPECT_EQ(tf.denominator.Coefficient(0), 1.0);
  EXPECT_EQ(tf.denominator.Coefficient(1), 5.0453125 * 8 * 0.5);
}

TEST(MovingAverage, GoldenRecord) {
  BlockHarness h;
  auto* ma = h.Add<blk::MA>();
  ma->id = 1;
  // id 1, (0, 0), 60 × 40, 1 unconnected input; N "4", integer 1, step "0.01".
  EXPECT_EQ(HexBytes(BlockHarness::SaveRecord(ma)),
            "01 00 00 00 00 00 00 00 00 00 00 00 3c 00 00 00 28 00 00 00 01 00 00 00 00 00 00 00 "
            "01 00 00 00 34 00 01 04 00 00 00 30 00 2e 00 30 00 31 00");
}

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
  for (double b : {0.0, -1.0}) {
    BlockHarness h;
    AddWindow(h, 0, b, 0, 0, 1);
    EXPECT_FALSE(h.Prepare(0.01)) << b;
    ASSERT_EQ(h.notifier.Messages().size(), 1u);
    EXPECT_EQ(Utf8(h.notifier.Messages()[0]), "Нижняя граница диапазона срабатывания должна быть меньше верхней!");
    EXPECT_EQ(Utf8(h.notifier.calls[0].caption), "Ошибка");
  }
}

TEST(Inrange, CharacteristicAgreesWithTheBlockOffThresholds) {
  for (double c : {0.0, 0.5}) {
    BlockHarness h;
    auto* w = AddWindow(h, -1, 2, c, 0.5, 3);
    std::unique_ptr<Nonlinearity> nl(w->GetNonlinearity(0, 0));
    ASSERT_TRUE(nl);
    ASSERT_EQ(nl->kind, Nonlinearity::kTable);
    EXPECT_EQ(nl->Count(), c > 0 ? 6 : 4);
    EXPECT_EQ(nl->Table().IsStep(), c == 0);
    for (double x = -4.03; x < 5; x += 0.1) EXPECT_NEAR(nl->Evaluate(x), w->Evaluate(x), 1e-12) << c << " " << x;
  }
}

TEST(Inrange, CodeOnlyWithoutTransition) {
  BlockHarness h;
  auto* sharp = AddWindow(h, -1, 2, 0, 0.5, 3);
  RecordingLanguage language;
  EXPECT_TRUE(sharp->GenerateCode(&language));
  ASSERT_EQ(language.calls.size(), 2u);
  EXPECT_EQ(Utf8(language.calls[0]), "Comment Нелинейность типа \"в диапазоне\"");
  EXPECT_EQ(Utf8(language.calls[1]), "StepCharacteristic 3 (-1,0.5) (-1,3) (2,0.5)");

  auto* soft = AddWindow(h, -1, 2, 0.1, 0.5, 3);
  RecordingLanguage refused;
  EXPECT_FALSE(soft->GenerateCode(&refused));
  ASSERT_EQ(refused.calls.size(), 1u);
  ASSERT_EQ(h.notifier.Messages().size(), 1u);
  EXPECT_EQ(Utf8(h.notifier.Messages()[0]),
            "Нелинейность типа \"В диапазоне\" не может генерировать код только без зоны плавного перехода!");
}
