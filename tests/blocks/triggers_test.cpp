// Flip-flop sequences on the levels 0.0 / 5.0 and the standby multivibrator's launch conditions.
#include "blocks/triggers.h"

#include <gtest/gtest.h>

#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

// Feeds one row of input levels, ticks, returns (Q, inverse Q).
std::pair<double, double> Step(BlockHarness& h, blk::Block* b, const std::vector<double>& levels) {
  for (size_t i = 0; i < levels.size(); ++i) h.Feed(b, int(i), levels[i]);
  h.Tick(0.01);
  return {h.Out(b, 0), h.Out(b, 1)};
}

using Row = std::pair<std::vector<double>, std::pair<double, double>>;

void RunRows(BlockHarness& h, blk::Block* b, const std::vector<Row>& rows) {
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(h.Out(b, 0), 0);
  EXPECT_EQ(h.Out(b, 1), 0);  // both 0 until the first tick
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Step(h, b, rows[i].first), rows[i].second) << "row " << i;
}

}  // namespace

TEST(Triggers, RSSequence) {
  BlockHarness h;
  auto* rs = h.Add<blk::RSTrigger>();
  // Inputs R, S.
  RunRows(h, rs,
          {{{0, 0}, {0, 5}}, {{0, 5}, {5, 0}}, {{0, 0}, {5, 0}}, {{5, 0}, {0, 5}}, {{0.5, 0}, {0, 5}},
           {{5, 5}, {5, 0}}, {{0, 0.6}, {5, 0}}});
}

TEST(Triggers, DSequence) {
  BlockHarness h;
  auto* d = h.Add<blk::DTrigger>();
  // Inputs R, D, C, S; the raw D value is latched.
  RunRows(h, d,
          {{{0, 3.3, 0, 0}, {0, 5}},
           {{0, 3.3, 5, 0}, {3.3, 0}},  // rising clock
           {{0, 0.4, 5, 0}, {3.3, 0}},  // clock held: no latch
           {{0, 0.4, 0, 0}, {3.3, 0}},
           {{0, 0.4, 5, 0}, {0.4, 5}},  // latched below the logic threshold
           {{5, 0, 0, 0}, {0, 5}},      // reset
           {{5, 2, 5, 0}, {2, 0}},      // a clock edge overrides a simultaneous reset
           {{5, 0, 0, 5}, {5, 0}}});    // set overrides both
}

TEST(Triggers, JKSequence) {
  BlockHarness h;
  auto* jk = h.Add<blk::JKTrigger>();
  // Inputs R, J, C, K, S.
  RunRows(h, jk,
          {{{0, 5, 5, 5, 0}, {5, 0}},  // toggles from 0
           {{0, 5, 0, 5, 0}, {5, 0}},
           {{0, 5, 5, 5, 0}, {0, 5}},  // toggles back
           {{0, 5, 0, 5, 0}, {0, 5}},
           {{0, 5, 5, 5, 0}, {5, 0}},
           {{0, 0, 0, 5, 0}, {5, 0}},
           {{0, 0, 5, 5, 0}, {0, 5}},  // K alone clears
           {{0, 5, 0, 0, 0}, {0, 5}},
           {{0, 5, 5, 0, 0}, {5, 0}},  // J alone sets
           {{0, 0, 0, 0, 0}, {5, 0}},
           {{0, 0, 5, 0, 0}, {5, 0}},  // neither: holds
           {{5, 0, 5, 0, 0}, {0, 5}},  // reset
           {{0, 0, 0, 0, 5}, {5, 0}}});  // set
}

TEST(Triggers, PortsAndReset) {
  BlockHarness h;
  auto* jk = h.Add<blk::JKTrigger>();
  EXPECT_EQ(jk->InputCount(), 5);
  EXPECT_EQ(jk->OutputCount(), 2);
  EXPECT_EQ(jk->height, 110);
  EXPECT_EQ(Utf8(jk->inputs[3]->name), "K");
  EXPECT_EQ(Utf8(jk->outputs[1]->description), "Инверсный выход");
  EXPECT_TRUE(jk->flags & blk::BLOCK_NO_DIALOG);
  ASSERT_TRUE(h.Prepare(0.01));
  Step(h, jk, {0, 5, 5, 0, 0});
  EXPECT_EQ(h.Out(jk), 5);
  ASSERT_TRUE(jk->Reset(0.01));
  EXPECT_EQ(h.Out(jk, 0), 0);
  EXPECT_EQ(h.Out(jk, 1), 0);
  EXPECT_FALSE(jk->previousClock);
  // After the reset a clock held high is a new rising edge.
  EXPECT_EQ(Step(h, jk, {0, 5, 5, 0, 0}), std::make_pair(5.0, 0.0));
}

