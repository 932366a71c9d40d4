// Signal generators: the sequences of each source (sine against its reference, square wave and
// triangle by their steps), the wrap of time for long steps, the noise against MT19937 of numpy's
// RandomState(5489) and the project's rand, the largest steps and the circular hit area.
#include "blocks/generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blocks/block_helpers.h"
#include "blocks/sampling.h"
#include "model/random.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/reference_data.h"

namespace {

const ReferenceData& GeneratorReference() {
  // The static is built on the first call and lives until the program ends, so the reference file
  // is read once and the references handed to the tests stay valid.
  static const ReferenceData data("blocks/generators.txt");
  return data;
}

std::vector<double> Outputs(BlockHarness& h, blk::Block* block, double dt, int steps) {
  std::vector<double> out;
  for (int i = 0; i < steps; ++i) {
    h.Tick(dt);
    // The output is read after the tick, so element 0 belongs to the first tick and the value left
    // by Prepare is not included.
    out.push_back(h.Out(block));
  }
  return out;
}

TEST(Generators, ConstantHoldsItsValue) {
  BlockHarness h;
  blk::Block* c = h.Create("IdentityGenerator");
  BlockHarness::SetTexts(c, {u"-3.5"});
  ASSERT_TRUE(h.Prepare(0.1));
  EXPECT_EQ(Outputs(h, c, 0.1, 3), (std::vector<double>{-3.5, -3.5, -3.5}));
  EXPECT_EQ(c->width, 50);
  EXPECT_EQ(c->InputCount(), 0);
  EXPECT_EQ(std::u16string(c->outputs[0]->description), u"Выход генератора");
}

TEST(Generators, SineAgainstReference) {
  struct Case {
    const char* name;
    std::initializer_list<const char16_t*> texts;
    double dt;
  } cases[] = {{"sine.default", {u"1", u"0", u"1", u"0"}, 0.01}, {"sine.shifted", {u"2.5", u"30", u"1.5", u"-0.25"}, 0.013}};
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* sine = h.Create("SinGenerator");
    BlockHarness::SetTexts(sine, c.texts);
    ASSERT_TRUE(h.Prepare(c.dt));
    const std::vector<double>& expected = GeneratorReference().Get(c.name);
    ASSERT_EQ(expected.size(), 250u) << c.name;
    EXPECT_NEAR(h.Out(sine), expected[0], 1e-14) << c.name;  // Reset gives the value at t = 0
    // The first tick gives the value at t = 0 once more, since the block computes its output
    // before it advances its time. That is why element 0 of both lists matches although the output
    // was already checked before any tick.
    std::vector<double> actual = Outputs(h, sine, c.dt, 250);
    for (size_t i = 0; i < actual.size(); ++i)
      ASSERT_TRUE(NearlyEqual(actual[i], expected[i], 1e-12, 1e-14)) << c.name << " step " << i;
  }
}

TEST(Generators, SineQuarterPeriodRepeats) {
  BlockHarness h;
  blk::Block* sine = h.Create("SinGenerator");
  ASSERT_TRUE(h.Prepare(0.25));
  std::vector<double> out = Outputs(h, sine, 0.25, 9);
  const double expected[] = {0, 1, 0, -1, 0, 1, 0, -1, 0};  // after y(0) of Reset
  // The tolerance is needed because the sine of a rounded multiple of pi is not exactly 0.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out[i], expected[i], 1e-12) << i;
  EXPECT_EQ(sine->GetMaxDT(), 0.25);
}

