// The sampling clock against the transliterated accumulator, and its bound for tiny own steps.
#include "blocks/sampling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/number_lines.h"

TEST(Sampling, InstantsMatchTheSameDoubleOperations) {
  std::vector<NumberLine> lines = ReadNumberLines("blocks/sampling.txt");
  int cases = 0;
  // The bound is written i + 1 < size so that an empty list doesn't wrap the unsigned size, and
  // lines[i + 1] stays valid.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].first != "case") continue;
    ASSERT_EQ(lines[i + 1].first, "counts");
    double own = lines[i].second[0], dt = lines[i].second[1];
    const std::vector<double>& expected = lines[i + 1].second;
    // Carries the remainder from tick to tick, so it starts afresh for each case.
    double accumulator = 0.0;
    for (size_t tick = 0; tick < expected.size(); ++tick)
      ASSERT_EQ(blk::TakeSamples(accumulator, dt, own), expected[tick])
          << "own " << own << " dt " << dt << " tick " << tick + 1;
    ++cases;
  }
  // Without this count, a file that yields no cases would pass unnoticed.
  EXPECT_EQ(cases, 6);
}

TEST(Sampling, OwnStepPointOneUnderPointZeroOneSamplesFirstAtTickEleven) {
  double accumulator = 0.0;
  int first = 0;
  for (int tick = 1; tick <= 20 && !first; ++tick)
    if (blk::TakeSamples(accumulator, 0.01, 0.1) > 0) first = tick;
  // Ten additions of 0.01 in doubles give 0.09999999999999999, just short of 0.1, so the tenth
  // tick takes no sample.
  EXPECT_EQ(first, 11);
}

TEST(Sampling, TinyOwnStepIsTakenAtOnce) {
  double accumulator = 0.0;
  double count = blk::TakeSamples(accumulator, 0.01, 1e-16);
  // 0.01 / 1e-16 is 1e14; the relative tolerance of 1e-9 allows for rounding.
  EXPECT_NEAR(count, 1e14, 1e14 * 1e-9);
  EXPECT_GE(accumulator, 0.0);
  EXPECT_LT(accumulator, 1e-16);
}

TEST(Sampling, PeriodThatIsNotPositiveTakesNothing) {
  // NaN compares false with everything, so a plain period <= 0 test would let it through.
  for (double period : {0.0, -1.0, std::nan("")}) {
    double accumulator = 0.0;
    EXPECT_EQ(blk::TakeSamples(accumulator, 0.01, period), 0.0) << period;
  }
}

TEST(Sampling, InfiniteStepLeavesNothingOver) {
  double accumulator = 0.0;
  EXPECT_TRUE(std::isinf(blk::TakeSamples(accumulator, HUGE_VAL, 0.01)));
  // A NaN or infinite remainder would spoil every later tick.
  EXPECT_EQ(accumulator, 0.0);
}
