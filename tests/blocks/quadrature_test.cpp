// The quadrature encoder's channels, the decoder's transitions, and the pair counting a shaft angle
// back.
#include "blocks/quadrature.h"

#include <gtest/gtest.h>

#include "support/block_harness.h"

namespace {

struct Pair {
  blk::QuadroEncoder* encoder;
  blk::QuadroDecoder* decoder;
};

Pair AddPair(BlockHarness& h, bool invertEncoder, bool invertDecoder) {
  auto* encoder = h.Add<blk::QuadroEncoder>();
  auto* decoder = h.Add<blk::QuadroDecoder>();
  encoder->invert = invertEncoder;
  decoder->invert = invertDecoder;
  BlockHarness::Connect(encoder, 0, decoder, 0);
  BlockHarness::Connect(encoder, 1, decoder, 1);
  return {encoder, decoder};
}

}  // namespace

TEST(QuadroEncoder, ChannelsAlongOnePeriod) {
  struct Case {
    double input, a, b;
  } cases[] = {{0.02, 5, 0},  {0.12, 5, 0}, {1.02, 5, 0},  {-0.07, 5, 5}, {0.03, 5, 5}, {0.0, 5, 0},
               {0.026, 5, 5}, {0.06, 0, 5}, {0.08, 0, 0},  {-0.01, 0, 0}, {0.049, 5, 5}};
  for (bool invert : {false, true}) {
    BlockHarness h;
    auto* encoder = h.Add<blk::QuadroEncoder>();
    encoder->invert = invert;
    ASSERT_TRUE(h.Prepare(0.01));
    for (const Case& c : cases) {
      h.Feed(encoder, 0, c.input);
      h.Tick(0.01);
      EXPECT_EQ(h.Out(encoder, invert ? 1 : 0), c.a) << c.input << " invert " << invert;
      EXPECT_EQ(h.Out(encoder, invert ? 0 : 1), c.b) << c.input << " invert " << invert;
    }
  }
}

TEST(QuadroEncoder, LevelsFromParameters) {
  BlockHarness h;
  auto* encoder = h.Add<blk::QuadroEncoder>();
  encoder->level0 = -1;
  encoder->level1 = 3.3;
  encoder->ParamsToText();
  ASSERT_TRUE(h.Prepare(0.01));
  h.Feed(encoder, 0, 0.06);
  h.Tick(0.01);
  EXPECT_EQ(h.Out(encoder, 0), -1);
  EXPECT_EQ(h.Out(encoder, 1), 3.3);
}

TEST(QuadroDecoder, TransitionTable) {
  // Codes as (A, B) levels: code = A + 2B.
  auto feed = [](BlockHarness& h, blk::Block* d, int code) {
    h.Feed(d, 0, code & 1 ? 5.0 : 0.0);
    h.Feed(d, 1, code & 2 ? 5.0 : 0.0);
    h.Tick(0.01);
    return h.Out(d);
  };
  struct Case {
    std::vector<int> codes;
    std::vector<double> counts;
  } cases[] = {
      {{1, 3, 2, 0, 1}, {1, 2, 3, 4, 5}},    // up
      {{2, 3, 1, 0, 2}, {-1, -2, -3, -4, -5}},  // down
      {{3, 2, 0}, {0, -1, 0}},              // a first code 3 is ignored; 0 → 2 counts down, 2 → 0 up
      {{1, 2, 1, 0, 3}, {1, 1, 1, 0, 0}},   // jumps of both channels count nothing
      {{1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}},   // no change, no count
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* d = h.Add<blk::QuadroDecoder>();
    ASSERT_TRUE(h.Prepare(0.01));
    std::vector<double> counts;
    for (int code : c.codes) counts.push_back(feed(h, d, code));
    EXPECT_EQ(counts, c.counts) << c.codes[0] << c.codes[1] << c.codes[2];
  }
}

TEST(QuadroDecoder, InitialCountAndThreshold) {
  BlockHarness h;
  auto* d = h.Add<blk::QuadroDecoder>();
  d->initialCount = -7;
  d->threshold = 2.5;
  d->ParamsToText();
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(h.Out(d), -7);
  h.Feed(d, 0, 2.5);  // not above the threshold
  h.Tick(0.01);
  EXPECT_EQ(h.Out(d), -7);
  h.Feed(d, 0, 2.6);
  h.Tick(0.01);
  EXPECT_EQ(h.Out(d), -6);
}

TEST(QuadroPair, DecoderCountsTheEncoderBack) {
  struct Case {
    bool invertEncoder, invertDecoder;
    double sign;
  } cases[] = {{false, false, 1}, {true, false, -1}, {false, true, -1}, {true, true, 1}};
  for (const Case& c : cases) {
    BlockHarness h;
    Pair p = AddPair(h, c.invertEncoder, c.invertDecoder);
    ASSERT_TRUE(h.Prepare(0.01));
    // Three whole periods up in steps of a tenth of a quarter period, then back down to 0.
    const int periods = 3, stepsPerQuarter = 10;
    const double quarter = 0.1 / 4;
    int steps = periods * 4 * stepsPerQuarter;
    for (int i = 0; i <= steps; ++i) {
      h.Feed(p.encoder, 0, i * quarter / stepsPerQuarter + 0.001);
      h.Tick(0.01);
    }
    // The first tick counts the code the encoder shows near 0: A alone, from state 0 up, or down
    // when exactly one side exchanges the channels.
    double first = c.invertEncoder == c.invertDecoder ? 1 : -1;
    EXPECT_EQ(h.Out(p.decoder), c.sign * 4 * periods + first) << c.invertEncoder << c.invertDecoder;
    for (int i = steps; i >= 0; --i) {
      h.Feed(p.encoder, 0, i * quarter / stepsPerQuarter + 0.001);
      h.Tick(0.01);
    }
    EXPECT_EQ(h.Out(p.decoder), first) << c.invertEncoder << c.invertDecoder;
  }
}

TEST(QuadroDecoder, GoldenRecord) {
  BlockHarness h;
  auto* d = h.Add<blk::QuadroDecoder>();
  d->id = 2;
  // id 2, (0, 0), 80 × 60, 2 unconnected inputs; threshold "0.5", inversion 0, initial count "0".
  EXPECT_EQ(HexBytes(BlockHarness::SaveRecord(d)),
            "02 00 00 00 00 00 00 00 00 00 00 00 50 00 00 00 3c 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 "
            "03 00 00 00 30 00 2e 00 35 00 00 01 00 00 00 30 00");
}