TEST(Generators, SquareWaveSpendsNoStepOnItsWrap) {
  BlockHarness h;
  blk::Block* meander = h.Create("MeanderGenerator");
  BlockHarness::SetTexts(meander, {u"-1", u"0.5", u"3", u"0.5"});
  ASSERT_TRUE(h.Prepare(0.25));
  // Each level lasts 0.5 / 0.25 = 2 ticks and a full period exactly 4. An extra tick spent on the
  // wrap would push the later levels to the right.
  EXPECT_EQ(Outputs(h, meander, 0.25, 10), (std::vector<double>{-1, -1, 3, 3, -1, -1, 3, 3, -1, -1}));

  auto* once = static_cast<blk::MeanderGenerator*>(h.Create("MeanderGenerator"));
  BlockHarness::SetTexts(once, {u"-1", u"0.5", u"3", u"0.5"});
  once->repeat = false;
  ASSERT_TRUE(h.Prepare(0.25));
  std::vector<double> out;
  for (int i = 0; i < 8; ++i) {
    h.Tick(0.25);
    out.push_back(h.Out(once));
  }
  // Without repetition the second level lasts three ticks rather than two, after which the output
  // rests at the first level and the generator stops running.
  EXPECT_EQ(out, (std::vector<double>{-1, -1, 3, 3, 3, -1, -1, -1}));
  EXPECT_FALSE(once->running);
}

// Over 100 s a repeating generator of period 1 s starts 100 periods (within one) at any step, and
// the square wave spends its share of the time at the second level.
TEST(Generators, PeriodsAndDutyExactOnAverageAtAnyStep) {
  struct Case {
    const char* className;
    const char16_t* t1;
    const char16_t* t2;
    double dt;
  } cases[] = {
      {"MeanderGenerator", u"0.5", u"0.5", 0.25},  {"MeanderGenerator", u"0.5", u"0.5", 0.01},
      {"MeanderGenerator", u"0.5", u"0.5", 0.3},   {"MeanderGenerator", u"0.5", u"0.5", 0.07},
      {"MeanderGenerator", u"0.2", u"0.8", 0.1},   {"MeanderGenerator", u"0.2", u"0.8", 0.013},
      {"MeanderGenerator", u"0.9", u"0.1", 0.001}, {"TriangleGenerator", u"0.5", u"0.5", 0.1},
      {"TriangleGenerator", u"0.5", u"0.5", 0.03}, {"TriangleGenerator", u"0.8", u"0.2", 0.04},
      {"TriangleGenerator", u"1", u"0", 0.1},      {"TriangleGenerator", u"1", u"0", 0.007},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* g = static_cast<blk::TwoLevelGenerator*>(h.Create(c.className));
    // The levels are 0 and 1 and the two times add up to 1 s in every case, so the number of
    // periods is the run time in seconds and the share at level 1 is the second time itself.
    BlockHarness::SetTexts(g, {u"0", c.t1, u"1", c.t2});
    ASSERT_TRUE(h.Prepare(c.dt));
    // The run covers 100 s as closely as whole ticks allow: a step of 0.3 gives 333 ticks, or 99.9
    // s.
    const int steps = static_cast<int>(std::lround(100.0 / c.dt));
    int periods = 0, high = 0;
    // The starting values are taken after Prepare, so the first tick is compared with the reset
    // state and not counted as a period.
    double previousTime = g->t;
    double previous = h.Out(g);
    for (int i = 0; i < steps; ++i) {
      h.Tick(c.dt);
      const double y = h.Out(g);
      // A square wave's period starts at its falling edge back to Y1; a triangle's where its time wraps.
      if (std::string(c.className) == "MeanderGenerator" ? (previous == 1 && y == 0) : g->t < previousTime)
        ++periods;
      // An exact comparison works because a square wave only outputs one of its two levels. The
      // count is also kept for triangles but is not used for them.
      high += y == 1;
      previous = y;
      previousTime = g->t;
    }
    const std::string name = std::string(c.className) + " T1 " + Utf8(c.t1) + " dt " + std::to_string(c.dt);
    EXPECT_NEAR(periods, 100, 1) << name;
    if (std::string(c.className) == "MeanderGenerator") {
      const double t2 = std::stod(Utf8(c.t2));
      // The share may be off by about one tick per period of 1 s, which is dt, plus 0.01 for the
      // period cut off at the end of the run.
      EXPECT_NEAR(static_cast<double>(high) / steps, t2, c.dt + 0.01) << name;
    }
  }
}

