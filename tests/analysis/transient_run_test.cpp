// The transient process without windows: default rules, renaming, the run loop, the table.
#include "analysis/transient_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "analysis/transient_table.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/sampling.h"
#include "model/points.h"
#include "model/scheme_busy.h"
#include "model/stream.h"
#include "support/block_harness.h"

namespace {

// Saves and restores the process-wide step and period around a test.
struct CalcSettingsGuard {
  double step = g_calcStep, period = g_calcPeriod;
  ~CalcSettingsGuard() {
    g_calcStep = step;
    g_calcPeriod = period;
  }
};

TEST(TransientDefaults, StepAndPeriodRule) {
  struct Case {
    double largest, step, period;  // before
    double wantStep, wantPeriod;   // after
  } cases[] = {
      {0.1, 10000.0, 10.0, 0.002, 10.0},       // first run of the process
      {1e-5, 10000.0, 10.0, 2e-7, 0.005},      // tiny largest step: period nice(0.002)
      {0.1, 1e-7, 10.0, 0.002, 10.0},          // below a/50000: replaced
      {0.1, 0.05, 10.0, 0.05, 10.0},           // inside [a/50000, a]: kept
      {0.1, 0.1, 10.0, 0.1, 10.0},             // a itself is kept
      {0.1, 2e-6, 10.0, 2e-6, 0.05},           // a/50000 itself is kept; 5e6 steps: nice(0.02)
      {0.1, 0.05, 2.0, 0.05, 500.0},           // fewer than 100 steps: nice(500)
      {0.1, 0.001, 1000.0, 0.001, 10.0},       // 1e6 steps: nice(10)
  };
  CalcSettingsGuard guard;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    g_calcStep = c.step;
    g_calcPeriod = c.period;
    ApplyDefaultStep(c.largest);
    ApplyDefaultPeriod();
    EXPECT_DOUBLE_EQ(g_calcStep, c.wantStep) << "case " << i;
    EXPECT_DOUBLE_EQ(g_calcPeriod, c.wantPeriod) << "case " << i;
  }
}

TEST(TransientDefaults, NicePeriod) {
  const double cases[][2] = {{1.0, 1.0}, {1.2, 1.0}, {1.21, 5.0}, {5.0, 5.0}, {5.01, 10.0}, {0.002, 0.005}, {20, 50}};
  for (auto& c : cases) EXPECT_DOUBLE_EQ(NicePeriod(c[0]), c[1]) << c[0];
}

// A unit step into a lag k/(Ts + 1) and a view point "y" on its output.
struct RunLagScheme {
  RunLagScheme(double k, double T) {
    source = h.Add<blk::IdentityGenerator>();
    lag = h.Add<blk::Aperiodic>();
    lag->k = k;
    lag->T = T;
    point = h.Add<blk::Point>();
    point->SetName(u"y");
    BlockHarness::Connect(source, 0, lag, 0);
    BlockHarness::Connect(lag, 0, point, 0);
    run.root = &h.scheme;
  }
  bool Start(double step, double period) {
    run.step = step;
    run.period = period;
    run.time = 0;
    plots.Add(MakePlot(point));
    return h.scheme.Reset(step) == nullptr;
  }
  ~RunLagScheme() { FreePlots(plots); }

  BlockHarness h;
  blk::IdentityGenerator* source;
  blk::Aperiodic* lag;
  blk::Point* point;
  TransientRun run;
  ArrayOf<HtPlot*> plots;
};

// How many samples a loop that adds dt takes from t0 while the time is at most t0 + T.
uint64_t CountByAddition(double t0, double dt, double T) {
  double t = t0, end = t0 + T;
  uint64_t n = 0;
  if (end >= t) do {
      t += dt;
      ++n;
    } while (t <= end);
  return n;
}

