// The phase portrait without windows: sweeps, marking, trajectories against the transient run,
// the swept variable, cancelling, failing checks, an oscillatory spiral and the busy root.
#include "analysis/phase_portrait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "analysis/transient_run.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/sampling.h"
#include "model/points.h"
#include "model/random.h"
#include "model/scheme_busy.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/reference_data.h"

namespace {

struct SweepGuard {
  double from = g_ppSweepFrom, to = g_ppSweepTo, step = g_ppSweepStep;
  double calcStep = g_calcStep, calcPeriod = g_calcPeriod;
  ~SweepGuard() {
    g_ppSweepFrom = from;
    g_ppSweepTo = to;
    g_ppSweepStep = step;
    g_calcStep = calcStep;
    g_calcPeriod = calcPeriod;
  }
};

struct PortraitHost : PhasePortraitHost {
  std::vector<int> progress;
  int pumps = 0;
  std::function<void()> onPump;
  void Pump() override {
    ++pumps;
    if (onPump) onPump();
  }
  void SetProgress(int position) override { progress.push_back(position); }
};

// A unit step into a link k/(Ts + 1) whose gain is the variable K; view points "y" and "u".
struct LagScheme {
  LagScheme() {
    h.scheme.variables->Append(u"K", 2.0);
    source = h.Add<blk::IdentityGenerator>();
    lag = h.Add<blk::Aperiodic>();
    BlockHarness::SetTexts(lag, {u"K", u"0.5"});
    u = h.Add<blk::Point>();
    u->SetName(u"u");
    y = h.Add<blk::Point>();
    y->SetName(u"y");
    BlockHarness::Connect(source, 0, lag, 0);
    BlockHarness::Connect(source, 0, u, 0);
    BlockHarness::Connect(lag, 0, y, 0);
  }
  BlockHarness h;
  blk::IdentityGenerator* source;
  blk::Aperiodic* lag;
  blk::Point* u;
  blk::Point* y;
};

std::vector<double> Values(const PhasePortrait& p) {
  std::vector<double> v;
  for (PPPlot* q = p.plots; q; q = q->next) v.push_back(q->variableValue);
  return v;
}

TEST(PhasePortraitSweep, CountsAndRefusals) {
  struct Case {
    double from, to, step;
    int want;  // -1: refused with the message
    double first;
  } cases[] = {
      {0.1, 1.0, 0.1, 10, 0.1},  // the head is the newest: accumulated up to about 1.0
      {0.1, 1.0, 0.0, 10, 0.1},  // step 0 becomes 0.1
      {1.0, 1.0, 0.1, 1, 1.0},
      {2.0, 1.0, 0.1, 0, 0},
      {1e20, 2e20, 0.1, -1, 0},  // the step is lost in the value
      {0.0, 2000.0, 0.1, -1, 0}, // 20 001 trajectories
  };
  SweepGuard guard;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    LagScheme s;
    PhasePortrait p(&s.h.scheme, 0.05, nullptr);
    g_ppSweepFrom = c.from;
    g_ppSweepTo = c.to;
    g_ppSweepStep = c.step;
    bool added = p.AddTrajectories(u"y", nullptr, 0.01, u"K");
    EXPECT_EQ(added, c.want >= 0) << "case " << i;
    EXPECT_EQ(p.Count(), c.want < 0 ? 0 : c.want) << "case " << i;
    if (c.want < 0) {
      EXPECT_EQ(s.h.notifier.Messages(), std::vector<std::u16string>{u"Слишком большое число траекторий!"}) << i;
    }
    if (c.want == 10) {
      std::vector<double> v = Values(p);
      EXPECT_NEAR(v.front(), 1.0, 1e-9) << "case " << i;
      EXPECT_EQ(v.back(), c.first) << "case " << i;
    }
  }
}