TEST(Generators, TriangleAndSawTooth) {
  BlockHarness h;
  auto* triangle = static_cast<blk::TriangleGenerator*>(h.Create("TriangleGenerator"));
  BlockHarness::SetTexts(triangle, {u"0", u"1", u"4", u"1"});
  ASSERT_TRUE(h.Prepare(0.25));
  // Each half climbs or falls by 4 in 1 s, which is 1 per tick of 0.25. The peak and the low point
  // each appear once per period of 8 ticks.
  EXPECT_EQ(Outputs(h, triangle, 0.25, 11), (std::vector<double>{0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2}));

  auto* saw = static_cast<blk::TriangleGenerator*>(h.Create("TriangleGenerator"));
  BlockHarness::SetTexts(saw, {u"1", u"0.5", u"3", u"0"});
  ASSERT_TRUE(h.Prepare(0.125));
  std::vector<double> out;
  for (int i = 0; i < 12; ++i) {
    h.Tick(0.125);
    out.push_back(h.Out(saw));
  }
  // With no second half the value rises by 2·0.125/0.5 = 0.5 per tick and drops straight back. The
  // level 3 never appears, because the tick at t = 0.5 already belongs to the next period.
  EXPECT_EQ(out, (std::vector<double>{1, 1.5, 2, 2.5, 1, 1.5, 2, 2.5, 1, 1.5, 2, 2.5}));
}

TEST(Generators, TriangleWithoutFirstHalfStartsAtItsFirstValue) {
  BlockHarness h;
  blk::Block* fall = h.Create("TriangleGenerator");
  // A first half of zero length would be the divisor of the rising slope, so the value at t = 0
  // has to come from a path without that division.
  BlockHarness::SetTexts(fall, {u"2", u"0", u"6", u"1"});
  ASSERT_TRUE(h.Prepare(0.25));
  std::vector<double> out = Outputs(h, fall, 0.25, 6);
  EXPECT_EQ(out[0], 2.0);  // not 0/0
  EXPECT_EQ(out[1], 5.0);  // (Y1 − Y2)·0.25/1 + Y2
  // Six ticks cover 1.5 s, so the wrap at 1 s is checked for a division by zero too and not only
  // the start.
  for (double y : out) EXPECT_FALSE(std::isnan(y));
}

TEST(Generators, HalfPeriodsMustNotBothBeZero) {
  BlockHarness h;
  blk::Block* triangle = h.Create("TriangleGenerator");
  BlockHarness::SetTexts(triangle, {u"0", u"0", u"1", u"0"});
  // One half of zero is accepted, as the tests above show. Only a total of zero makes Prepare
  // fail, and it reports this exactly once.
  EXPECT_FALSE(h.Prepare(0.01));
  ASSERT_EQ(h.notifier.Messages().size(), 1u);
  EXPECT_EQ(h.notifier.Messages()[0],
            u"Общее время двух полупериодов генератора треугольных импульсов не может быть меньше нуля!");
}

TEST(Generators, LargestSteps) {
  struct Case {
    const char* className;
    double t1, t2, expected;
  } cases[] = {
      {"MeanderGenerator", 0.2, 0.8, 0.1},    {"MeanderGenerator", 0.8, 0.2, 0.1},
      {"MeanderGenerator", 1.0, 0.001, 0.5005}, {"MeanderGenerator", 1.0, 0.0011, 0.00055},
      {"TriangleGenerator", 0.5, 1.0, 0.1},   {"TriangleGenerator", 1.0, 0.5, 0.1},
      {"TriangleGenerator", 1.0, 0.001, 0.0002}, {"TriangleGenerator", 1.0, 0.0, 0.1},
  };
  // A square wave allows half of its shorter time, as 0.2 / 2 = 0.1, but a time of 0.001 is left
  // out and half the period counts: 1.001 / 2 = 0.5005. A triangle allows a fifth of its shorter
  // half, as 0.001 / 5 = 0.0002, and a half of zero does not pull the limit down to 0.
  for (const Case& c : cases) {
    BlockHarness h;
    auto* g = static_cast<blk::TwoLevelGenerator*>(h.Create(c.className));
    // The members are set directly and the scheme is not prepared, so GetMaxDT has to work from
    // these two values alone.
    g->t1 = c.t1;
    g->t2 = c.t2;
    EXPECT_DOUBLE_EQ(g->GetMaxDT(), c.expected) << c.className << " " << c.t1 << " " << c.t2;
  }
}