TEST(TransientRun, SamplesTheEulerLagWithCountsFromAddedTime) {
  const double cases[][2] = {{0.1, 10.0}, {0.002, 10.0}, {0.3, 1.0}, {0.1, 0.3}};
  for (auto& c : cases) {
    RunLagScheme s(5.0, 2.0);
    ASSERT_TRUE(s.Start(c[0], c[1]));
    ASSERT_EQ(RunPeriod(s.run, s.plots, nullptr), RunResult::kCompleted);
    const HtPlot* y = s.plots.items[0];
    ASSERT_EQ(y->count, CountByAddition(0, c[0], c[1])) << "dt " << c[0] << " T " << c[1];
    double expect = 0;
    for (uint64_t i = 0; i < y->count; ++i) {
      ASSERT_EQ(y->samples[i], expect) << "sample " << i;
      expect += (5.0 * 1.0 - expect) * c[0] / 2.0;
    }
    EXPECT_TRUE(s.run.stopFlag);
    EXPECT_EQ(s.run.viewStart, 0.0);
    EXPECT_EQ(s.run.viewEnd, s.run.time);
  }
}

TEST(TransientRun, NextPeriodContinuesWithoutAGapAndCountsEverySample) {
  RunLagScheme s(-1.0, 0.5);
  ASSERT_TRUE(s.Start(0.1, 1.0));
  ASSERT_EQ(RunPeriod(s.run, s.plots, nullptr), RunResult::kCompleted);
  const HtPlot* y = s.plots.items[0];
  uint64_t first = y->count;
  double reached = s.run.time;
  // The first three samples of a run from 0 are not counted: the minimum starts from sample 3.
  EXPECT_EQ(y->minimum, std::min(0.0, y->samples[first - 1]));
  EXPECT_EQ(y->maximum, 0.0);
  ASSERT_EQ(RunPeriod(s.run, s.plots, nullptr), RunResult::kCompleted);
  EXPECT_EQ(s.run.viewStart, reached);
  EXPECT_EQ(y->count, first + CountByAddition(reached, 0.1, 1.0));
  double expect = 0;
  for (uint64_t i = 0; i < y->count; ++i) {
    ASSERT_EQ(y->samples[i], expect) << "sample " << i;
    expect += (-1.0 - expect) * 0.1 / 0.5;
  }
}

TEST(TransientRun, MinimumAndMaximumSkipTheFirstThreeSamplesOfARunFromZero) {
  // A constant c: the range is min(0, c) .. max(0, c).
  for (double c : {2.5, -4.0}) {
    BlockHarness h;
    auto* source = h.Add<blk::IdentityGenerator>();
    source->c = c;
    auto* point = h.Add<blk::Point>();
    point->SetName(u"c");
    BlockHarness::Connect(source, 0, point, 0);
    ArrayOf<HtPlot*> plots;
    plots.Add(MakePlot(point));
    TransientRun run;
    run.root = &h.scheme;
    run.step = 0.5;
    run.period = 1.0;
    ASSERT_EQ(h.scheme.Reset(run.step), nullptr);
    ASSERT_EQ(RunPeriod(run, plots, nullptr), RunResult::kCompleted);
    EXPECT_EQ(plots.items[0]->count, 3u);  // all three skipped
    EXPECT_EQ(plots.items[0]->minimum, 0.0);
    EXPECT_EQ(plots.items[0]->maximum, 0.0);
    run.period = 0.5;
    ASSERT_EQ(RunPeriod(run, plots, nullptr), RunResult::kCompleted);
    EXPECT_EQ(plots.items[0]->minimum, std::min(0.0, c));
    EXPECT_EQ(plots.items[0]->maximum, std::max(0.0, c));
    FreePlots(plots);
  }
}

// Sets the run's stop flag at the first pump, or starts a nested run of the same root.
struct TestHost : TransientRunHost {
  TransientRun* run = nullptr;
  ArrayOf<HtPlot*>* plots = nullptr;
  bool nest = false;
  RunResult nested = RunResult::kCompleted;
  std::vector<uint64_t> pumps;
  void Pump(uint64_t stepsDone) override {
    pumps.push_back(stepsDone);
    if (nest) {
      TransientRun inner = *run;
      nested = RunPeriod(inner, *plots, nullptr);
    }
    run->stopFlag = true;
  }
};