TEST(PhasePortraitSetup, OkRules) {
  BlockHarness h;
  EXPECT_TRUE(CheckPhasePortraitSetup(0, 0, false, 0, 0));  // X point against dX/dt
  EXPECT_TRUE(CheckPhasePortraitSetup(0, 2, true, 1, 1));
  EXPECT_FALSE(CheckPhasePortraitSetup(1, 2, false, 0, 0));
  EXPECT_FALSE(CheckPhasePortraitSetup(0, 2, true, 2, 1));
  EXPECT_EQ(h.notifier.Messages(), (std::vector<std::u16string>{u"Точки должны быть разными!",
                                                                u"Нижний диапазон значений должен быть меньше, чем верхний!"}));
}

// The setup dialog counts the sweep as typed before it closes: a step of 1e-9 or less (which the
// sweep would replace by 0.1), a step lost in the value, or one that makes more trajectories than
// the limit, is refused there.
TEST(PhasePortraitSetup, SweepCountedAsTyped) {
  BlockHarness h;
  const char16_t* const kTooMany = u"Слишком большое число траекторий!";
  const char16_t* const kTooSmall = u"Шаг изменения переменной должен быть больше 1e-9!";
  struct Case {
    double from, to, step;
    const char16_t* message;  // null: taken
  } cases[] = {{0.1, 1.0, 0.1, nullptr},
               {1, 1, 1e-300, kTooSmall},
               {0.1, 1.0, 1e-300, kTooSmall},
               // A step the sweep would replace by 0.1, one trajectory where eleven were asked.
               {0, 1e-8, 1e-9, kTooSmall},
               {0.1, 0.1, 1e-9, kTooSmall},
               {0, 1e-8, 1.1e-9, nullptr},
               {0.1, 1.0, 1e-7, kTooMany},
               {0, 9999, 1, nullptr},
               {0, 10000, 1, kTooMany}};
  std::vector<std::u16string> said;
  for (const Case& c : cases) {
    EXPECT_EQ(CheckSweepTrajectories(c.from, c.to, c.step), !c.message) << c.from << ".." << c.to << " by " << c.step;
    if (c.message) said.push_back(c.message);
  }
  EXPECT_EQ(h.notifier.Messages(), said);
}

TEST(PhasePortraitRun, TrajectoryEqualsTheTransientRunBitForBit) {
  LagScheme s;
  PhasePortrait p(&s.h.scheme, 1.0, nullptr);
  ASSERT_TRUE(p.AddTrajectories(u"y", nullptr, 0.01, nullptr));
  ASSERT_TRUE(p.AddTrajectories(u"y", u"u", 0.01, nullptr));
  ASSERT_EQ(p.Count(), 2);

  LagScheme r;
  ASSERT_EQ(r.h.scheme.Check(), nullptr);
  ASSERT_EQ(r.h.scheme.Reset(0.01), nullptr);
  TransientRun run;
  run.root = &r.h.scheme;
  run.step = 0.01;
  run.period = 1.0;
  ArrayOf<HtPlot*> plots;
  plots.Add(MakePlot(r.y));
  ASSERT_EQ(RunPeriod(run, plots, nullptr), RunResult::kCompleted);
  const HtPlot* curve = plots.items[0];

  const PPPlot* xy = p.plots;             // newest: y against u
  const PPPlot* derivative = xy->next;    // y against dX/dt
  ASSERT_EQ(static_cast<uint64_t>(derivative->points.count), curve->count);
  ASSERT_EQ(static_cast<uint64_t>(xy->points.count), curve->count);
  double t = 0, prev = 0;
  for (int64_t i = 0; i < derivative->points.count; ++i) {
    const PPPlot::Item& a = derivative->points.items[i];
    ASSERT_EQ(a.x, curve->samples[i]) << "point " << i;
    ASSERT_EQ(a.y, (a.x - prev) / 0.01) << "point " << i;
    ASSERT_EQ(a.t, t) << "point " << i;
    ASSERT_EQ(xy->points.items[i].y, 1.0) << "point " << i;
    prev = a.x;
    t += 0.01;
  }
  EXPECT_EQ(derivative->points.items[0].y, derivative->points.items[0].x / 0.01);
  EXPECT_TRUE(std::u16string(derivative->GetLabel()) == u"y : dX/dt");
  EXPECT_TRUE(std::u16string(xy->GetLabel()) == u"y : u");
  FreePlots(plots);
}