namespace {

// Output levels of a multivibrator (duration 1, levels 5 / 0) at dt = 0.125 for an input sequence.
std::vector<double> Pulse(int condition, bool restart, const std::vector<double>& input) {
  BlockHarness h;
  auto* m = h.Add<blk::StandbyMultivibrator>();
  m->condition = condition;
  m->restart = restart;
  EXPECT_TRUE(h.Prepare(0.125));
  return h.Run(m, 0.125, input);
}

std::vector<double> Levels(const char* pattern) {
  std::vector<double> v;
  for (const char* c = pattern; *c; ++c)
    if (*c != ' ') v.push_back(*c == '1' ? 5.0 : 0.0);
  return v;
}

}  // namespace

TEST(StandbyMultivibrator, LaunchConditions) {
  struct Case {
    int condition;
    bool restart;
    const char* input;
    const char* output;
  } cases[] = {
      // One tick at 5: the pulse lasts 8 ticks of 0.125 from the launching tick.
      {0, false, "0100 0000 0000 00", "0111 1111 1000 00"},
      {1, false, "0110 0000 0000 00", "0001 1111 1110 00"},
      // From the rising edge until a duration after the falling edge.
      {2, false, "0111 0000 0000 00", "0111 1111 1111 00"},
      // At once while the input is 0, then a duration after the rising edge.
      {3, false, "0011 1111 1111 11", "1111 1111 1100 00"},
      // Held input: without restart the pulse runs from the first tick, with it from the last.
      {4, false, "1110 0000 0000 00", "1111 1111 0000 00"},
      {4, true, "1110 0000 0000 00", "1111 1111 1100 00"},
      {5, false, "1000 1111 1111 11", "0111 1111 1000 00"},
      // A second rising edge during the pulse: ignored, or with restart lengthening it.
      {0, false, "1010 0000 0000 00", "1111 1111 0000 00"},
      {0, true, "1010 0000 0000 00", "1111 1111 1100 00"},
      {9, true, "1010 1010 1010 10", "0000 0000 0000 00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Pulse(c.condition, c.restart, Levels(c.input)), Levels(c.output))
        << "condition " << c.condition << " restart " << c.restart << " input " << c.input;
}

TEST(StandbyMultivibrator, DurationOneAtTenthStepsRunsElevenTicks) {
  // 1 − 0.1 × 10 is 1.4e-16 in doubles, still above 0.
  BlockHarness h;
  auto* m = h.Add<blk::StandbyMultivibrator>();
  ASSERT_TRUE(h.Prepare(0.1));
  std::vector<double> in(15, 0.0);
  in[0] = 5;
  std::vector<double> out = h.Run(m, 0.1, in);
  int high = 0;
  for (double v : out) high += v == 5;
  EXPECT_EQ(high, 11);
}

TEST(StandbyMultivibrator, ResetAndLevels) {
  BlockHarness h;
  auto* m = h.Add<blk::StandbyMultivibrator>();
  m->level0 = -2;
  m->level1 = 3;
  m->ParamsToText();
  ASSERT_TRUE(h.Prepare(0.125));
  EXPECT_EQ(h.Out(m), -2);
  EXPECT_EQ(h.Run(m, 0.125, {5, 5}), (std::vector<double>{3, 3}));
}

TEST(StandbyMultivibrator, GoldenRecord) {
  BlockHarness h;
  auto* m = h.Add<blk::StandbyMultivibrator>();
  m->id = 4;
  m->condition = 3;
  m->restart = true;
  // id 4, (0, 0), 60 × 32, 1 unconnected input; "1", "5", "0", condition 3 as int32, restart 1.
  EXPECT_EQ(HexBytes(BlockHarness::SaveRecord(m)),
            "04 00 00 00 00 00 00 00 00 00 00 00 3c 00 00 00 20 00 00 00 01 00 00 00 00 00 00 00 "
            "01 00 00 00 31 00 01 00 00 00 35 00 01 00 00 00 30 00 03 00 00 00 01");
}