TEST(TransientRun, StopFlagEndsTheRunAfterTheCurrentStep) {
  RunLagScheme s(1.0, 1.0);
  ASSERT_TRUE(s.Start(0.001, 10.0));
  TestHost host;
  host.run = &s.run;
  ASSERT_EQ(RunPeriod(s.run, s.plots, &host), RunResult::kCompleted);
  EXPECT_EQ(host.pumps, std::vector<uint64_t>{1000});
  EXPECT_EQ(s.plots.items[0]->count, 1000u);
  EXPECT_EQ(s.run.viewEnd, s.run.time);
  EXPECT_TRUE(s.run.stopFlag);
}

TEST(TransientRun, BusyRootRefusesEvenFromInsideItsOwnPump) {
  RunLagScheme s(1.0, 1.0);
  ASSERT_TRUE(s.Start(0.001, 10.0));
  TestHost host;
  host.run = &s.run;
  host.plots = &s.plots;
  host.nest = true;
  ASSERT_EQ(RunPeriod(s.run, s.plots, &host), RunResult::kCompleted);
  EXPECT_EQ(host.nested, RunResult::kBusy);
  EXPECT_EQ(s.plots.items[0]->count, 1000u);  // the nested run added nothing
  EXPECT_FALSE(IsSchemeBusy(&s.h.scheme));
  {
    SchemeBusyMark mark(&s.h.scheme);
    EXPECT_EQ(RunPeriod(s.run, s.plots, nullptr), RunResult::kBusy);
  }
}

// One curve's buffer cannot grow at its second granule: the run ends before that step with every
// curve at the same count, the message and the out-of-memory result.
void* g_failingSamples = nullptr;
int g_buffersMade = 0;
// std::realloc, except that the second buffer made (the second curve's) never grows.
void* ReallocFailingTheSecondCurve(void* samples, size_t bytes) {
  if (samples && samples == g_failingSamples) return nullptr;
  void* grown = std::realloc(samples, bytes);
  if (!samples && ++g_buffersMade == 2) g_failingSamples = grown;
  return grown;
}

TEST(TransientRun, OutOfMemoryEndsTheRunWithLevelCurves) {
  RunLagScheme s(1.0, 1.0);
  auto* second = s.h.Add<blk::Point>();
  second->SetName(u"z");
  BlockHarness::Connect(s.source, 0, second, 0);
  ASSERT_TRUE(s.Start(0.001, 100.0));  // 100,000 steps: several granules
  s.plots.Add(MakePlot(second));
  struct Restore {
    ~Restore() { g_sampleReallocator = std::realloc; }
  } restore;
  g_sampleReallocator = ReallocFailingTheSecondCurve;
  g_failingSamples = nullptr;
  g_buffersMade = 0;
  ASSERT_EQ(RunPeriod(s.run, s.plots, nullptr), RunResult::kOutOfMemory);
  ASSERT_EQ(s.plots.items[1]->samples, g_failingSamples);
  const uint64_t granule = s.plots.items[0]->count;
  EXPECT_GT(granule, 0u);
  EXPECT_LT(granule, 100000u);
  for (int64_t i = 0; i < s.plots.count; ++i) EXPECT_EQ(s.plots.items[i]->count, granule) << i;
  EXPECT_NEAR(s.run.time, 0.001 * static_cast<double>(granule), 1e-6);  // no step beyond the samples
  EXPECT_TRUE(s.run.stopFlag);
  ASSERT_EQ(s.h.notifier.calls.size(), 1u);
  EXPECT_EQ(s.h.notifier.calls[0].text, u"Недостаточно памяти для хранения результатов расчета!");
  EXPECT_EQ(s.h.notifier.calls[0].caption, u"Ошибка");
}

// A curve's buffer doubles (a long run copies each sample a bounded number of times even where
// realloc always copies); when doubling is refused it takes one granule more, and when that is
// refused too it keeps every sample.
size_t g_largestGrant = 0;
int g_growths = 0;
void* ReallocUpToALimit(void* samples, size_t bytes) {
  if (bytes > g_largestGrant) return nullptr;
  ++g_growths;
  return std::realloc(samples, bytes);
}