// A long trajectory's points double their room (growing by 256 points at a time copies a long
// trajectory quadratically often where realloc copies).
TEST(PhasePortraitRun, LongTrajectoryDoublesItsRoom) {
  LagScheme s;
  PhasePortrait p(&s.h.scheme, 3.0, nullptr);
  ASSERT_TRUE(p.AddTrajectories(u"y", nullptr, 0.001, nullptr));
  ASSERT_EQ(p.Count(), 1);
  EXPECT_GT(p.plots->points.count, 2900);
  EXPECT_EQ(p.plots->points.capacity, 4096u);  // 256, 512, … 4096; by 256 it would be 3072
}

TEST(PhasePortraitRun, SameNamesAreMarkedAndKept) {
  SweepGuard guard;
  LagScheme s;
  PhasePortrait p(&s.h.scheme, 0.5, nullptr);
  g_ppSweepFrom = 0.5;
  g_ppSweepTo = 1.0;
  g_ppSweepStep = 0.5;
  ASSERT_TRUE(p.AddTrajectories(u"y", nullptr, 0.01, u"K"));
  int64_t firstCount = p.plots->points.count;
  ASSERT_TRUE(p.AddTrajectories(u"y", nullptr, 0.01, u"K"));
  ASSERT_EQ(p.Count(), 4);
  std::vector<std::u16string> labels;
  for (PPPlot* q = p.plots; q; q = q->next) labels.push_back(q->GetLabel());
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"y : dX/dt. При K=1", u"y : dX/dt. При K=0.5",
                                                 u"-y : dX/dt. При K=1", u"-y : dX/dt. При K=0.5"}));
  // A further period lengthens the live ones only.
  p.endTime += p.period;
  p.CalculateAll();
  EXPECT_GT(p.plots->points.count, firstCount);
  EXPECT_EQ(p.plots->next->next->points.count, firstCount);
  EXPECT_EQ(s.h.scheme.variables->Find(u"K")->value, 2.0);  // restored after every trajectory
  // Each swept gain shows in its trajectory's end: y = K·(1 − e^(−t/T)) at t = 1, T = 0.5.
  EXPECT_NEAR(p.plots->points.items[p.plots->points.count - 1].x, 1.0 * (1 - std::exp(-2.0)), 0.01);
  EXPECT_NEAR(p.plots->next->points.items[p.plots->next->points.count - 1].x, 0.5 * (1 - std::exp(-2.0)), 0.01);
}

TEST(PhasePortraitRun, DeletedYPointGivesTheDerivative) {
  LagScheme s;
  PhasePortrait p(&s.h.scheme, 0.1, nullptr);
  ASSERT_TRUE(p.AddTrajectories(u"y", u"u", 0.01, nullptr));
  s.u->SetName(u"gone");
  p.CalculateAll();
  const PPPlot::Item& first = p.plots->points.items[0];
  EXPECT_EQ(first.y, first.x / 0.01);
  EXPECT_TRUE(std::u16string(p.plots->GetLabel()) == u"y : u");
}

TEST(PhasePortraitRun, DerivativeStartsFromZero) {
  // A value already at 0.5 when the run starts: its first rate is 0.5/step, then 0.
  LagScheme s;
  BlockHarness::SetTexts(s.source, {u"0.5"});
  PhasePortrait p(&s.h.scheme, 0.1, nullptr);
  ASSERT_TRUE(p.AddTrajectories(u"u", nullptr, 0.01, nullptr));
  ASSERT_GE(p.plots->points.count, 2);
  EXPECT_EQ(p.plots->points.items[0].x, 0.5);
  EXPECT_EQ(p.plots->points.items[0].y, 0.5 / 0.01);
  EXPECT_EQ(p.plots->points.items[1].y, 0.0);
}

