// Nonlinearity: F(x) of every kind with the memory of the hysteresis and backlash kinds, tables,
// copying and freeing, the block hook and the sector bound.
#include "model/nonlinearity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/model/nonlinearity_make.h"

namespace {

struct Sample {
  double x, y;
};

// Evaluates the samples in order (the memory kinds depend on it) after ResetState.
void ExpectSequence(Nonlinearity& f, std::initializer_list<Sample> samples, const char* name) {
  // The reset makes the expected values independent of whatever the object evaluated before.
  f.ResetState();
  int i = 0;
  for (const Sample& s : samples) {
    EXPECT_DOUBLE_EQ(f.Evaluate(s.x), s.y) << name << " sample " << i << " x=" << s.x;
    ++i;
  }
}

// Combine and chain tests build on this default: a record that was never given a kind passes x
// through, and Clear returns to the same state.
TEST(Nonlinearity, NewRecordIsUnitGain) {
  Nonlinearity f;
  EXPECT_EQ(f.kind, Nonlinearity::kGain);
  EXPECT_EQ(f.Evaluate(-2.5), -2.5);
  EXPECT_EQ(f.Evaluate(7), 7);
}

TEST(Nonlinearity, EvaluatesEveryKind) {
  struct Case {
    const char* name;
    int kind;
    // An initializer_list only points at its elements. They live as long as the braced `cases`
    // array, so a copy of a Case that outlives the array would refer to dead storage.
    std::initializer_list<double> values;
    std::initializer_list<Sample> samples;
  };
  // Edges differ between kinds: a relay at its threshold already gives the upper level and a
  // three-position relay switches at both edges, while a dead zone gives 0 on them. In the
  // backlash row the output 0.5 holds while x falls from 1 to 0, the full play of 2 * 0.5, and
  // only then follows.
  const Case cases[] = {
      {"gain", 0, {-1.5}, {{2, -3}, {0, 0}}},
      {"saturation", 1, {2, -1, 1}, {{0.3, 0.6}, {3, 1}, {-3, -1}}},
      {"dead zone", 2, {-1, 2, 3}, {{3, 3}, {-2, -3}, {1.5, 0}, {-1, 0}, {2, 0}}},
      {"dead zone with saturation", 3, {-1, 1, 2, -1, 3}, {{5, 3}, {-5, -1}, {1.5, 1}, {0, 0}}},
      {"relay at the threshold", 4, {-2, 3, 0.5}, {{0.5, 3}, {0.49, -2}, {9, 3}}},
      {"three-position relay", 5, {-2, 3, -1, 1}, {{-1, -2}, {1, 3}, {0, 0}, {-0.99, 0}}},
      {"hysteresis relay", 6, {-1, 1, -0.5, 0.5}, {{0, -1}, {0.6, 1}, {0, 1}, {-0.6, -1}, {0.4, -1}}},
      // xNegIn -1, xNegOut -0.5, xPosOut 0.5, xPosIn 1
      {"three-position hysteresis relay",
       7,
       {-4, 5, -1, -0.5, 0.5, 1},
       {{0, 0}, {1, 5}, {0.6, 5}, {0.5, 0}, {-1, -4}, {-0.6, -4}, {-0.5, 0}, {1.2, 5}, {-2, -4}}},
      {"backlash", 8, {0.5, 1}, {{1, 0.5}, {0.8, 0.5}, {0, 0.5}, {-1, -0.5}}},
      {"backlash with saturation", 9, {0.5, 2, -1, 1.5}, {{2, 1.5}, {1.4, 1.5}, {0, 1}, {-3, -1}}},
      {"quantizer", 10, {1, 0.5, 1}, {{0.4, 0}, {0.6, 1}, {-0.6, -1}}},
      {"unknown kind", 42, {1, 2, 3}, {{5, 0}}},
  };
  for (const Case& c : cases) {
    auto f = MakeNl(c.kind, c.values);
    ExpectSequence(*f, c.samples, c.name);
  }
}

TEST(Nonlinearity, ResetStateClearsTheMemory) {
  auto relay = MakeNl(6, {-1, 1, -0.5, 0.5});
  relay->Evaluate(1);
  EXPECT_EQ(relay->Evaluate(0), 1);
  relay->ResetState();
  // The input 0 lies between the thresholds -0.5 and 0.5, so it shows the remembered level: 1
  // before the reset and the lower level -1 after it.
  EXPECT_EQ(relay->Evaluate(0), -1);

  auto backlash = MakeNl(8, {0.5, 1});
  backlash->Evaluate(3);
  backlash->ResetState();
  // Without the reset the backlash would still stand at 2.5 and be pulled down to 0.2 + 0.5 = 0.7.
  // From 0 the input 0.2 stays within the play and nothing moves.
  EXPECT_EQ(backlash->Evaluate(0.2), 0);
}

TEST(Nonlinearity, TablesInterpolateStepAndExtrapolate) {
  struct Case {
    const char* name;
    std::vector<POINT2D> points;
    bool step;
    std::initializer_list<Sample> samples;
  };
  // A linear table continues its end segments, so (0, 0), (1, 2) gives 4 at x = 2; a step table
  // holds its end values instead. A single point gives a constant and no point gives 0. In the
  // huge rows a difference such as 1e308 - (-1e308) exceeds the double range of about 1.8e308, so
  // a slope computed directly from it would be infinite.
  const Case cases[] = {
      {"linear", {{0, 0}, {1, 2}}, false, {{2, 4}, {-1, -2}, {0.25, 0.5}}},
      {"step", {{0, 0}, {1, 2}}, true, {{2, 2}, {-1, 0}, {0.99, 0}, {1, 2}}},
      {"one point", {{3, 7}}, false, {{-100, 7}, {100, 7}}},
      {"empty", {}, true, {{1, 0}}},
      {"step holds y0 below", {{-1, 5}, {0, 1}, {2, 3}}, true, {{-9, 5}, {-0.5, 5}, {1, 1}, {9, 3}}},
      // Points further apart than a double holds (the table of a "В диапазоне" block between
      // levels of -1e308 and 1e308): the line stays finite where it is.
      {"linear from -1e308 to 1e308",
       {{-1e308, -1e308}, {1e308, 1e308}},
       false,
       {{-5e307, -5e307}, {0, 0}, {1.5e308, 1.5e308}, {-1.5e308, -1.5e308}}},
      {"a ramp between -1e308 and 1e308",
       {{0, -1e308}, {1, 1e308}},
       false,
       {{0, -1e308}, {0.25, -5e307}, {1, 1e308}}},
  };
  for (const Case& c : cases) {
    auto f = MakeTable(c.points, c.step);
    ExpectSequence(*f, c.samples, c.name);
  }
}

// A dead zone of slope below 1 (a dead zone then a gain, combined) whose input lies further from
// its edge than a double holds.
TEST(Nonlinearity, DeadZoneFarFromItsEdgesStaysFinite) {
  auto f = MakeNl(Nonlinearity::kDeadZone, {-1e308, -1e308, 0.25});
  // At x = 1e308 the distance to the edge is 2e308, which overflows, yet a quarter of it is 5e307.
  // The slope therefore has to take effect before the subtraction: 2.5e307 + 2.5e307.
  ExpectSequence(*f, {{1e308, 5e307}, {-1e308, 0}, {0, 2.5e307}}, "dead zone");
}

TEST(Nonlinearity, FindSegment) {
  auto linear = MakeTable({{0, 0}, {1, 1}, {2, 4}}, false);
  auto step = MakeTable({{0, 0}, {1, 1}, {2, 4}}, true);
  // With three points the linear table has segments 0 and 1, so x = 2 and x = 7 stay on segment 1,
  // whose line is continued. The step table may return 2, because the last point has a level of
  // its own. Both return 0 to the left of the first point.
  const struct {
    double x;
    int linearSegment, stepSegment;
  } cases[] = {{-1, 0, 0}, {0, 0, 0}, {0.5, 0, 0}, {1, 1, 1}, {2, 1, 2}, {7, 1, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(linear->Table().FindSegment(c.x), c.linearSegment) << c.x;
    EXPECT_EQ(step->Table().FindSegment(c.x), c.stepSegment) << c.x;
  }
  Nonlinearity empty;
  empty.SetTableSize(0);
  // The index 0 is returned even though there is no point 0, so it must not be used to index the
  // points without checking the count.
  EXPECT_EQ(empty.Table().FindSegment(3), 0);
}

TEST(Nonlinearity, ChainAppliesMembersInOrderAndSkipsNull) {
  Nonlinearity chain;
  ASSERT_TRUE(chain.SetChainSize(3));
  // Slot 1 is left null on purpose; x goes from the gain straight to the saturation, 3 * 2 = 6 cut
  // to 1.
  chain.value[1].members[0] = MakeNl(0, {2}).release();
  chain.value[1].members[2] = MakeNl(1, {1, -1, 1}).release();
  EXPECT_EQ(chain.Evaluate(0.3), 0.6);
  EXPECT_EQ(chain.Evaluate(3), 1);
  ASSERT_TRUE(chain.SetChainSize(1));  // deletes the members beyond
  EXPECT_EQ(chain.Evaluate(3), 6);
  ASSERT_TRUE(chain.SetChainSize(0));
  EXPECT_EQ(chain.Evaluate(3), 3);  // an empty chain passes x on
}

TEST(Nonlinearity, CopiesAreIndependent) {
  Nonlinearity chain;
  chain.SetChainSize(2);
  chain.value[1].members[0] = MakeTable({{0, 0}, {1, 2}}, false).release();
  chain.value[1].members[1] = MakeNl(8, {0.5, 1}).release();

  // The copy is made with new because Delete below frees it; the source must survive that with its
  // own members and points.
  auto* copy = new Nonlinearity(chain);
  ASSERT_EQ(copy->kind, Nonlinearity::kChain);
  EXPECT_NE(copy->value[1].members[0], chain.value[1].members[0]);
  EXPECT_NE(copy->value[1].members[0]->value[1].points, chain.value[1].members[0]->value[1].points);
  EXPECT_EQ(copy->Evaluate(2), 3.5);  // the copy's backlash moves, the source's does not
  Nonlinearity::Delete(copy);
  // The table gives 2 and the source's backlash, still at 0, moves to 1.5. Had it shared the
  // copy's position of 3.5, the result would be 2.5.
  EXPECT_EQ(chain.Evaluate(1), 1.5);

  Nonlinearity assigned;
  // This must come before Clear, which frees the member being copied; the later checks then show
  // that `assigned` has its own points.
  assigned = *chain.value[1].members[0];
  chain.Clear();
  EXPECT_EQ(chain.kind, Nonlinearity::kGain);
  EXPECT_EQ(chain.Evaluate(4), 4);
  EXPECT_EQ(assigned.Evaluate(0.5), 1);
  EXPECT_FALSE(assigned.value[2].step);
}

TEST(Nonlinearity, SetSizesTurnTheKind) {
  auto f = MakeNl(1, {2, -1, 1});
  // A negative size counts as 0 and still succeeds, and the former saturation becomes an empty
  // table.
  ASSERT_TRUE(f->SetTableSize(-5));
  EXPECT_EQ(f->kind, Nonlinearity::kTable);
  EXPECT_EQ(f->Count(), 0);
  EXPECT_TRUE(f->Table().IsStep());
  ASSERT_TRUE(f->SetChainSize(2));
  EXPECT_EQ(f->kind, Nonlinearity::kChain);
  EXPECT_EQ(f->value[1].members[1], nullptr);
}

// A stand-in block: its characteristic doubles x and counts the ticks; reset counts too.
struct FakeBlock {
  int ticks = 0;
  int resets = 0;
};

// The pointer is never a real block: it is only carried by the record and handed back here, where
// the cast restores its true type. Code that read it as a blk::Block would break this test.
double FakeEvaluate(blk::Block* block, double x) {
  ++reinterpret_cast<FakeBlock*>(block)->ticks;
  return 2 * x;
}
void FakeReset(blk::Block* block) { ++reinterpret_cast<FakeBlock*>(block)->resets; }

TEST(Nonlinearity, BlockReferenceStepsThroughTheHook) {
  FakeBlock fake;
  Nonlinearity f;
  f.kind = Nonlinearity::kBlock;
  f.value[0].block = reinterpret_cast<blk::Block*>(&fake);

  // The hooks are static and so shared by every Nonlinearity. They are cleared here for a known
  // start and again at the end, so that later tests do not call into this fake.
  Nonlinearity::SetBlockStepper(nullptr, nullptr);
  EXPECT_EQ(f.Evaluate(3), 0);  // nobody drives blocks yet
  // With no hook set the reset has nothing to call, which is why only one reset is counted further
  // down.
  f.ResetState();

  Nonlinearity::SetBlockStepper(FakeEvaluate, FakeReset);
  EXPECT_EQ(f.Evaluate(3), 6);
  f.ResetState();
  EXPECT_EQ(fake.ticks, 1);
  EXPECT_EQ(fake.resets, 1);
  EXPECT_DOUBLE_EQ(f.GetSectorBound(), 2);  // the scan resets, then steps the block
  EXPECT_EQ(fake.resets, 2);
  Nonlinearity copy(f);
  EXPECT_EQ(copy.value[0].block, f.value[0].block);  // not owned: shared
  Nonlinearity::SetBlockStepper(nullptr, nullptr);
}

TEST(Nonlinearity, SectorBound) {
  struct Case {
    const char* name;
    std::unique_ptr<Nonlinearity> f;
    double bound;
  };
  // The bound is the largest F(x) / x. Relays reach it at the threshold nearest 0 where they still
  // give output: 3 / 2 = 1.5, and 1 / 0.5 = 2 at the switch-off threshold of the hysteresis relay.
  // Apart from the plain gain, which returns its own -3, a -1 marks cases with no usable bound,
  // such as a relay that jumps at 0. For the steeper ends, F(1e8) = 1 + 3 * (1e8 - 1) = 3e8 - 2,
  // hence 3 - 2e-8.
  Case cases[] = {
      {"saturation k 2", MakeNl(1, {2, -1, 1}), 2},
      {"negative gain", MakeNl(0, {-3}), -3},
      {"dead zone slope", MakeNl(2, {-1, 1, 0.5}), 0.5},
      {"relay at 0", MakeNl(4, {-1, 1, 0}), -1},
      {"relay off below 2", MakeNl(4, {0, 3, 2}), 1.5},
      {"hysteresis relay off at 0.5", MakeNl(6, {0, 1, 0.5, 1}), 2},
      {"three-position relay", MakeNl(5, {-1, 1, -0.5, 0.5}), 2},
      {"three-position relay one-sided", MakeNl(5, {-1, 1, 0.2, 0.5}), -1},
      {"three-position hysteresis", MakeNl(7, {-1, 1, -1, -0.25, 0.5, 1}), 4},
      {"quantizer", MakeNl(10, {1, 0.5, 1}), 2},
      {"quantizer without offset", MakeNl(10, {1, 0, 1}), -1},
      {"backlash", MakeNl(8, {0.5, 1}), -1},
      {"backlash with saturation", MakeNl(9, {0.5, 1, -1, 1}), -1},
      {"table through (0, 1)", MakeTable({{0, 1}, {1, 2}}, false), 1e20},
      {"table with a negative ratio", MakeTable({{-1, 1}, {0, 0}, {1, 1}}, false), -1},
      {"step table", MakeTable({{-2, -1}, {0, 0}, {0.5, 1}}, true), 2},
      {"linear table, steeper ends", MakeTable({{-1, -1}, {0, 0}, {1, 1}, {2, 4}}, false), 3 - 2e-8},
      {"linear table leaving the sector far out", MakeTable({{-1, -1}, {0, 0}, {1, 1}, {2, 0}}, false), -1},
  };
  // F(1e8)/1e8 of a linear table is its end slope up to the offset of the last point.
  for (Case& c : cases) EXPECT_NEAR(c.f->GetSectorBound(), c.bound, 1e-12 * std::fabs(c.bound)) << c.name;

  Nonlinearity chain;  // the scan: a saturation with slope 3 in a chain
  chain.SetChainSize(1);
  chain.value[1].members[0] = MakeNl(1, {3, -1, 1}).release();
  EXPECT_DOUBLE_EQ(chain.GetSectorBound(), 3);
  // The temporary list dies at the end of this statement, so Set has to copy the values during the
  // call. The member is changed in place, and the next call has to see that.
  chain.value[1].members[0]->Set(0, std::initializer_list<double>{-1}.begin(), 1);
  EXPECT_EQ(chain.GetSectorBound(), -1);
}

}  // namespace