TEST(TransientRun, SampleBufferDoublesThenTakesOneGranuleThenRefuses) {
  struct Restore {
    ~Restore() { g_sampleReallocator = std::realloc; }
  } restore;
  g_sampleReallocator = ReallocUpToALimit;
  constexpr uint64_t kGranule = 16384;
  g_largestGrant = 11 * kGranule * sizeof(double);
  g_growths = 0;
  HtPlot plot;
  uint64_t n = 0;
  while (plot.Reserve()) plot.Append(static_cast<double>(n++));
  // 1, 2, 4, 8 granules, then 9, 10, 11 one at a time (a growth by one granule at every granule
  // would have taken 11).
  EXPECT_EQ(n, 11 * kGranule);
  EXPECT_EQ(plot.count, n);
  EXPECT_EQ(plot.capacity, n);
  EXPECT_EQ(g_growths, 4 + 3);
  for (uint64_t i = 0; i < n; i += 997) ASSERT_EQ(plot.samples[i], static_cast<double>(i)) << i;
  EXPECT_EQ(plot.samples[n - 1], static_cast<double>(n - 1));
}

TEST(TransientRun, DeletedPointStopsItsCurveWhichKeepsItsSamples) {
  RunLagScheme s(1.0, 1.0);
  ASSERT_TRUE(s.Start(0.1, 1.0));
  ASSERT_EQ(RunPeriod(s.run, s.plots, nullptr), RunResult::kCompleted);
  uint64_t kept = s.plots.items[0]->count;
  s.point->SetName(u"z");  // renamed: the curve "y" finds no point any more
  ASSERT_EQ(RunPeriod(s.run, s.plots, nullptr), RunResult::kCompleted);
  EXPECT_EQ(s.plots.items[0]->point, nullptr);
  EXPECT_EQ(s.plots.items[0]->count, kept);
}

// Points that share a name (unnamed ones, which no open renames; a scheme read as stored) each
// keep their own curve: two unnamed points on the constants 1 and 2, and two "y" on 3 and 4, give
// four curves of their own values, not the first point's of the name under both.
TEST(TransientRun, PointsOfOneNameKeepTheirOwnCurves) {
  BlockHarness h;
  ArrayOf<HtPlot*> plots;
  const struct {
    const char16_t* name;
    const char16_t* value;
  } points[] = {{nullptr, u"1"}, {nullptr, u"2"}, {u"y", u"3"}, {u"y", u"4"}};
  for (const auto& p : points) {
    auto* source = h.Add<blk::IdentityGenerator>();
    BlockHarness::SetTexts(source, {p.value});
    auto* point = h.Add<blk::Point>();
    point->SetName(p.name);
    BlockHarness::Connect(source, 0, point, 0);
    plots.Add(MakePlot(point));
  }
  ASSERT_TRUE(h.Prepare(0.1));
  TransientRun run;
  run.root = &h.scheme;
  run.step = 0.1;
  run.period = 0.5;
  ASSERT_EQ(RunPeriod(run, plots, nullptr), RunResult::kCompleted);
  for (int64_t i = 0; i < plots.count; ++i) {
    ASSERT_GT(plots.items[i]->count, 1u);
    EXPECT_EQ(plots.items[i]->samples[plots.items[i]->count - 1], static_cast<double>(i + 1)) << "curve " << i;
  }
  FreePlots(plots);
}

TEST(TransientRun, OlderCurvesGiveTheirNameAndStopSampling) {
  BlockHarness h;
  auto* x = h.Add<blk::Point>();
  x->SetName(u"x");
  ArrayOf<HtPlot*> window, incoming;
  window.Add(MakePlot(x));
  incoming.Add(MakePlot(x));
  ASSERT_TRUE(TakePlots(window, incoming, &h.scheme));
  EXPECT_EQ(std::u16string(window.items[0]->name), u"x1");
  EXPECT_EQ(window.items[0]->point, nullptr);
  EXPECT_EQ(std::u16string(window.items[1]->name), u"x");
  EXPECT_EQ(window.items[1]->point, x);
  EXPECT_EQ(incoming.items[0], nullptr);
  // A view point "x1" elsewhere in the tree: the next older "x" becomes "x2".
  auto* x1 = h.Add<blk::Point>();
  x1->SetName(u"x1");
  window.items[0]->SetName(u"old");
  incoming.count = 0;
  incoming.Add(MakePlot(x));
  ASSERT_TRUE(TakePlots(window, incoming, &h.scheme));
  EXPECT_EQ(std::u16string(window.items[1]->name), u"x2");
  FreePlots(window);
}