TEST(PhasePortraitRun, CancelStopsWithinAThousandStepsWithProgress) {
  SweepGuard guard;
  LagScheme s;
  PortraitHost host;
  PhasePortrait p(&s.h.scheme, 100.0, &host);
  g_ppSweepFrom = 1;
  g_ppSweepTo = 2;
  g_ppSweepStep = 1;
  s.h.scheme.variables->Find(u"K")->value = 7.0;
  host.onPump = [&] {
    if (host.pumps == 3) p.computing = false;
  };
  ASSERT_TRUE(p.AddTrajectories(u"y", nullptr, 0.01, u"K"));
  EXPECT_EQ(p.plots->points.count, 3000);
  EXPECT_EQ(p.plots->next->points.count, 0);  // never started
  // The first of two trajectories moves the bar over 0..500 with t / endTime.
  ASSERT_EQ(host.progress.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(host.progress[i], 50 * (i + 1), 1) << i;
  EXPECT_FALSE(p.computing);
  EXPECT_EQ(s.h.scheme.variables->Find(u"K")->value, 7.0);
}

TEST(PhasePortraitRun, FailingResetShowsItsBlockAndKeepsTheVariable) {
  SweepGuard guard;
  BlockHarness h;
  h.scheme.variables->Append(u"T", 1.0);
  auto* source = h.Add<blk::IdentityGenerator>();
  auto* osc = h.Add<blk::Oscillatory>();
  BlockHarness::SetTexts(osc, {u"1", u"T", u"0.5"});
  auto* y = h.Add<blk::Point>();
  y->SetName(u"y");
  BlockHarness::Connect(source, 0, osc, 0);
  BlockHarness::Connect(osc, 0, y, 0);
  PhasePortrait p(&h.scheme, 1.0, nullptr);
  g_ppSweepFrom = 0;
  g_ppSweepTo = 1;
  g_ppSweepStep = 1;  // T = 1 computes first (newest), then T = 0 fails
  ASSERT_TRUE(p.AddTrajectories(u"y", nullptr, 0.01, u"T"));
  EXPECT_GT(p.plots->points.count, 0);
  EXPECT_EQ(p.plots->next->points.count, 0);
  bool shown = false;
  for (const auto& call : h.notifier.calls) shown |= call.kind == "block" && call.block == osc;
  EXPECT_TRUE(shown);
  EXPECT_EQ(h.scheme.variables->Find(u"T")->value, 1.0);
  EXPECT_FALSE(p.computing);

  // Before the dialog: the blocks pass, the default step follows the link (T·z/10 or less).
  g_calcStep = 10000.0;
  EXPECT_TRUE(PreparePhasePortrait(&h.scheme));
  EXPECT_EQ(g_calcStep, h.scheme.GetMaxDT() / 50);
}

// The spiral of a damped oscillatory link against scipy's lsim of the continuous link
// (tools/gen_optimisation_reference.py): the portrait follows the link's Euler recurrence and a
// backward difference for dX/dt, both first order, so the two agree within O(dt) at dt = 0.001.
TEST(PhasePortraitRun, OscillatorySpiralFollowsTheContinuousLink) {
  const ReferenceData ref("optimisation/reference.txt");
  ASSERT_TRUE(ref.Has("spiral_end_x"));
  BlockHarness h;
  auto* source = h.Add<blk::IdentityGenerator>();
  BlockHarness::SetTexts(source, {u"2"});
  auto* osc = h.Add<blk::Oscillatory>();
  const double k = 1.5, u = 2.0, dt = 0.001;
  BlockHarness::SetTexts(osc, {u"1.5", u"1", u"0.2"});
  auto* y = h.Add<blk::Point>();
  y->SetName(u"y");
  BlockHarness::Connect(source, 0, osc, 0);
  BlockHarness::Connect(osc, 0, y, 0);
  PhasePortrait p(&h.scheme, 60.0, nullptr);
  ASSERT_TRUE(p.AddTrajectories(u"y", nullptr, dt, nullptr));
  const ArrayOf<PPPlot::Item>& pts = p.plots->points;
  ASSERT_GT(pts.count, 10000);
  // Level and rate at a few times: the rate is up to 2.1, the tolerance a few steps' worth of it.
  constexpr double kTolerance = 5e-3;
  for (const double when : {1.0, 2.0, 5.0, 10.0}) {
    char name[32];
    std::snprintf(name, sizeof name, "%g", when);
    const PPPlot::Item* at = nullptr;
    for (int64_t i = 0; i < pts.count && !at; ++i)
      if (pts.items[i].t >= when - dt / 2) at = &pts.items[i];
    ASSERT_NE(at, nullptr) << when;
    EXPECT_NEAR(at->x, ref.Get(std::string("spiral_x_") + name)[0], kTolerance) << "t = " << when;
    EXPECT_NEAR(at->y, ref.Get(std::string("spiral_v_") + name)[0], kTolerance) << "t = " << when;
  }
  // The rate changes sign every half period of the damped oscillation.
  std::vector<double> crossings;
  for (int64_t i = 2; i < pts.count; ++i)
    if ((pts.items[i - 1].y > 0) != (pts.items[i].y > 0)) crossings.push_back(pts.items[i].t);
  ASSERT_GE(crossings.size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(crossings[i], ref.Get("spiral_crossing_" + std::to_string(i))[0], 10 * dt) << "crossing " << i;
  const PPPlot::Item& last = pts.items[pts.count - 1];
  EXPECT_NEAR(last.x, k * u, 1e-3);
  EXPECT_NEAR(last.x, ref.Get("spiral_end_x")[0], 1e-3);
  EXPECT_NEAR(last.y, ref.Get("spiral_end_v")[0], 1e-3);
}

TEST(PhasePortraitPlot, SeededColoursStayDarkAndRepeat) {
  SeedRand(123);
  std::vector<uint32_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(PPPlot().colour);
  SeedRand(123);
  for (int i = 0; i < 20; ++i) {
    int middle, high, low;
    do {
      middle = static_cast<int>(Rand() * 5 / 32767.0) * 51;
      high = static_cast<int>(Rand() * 5 / 32767.0) * 51;
      low = static_cast<int>(Rand() * 5 / 32767.0) * 51;
    } while (middle + high + low > 384);
    EXPECT_EQ(first[i], static_cast<uint32_t>(low | middle << 8 | high << 16)) << i;
  }
}

TEST(PhasePortraitRun, BusyRootComputesNothing) {
  SweepGuard guard;
  LagScheme s;
  PhasePortrait p(&s.h.scheme, 0.1, nullptr);
  ASSERT_TRUE(p.AddTrajectories(u"y", nullptr, 0.01, nullptr));
  {
    // Refused before the list changes: no empty trajectory, no marked name, for either form.
    SchemeBusyMark busy(&s.h.scheme);
    g_ppSweepFrom = 0.5;
    g_ppSweepTo = 1.0;
    g_ppSweepStep = 0.5;
    EXPECT_FALSE(p.AddTrajectories(u"y", nullptr, 0.01, nullptr));
    EXPECT_FALSE(p.AddTrajectories(u"y", nullptr, 0.01, u"K"));
  }
  ASSERT_EQ(p.Count(), 1);
  EXPECT_EQ(std::u16string(p.plots->GetLabel()), u"y : dX/dt");
  const int64_t points = p.plots->points.count;
  EXPECT_GT(points, 0);
  // From inside its own pump, a second computation of the root does nothing.
  PortraitHost host;
  PhasePortrait outer(&s.h.scheme, 20.0, &host);
  int nestedPoints = -1;
  host.onPump = [&] {
    if (nestedPoints < 0) {
      p.CalculateAll();
      nestedPoints = static_cast<int>(p.plots->points.count - points);
    }
  };
  ASSERT_TRUE(outer.AddTrajectories(u"y", nullptr, 0.01, nullptr));
  EXPECT_EQ(nestedPoints, 0);
  EXPECT_GT(outer.plots->points.count, 1000);
}

}  // namespace