// A step of many periods, or a period far below the time's resolution, costs one fmod and not a
// loop; ordinary steps keep the result of the repeated subtraction.
TEST(Generators, TimeWrapsWithoutLooping) {
  EXPECT_EQ(blk::WrapIntoOpenClosedPeriod(1.25, 1.0), 0.25);
  // The interval is open at 0 and closed at the period, so a whole multiple ends at the period
  // itself and not at 0.
  EXPECT_EQ(blk::WrapIntoOpenClosedPeriod(2.0, 1.0), 1.0);  // one subtraction, as before
  EXPECT_EQ(blk::WrapIntoOpenClosedPeriod(0.7, 1.0), 0.7);
  EXPECT_NEAR(blk::WrapIntoOpenClosedPeriod(1e9 + 0.5, 1.0), 0.5, 1e-6);
  // Subtracting 1e-300 from 1.0 leaves 1.0 unchanged in double precision, so repeated subtraction
  // would never end here.
  EXPECT_LT(blk::WrapIntoOpenClosedPeriod(1.0, 1e-300), 1e-300);
  // A period of zero or less has no interval to wrap into, so the value comes back unchanged,
  // without a division or an endless loop.
  EXPECT_EQ(blk::WrapIntoOpenClosedPeriod(5.0, 0.0), 5.0);
  EXPECT_EQ(blk::WrapIntoOpenClosedPeriod(5.0, -1.0), 5.0);

  BlockHarness h;
  blk::Block* sine = h.Create("SinGenerator");
  BlockHarness::SetTexts(sine, {u"1e10"});
  blk::Block* meander = h.Create("MeanderGenerator");
  BlockHarness::SetTexts(meander, {u"0", u"0.00001", u"1", u"0.00001"});
  ASSERT_TRUE(h.Prepare(1e6)) << (h.notifier.Messages().empty() ? "" : Utf8(h.notifier.Messages()[0]));
  h.Tick(1e6, 2);  // 1e16 and 5e10 periods a step
  // One period at 1e10 per second lasts 1e-10 s, so the time is already wrapped when the tick
  // ends, unlike that of the square wave below.
  EXPECT_LE(static_cast<blk::SinGenerator*>(sine)->t, 1e-10);
  // Wrapped at the start of the second step, then advanced by it.
  EXPECT_LE(static_cast<blk::MeanderGenerator*>(meander)->t, 1e6 + 2e-5);
}

TEST(Generators, NoiseTwisterIsNumpysMT19937) {
  std::mt19937 twister;  // a copy of the start-up state, so the shared generator is not disturbed
  const std::vector<double>& first = GeneratorReference().Get("mt19937.first");
  ASSERT_EQ(first.size(), 8u);
  // The 32-bit values fit exactly in a double, so they can be compared for equality.
  for (double expected : first) EXPECT_EQ(static_cast<double>(twister()), expected);
  // Eight numbers are already drawn and 9991 more are skipped, 9999 in all, so the next one is the
  // 10000th.
  twister.discard(10000 - 9);
  EXPECT_EQ(static_cast<double>(twister()), GeneratorReference().Get("mt19937.10000th").at(0));
}

TEST(Generators, NormalNoiseAgainstReference) {
  struct Case {
    const char* name;
    std::initializer_list<const char16_t*> texts;
    size_t steps;
  } cases[] = {{"normal.sigma1", {u"0", u"3", u"0"}, 4}, {"normal.m2A6", {u"2", u"6", u"0"}, 41}};
  for (const Case& c : cases) {
    // The twister is shared by all noise blocks, so draws made by earlier cases or tests would
    // shift the sequence without this.
    blk::NoiseTwister().seed(5489);  // the start-up state
    BlockHarness h;
    auto* noise = static_cast<blk::NoiseGenerator*>(h.Create("NoiseGenerator"));
    BlockHarness::SetTexts(noise, c.texts);
    noise->distribution = blk::NoiseGenerator::kNormal;
    ASSERT_TRUE(h.Prepare(0.01));
    const std::vector<double>& expected = GeneratorReference().Get(c.name);
    ASSERT_EQ(expected.size(), c.steps);
    std::vector<double> actual = Outputs(h, noise, 0.01, static_cast<int>(c.steps));
    for (size_t i = 0; i < c.steps; ++i)
      EXPECT_TRUE(NearlyEqual(actual[i], expected[i], 1e-13, 1e-15)) << c.name << " " << i << ": " << actual[i];
  }
  // A second run continues the sequence: the generator is never reseeded.
  blk::NoiseTwister().seed(5489);
  BlockHarness h;
  auto* noise = static_cast<blk::NoiseGenerator*>(h.Create("NoiseGenerator"));
  noise->distribution = blk::NoiseGenerator::kNormal;
  ASSERT_TRUE(h.Prepare(0.01));
  std::vector<double> first = Outputs(h, noise, 0.01, 4);
  ASSERT_TRUE(h.Prepare(0.01));
  // If Prepare reseeded the twister, the second run would repeat the first four values.
  EXPECT_NE(Outputs(h, noise, 0.01, 4), first);
}