// An older curve's new name neither is nor looks like a curve's or a view point's (Latin "A1"
// beside Cyrillic "А1"), and an older curve whose name looks like an incoming one's gives it up as
// well: the window's list would show two names nobody tells apart.
TEST(TransientRun, OlderCurvesTakeNoNameThatLooksLikeAnother) {
  BlockHarness h;
  auto* a = h.Add<blk::Point>();
  a->SetName(u"A");
  h.Add<blk::Point>()->SetName(u"\u04101");  // Cyrillic А1
  auto* cyrillicVe = h.Add<blk::Point>();
  cyrillicVe->SetName(u"\u0412");
  ArrayOf<HtPlot*> window, incoming;
  window.Add(MakePlot(a));
  const char16_t* older[] = {u"\u04102", u"B"};  // curves of earlier runs: Cyrillic А2, Latin B
  for (const char16_t* name : older) {
    window.Add(new HtPlot);
    window.items[window.count - 1]->SetName(name);
  }
  incoming.Add(MakePlot(a));
  incoming.Add(MakePlot(cyrillicVe));
  ASSERT_TRUE(TakePlots(window, incoming, &h.scheme));
  ASSERT_EQ(window.count, 5);
  const char16_t* names[] = {u"A3", u"\u04102", u"B1", u"A", u"\u0412"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::u16string(window.items[i]->name), names[i]) << i;
  FreePlots(window);
}

TEST(TransientTable, ExportOfThreeAndFiveSamples) {
  HtPlot a, b, hidden;
  a.SetName(u"a\u03B1");  // its Greek letter has no byte: '?' in the 8-bit table, not dropped
  b.SetName(u"б");
  hidden.shown = false;
  const double as[] = {0, 1.5, -2}, bs[] = {0.25, 1, 2, 3, 1e31};
  for (double v : as) {
    ASSERT_TRUE(a.Reserve());
    a.Append(v);
  }
  for (double v : bs) {
    ASSERT_TRUE(b.Reserve());
    b.Append(v);
  }
  ASSERT_TRUE(hidden.Reserve());
  hidden.Append(7);
  ArrayOf<HtPlot*> plots;
  plots.Add(&a);
  plots.Add(&hidden);
  plots.Add(&b);
  const std::string want =
      "t\ta?\t\xE1\r\n"
      "0\t0\t0.25\r\n"
      "0.1\t1.5\t1\r\n"
      "0.2\t-2\t2\r\n"
      "0.30000000000000004\t\t3\r\n"  // 3 * 0.1, the time the window holds
      "0.4\t\t1e+31\r\n";  // not the 31 digits of its fixed form, most of which no double holds
  CMemoryStream narrow;
  ASSERT_TRUE(WriteTransientTable(narrow, plots, 0.1, false));
  std::string bytes(static_cast<size_t>(narrow.GetSize()), '\0');
  narrow.Seek(0, 0);
  narrow.Read(&bytes[0], narrow.GetSize());
  EXPECT_EQ(bytes, want);
  CMemoryStream wide;
  ASSERT_TRUE(WriteTransientTable(wide, plots, 0.1, true));
  EXPECT_EQ(wide.GetSize(), static_cast<int64_t>(2 * want.size()));
  plots.count = 0;  // the records live on the stack
}

TEST(TransientRun, ProgressRangeIsClampedInDouble) {
  EXPECT_EQ(ProgressRange(10.0, 0.002), 5000);
  EXPECT_EQ(ProgressRange(1e10, 1e-12), INT32_MAX);
  EXPECT_EQ(ProgressRange(1.0, 0.0), INT32_MAX);
  EXPECT_EQ(ProgressRange(std::nan(""), 1.0), 0);
}

}  // namespace