TEST(Generators, UniformNoiseFollowsRand) {
  BlockHarness h;
  blk::Block* noise = h.Create("NoiseGenerator");
  BlockHarness::SetTexts(noise, {u"1", u"0.5", u"0"});
  ASSERT_TRUE(h.Prepare(0.01));
  // The seed is set after Prepare, directly before the ticks, so the block's first draw is the
  // first number of the sequence replayed below.
  SeedRand(77);
  std::vector<double> actual = Outputs(h, noise, 0.01, 200);
  SeedRand(77);
  for (size_t i = 0; i < actual.size(); ++i) {
    double r = Rand();
    // The operations are written in this order to give the same rounding as the block, since the
    // comparison is exact. A draw of 0 gives 0.5 and one of 32767 gives 1.5. One draw per tick is
    // assumed, so an extra one would shift all later values.
    EXPECT_EQ(actual[i], (0.5 * 2.0 * r) / 32767.0 + 1.0 - 0.5) << i;
    EXPECT_TRUE(actual[i] >= 0.5 && actual[i] <= 1.5) << i;
  }
}

TEST(Generators, NoiseSamplesEveryPeriodAndKeepsItsOutputOverReset) {
  BlockHarness h;
  blk::Block* noise = h.Create("NoiseGenerator");
  BlockHarness::SetTexts(noise, {u"0", u"1", u"0.5"});
  ASSERT_TRUE(h.Prepare(0.125));
  EXPECT_EQ(noise->GetMaxDT(), 0.5);
  std::vector<double> out = Outputs(h, noise, 0.125, 12);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], 0.0) << i;  // the value before the run
  // A sample falls every 0.5 / 0.125 = 4 ticks, at indices 3, 7 and 11. At all other indices the
  // output must repeat the one before.
  for (int i = 3; i < 12; ++i)
    EXPECT_TRUE(i % 4 == 3 || out[i] == out[i - 1]) << i;
  EXPECT_NE(out[3], out[7]);
  ASSERT_TRUE(h.Prepare(0.125));
  EXPECT_EQ(h.Out(noise), out[11]);  // Reset does not touch the output
}

TEST(Generators, HitAreaIsTheCircle) {
  BlockHarness h;
  blk::Block* g = h.Create("SinGenerator");
  // The circle has its centre at (132, 232) and a radius of 32.
  g->SetRect(100, 200, 64, 64);
  struct Case {
    int32_t x, y, distance;
    bool hit;
  } cases[] = {{132, 232, 10, true}, {132, 200, 10, true}, {101, 201, 10, false},
               {163, 263, 10, false}, {132, 232, 3, false}, {132, 232, 4, true}};
  // The point (132, 200) lies exactly on the circle and counts as a hit. The point (101, 201) is
  // inside the square but about 44 from the centre, so it misses. The incoming distance is that of
  // the best candidate so far: a hit here has distance 4, so it loses to 3 and wins over an equal
  // 4.
  for (const Case& c : cases) {
    HitInfo hit;
    hit.x = c.x;
    hit.y = c.y;
    hit.distance = c.distance;
    g->HitTest(hit);
    EXPECT_EQ(hit.object == g, c.hit) << c.x << "," << c.y << " " << c.distance;
    EXPECT_TRUE(!c.hit || hit.distance == 4);
  }
}

}  // namespace
