// The optimisation engine: preparation checks, runs with forced levels, figures against scipy,
// the criterion and its faults, candidates, and the five searches with their stop and restore.
#include "analysis/optimisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "analysis/phase_portrait.h"
#include "analysis/transient_run.h"
#include "blocks/arithmetic.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/sampling.h"
#include "model/points.h"
#include "model/random.h"
#include "model/scheme_busy.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/opt_settings_guard.h"

namespace {

// scipy's numbers for the same recurrences; different operation order, so rounding only.
constexpr double kReferenceTolerance = 1e-12;

// Reads pairs of name and number separated by white space and stops at the first pair that doesn't
// parse. A file that can't be opened gives an empty map, which is why most callers assert that it
// isn't empty before they look names up.
std::map<std::string, double> LoadReference() {
  std::map<std::string, double> values;
  std::ifstream file(std::string(DALV_FIXTURES_DIR) + "/optimisation/reference.txt");
  std::string name;
  double v;
  while (file >> name >> v) values[name] = v;
  return values;
}

// The allowed difference scales with the expected value: 4.56 allows about 4.56e-12. The floor of
// 1e-300 keeps the product from being zero, but an expected 0 still asks for practically exact
// equality. Since operator[] on the map yields 0 for an unknown name, a misspelt one fails here
// unless the figure is 0 too.
void ExpectRelative(double actual, double expected, const std::string& what) {
  EXPECT_LE(std::fabs(actual - expected), kReferenceTolerance * std::max(std::fabs(expected), 1e-300))
      << what << ": " << actual << " against " << expected;
}

// Records what a search shows and can act inside its pump.
struct RecordingHost : OptSearchHost {
  std::vector<int> progress;
  std::vector<OptFigures> figures;
  int pumps = 0;
  std::function<void()> onPump;
  void Pump() override {
    ++pumps;
    // Calling an empty std::function throws, and most tests leave onPump unset and just count.
    if (onPump) onPump();
  }
  void SetProgress(int position) override { progress.push_back(position); }
  void ShowFigures(const OptFigures& f) override { figures.push_back(f); }
};

// A source feeding the input point "in" and a link whose output the point "out" views; the
// source's own constant is 5 so that a forced level shows.
struct LinkScheme {
  // The output point is left unconnected; a test joins it either with Through or by its own
  // Connect calls.
  LinkScheme() {
    source = h.Add<blk::IdentityGenerator>();
    BlockHarness::SetTexts(source, {u"5"});
    in = h.Add<blk::Point>();
    in->SetName(u"in");
    // The point only marks which output is the input signal. The search forces the level on the
    // source's output itself, so everything connected to that output sees it.
    BlockHarness::Connect(source, 0, in, 0);
    out = h.Add<blk::Point>();
    out->SetName(u"out");
  }
  // The link is fed from the source directly and not by way of the point "in", so it gets the
  // forced level because both hang on the same output.
  void Through(blk::Block* link) {
    BlockHarness::Connect(source, 0, link, 0);
    BlockHarness::Connect(link, 0, out, 0);
  }
  BlockHarness h;
  blk::IdentityGenerator* source;
  blk::Point* in;
  blk::Point* out;
};

TEST(OptFigures, TablesOfShapedSamples) {
  // Error signal: first nonzero sample 1, undershoot to -0.2, then 0.
  std::vector<double> undershoot(100, 0.0);
  // Sample 0 stays 0, so the first nonzero sample is at index 1. It is the reference of the
  // overshoot for an error signal: 0.2 below zero against 1 gives 20 %.
  undershoot[1] = 1.0;
  undershoot[2] = 0.4;
  undershoot[3] = -0.2;
  // The last nonzero sample, at index 4, decides the settling time: 4 · 0.1 = 0.4.
  undershoot[4] = -0.05;
  OptRunResult r = ComputeRunFigures(undershoot.data(), 100, 1, 1.0, 0.1);
  EXPECT_NEAR(r.overshoot, 20.0, 1e-12);
  EXPECT_EQ(r.error, 0.0);
  EXPECT_EQ(r.vibration, 0.0);
  EXPECT_DOUBLE_EQ(r.settlingTime, 0.4);  // the last sample outside a zero band, k·dt

  // Flat from the first step: nothing outside the band.
  std::vector<double> flat(100, 2.0);
  r = ComputeRunFigures(flat.data(), 100, 0, 2.0, 0.1);
  EXPECT_EQ(r.settlingTime, 0.0);
  EXPECT_EQ(r.error, 0.0);
  EXPECT_EQ(r.overshoot, 0.0);

  // A negative level gives the mirror figures: a band and a vibration of positive size.
  std::vector<double> up(1000), down(1000);
  double y = 0;
  for (int i = 0; i < 1000; ++i) {
    // Euler's step for a lag with gain and time constant 1, 1000 steps of 0.01. Negation is exact
    // in floating point, so the two curves mirror each other to the last bit and the figures can
    // be compared with EXPECT_EQ.
    y = ((1.0 - y) * 0.01) / 1.0 + y;
    up[i] = y;
    down[i] = -y;
  }
  OptRunResult a = ComputeRunFigures(up.data(), 1000, 0, 1.0, 0.01);
  OptRunResult b = ComputeRunFigures(down.data(), 1000, 0, -1.0, 0.01);
  EXPECT_EQ(a.settlingTime, b.settlingTime);
  EXPECT_EQ(a.vibration, b.vibration);
  // Two equal negative vibrations would pass the comparison above, hence the separate check of the
  // sign.
  EXPECT_GT(b.vibration, 0.0);
  EXPECT_EQ(a.error, b.error);

  // A process settling at exactly 0 against its input has no reference: not a number.
  std::vector<double> zero(100, 0.0);
  // A pulse that has gone again by the end: the settled value is 0 and the overshoot would be
  // divided by it. The check accepts both infinity and a NaN as the outcome.
  zero[10] = 0.5;
  r = ComputeRunFigures(zero.data(), 100, 0, 1.0, 0.1);
  EXPECT_FALSE(std::isfinite(r.overshoot));
}

TEST(OptPrepare, StepAndPeriodChecks) {
  const char16_t* kBadStep = u"Такт расчета должен больше нуля!";
  const char16_t* kTooCoarse = u"Такт расчета должен быть на два порядка меньше, чем период расчета!";
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The step count is compared for ready cases only. A null message on a refused case means that
  // one message must appear but its text isn't compared.
  struct Case {
    double step, period;
    OptPrepareResult want;
    const char16_t* message;
    uint64_t steps;
  } cases[] = {
      {0.1, 10.0, OptPrepareResult::kReady, nullptr, 100},  // exactly 100 steps
      {10.0 / 99, 10.0, OptPrepareResult::kBadStep, kTooCoarse, 0},
      {0.0, 10.0, OptPrepareResult::kBadStep, kBadStep, 0},
      {-0.1, 10.0, OptPrepareResult::kBadStep, kBadStep, 0},
      {nan, 10.0, OptPrepareResult::kBadStep, kBadStep, 0},
      {inf, 10.0, OptPrepareResult::kBadStep, kBadStep, 0},
      {1.0, 20000000.0, OptPrepareResult::kReady, nullptr, 20000000},
      {1.0, 20000001.0, OptPrepareResult::kTooManySteps, nullptr, 0},
      {1e-300, 1e300, OptPrepareResult::kTooManySteps, nullptr, 0},  // would overflow 64 bits
      {1.0, nan, OptPrepareResult::kTooManySteps, nullptr, 0},
  };
  OptSettingsGuard guard;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    // A fresh harness for each case, so the messages counted below belong to this case alone.
    BlockHarness h;
    OptSearch search(&h.scheme, nullptr);
    EXPECT_EQ(search.Prepare(c.step, c.period), c.want) << "case " << i;
    // The global step is written even when Prepare refuses it. A NaN is unequal to itself, so that
    // case needs the isnan branch.
    EXPECT_TRUE(g_calcStep == c.step || (std::isnan(c.step) && std::isnan(g_calcStep))) << "case " << i;
    std::vector<std::u16string> messages = h.notifier.Messages();
    if (c.want == OptPrepareResult::kReady) {
      EXPECT_TRUE(messages.empty()) << "case " << i;
      EXPECT_EQ(search.steps, c.steps) << "case " << i;
    } else {
      // The limits are inclusive: 10 / 0.1 = 100 steps are accepted and 99 are not, 20000000 steps
      // are accepted and one more is not. A NaN period lands in the "too many" result and not in
      // the one for a coarse step.
      ASSERT_EQ(messages.size(), 1u) << "case " << i;
      if (c.message) {
        EXPECT_EQ(messages[0], c.message) << "case " << i;
      }
    }
  }
}

// Runs one simulation for each link and compares all four figures with the reference. The names in
// the file are the link's prefix plus the figure, such as lag_error.
TEST(OptRun, LagAndOscillatoryFiguresMatchScipy) {
  std::map<std::string, double> ref = LoadReference();
  ASSERT_FALSE(ref.empty());
  OptSettingsGuard guard;
  g_optOutputKind = 0;
  for (const char* name : {"lag", "osc"}) {
    LinkScheme s;
    blk::Block* link;
    if (std::string(name) == "lag") {
      auto* lag = s.h.Add<blk::Aperiodic>();
      BlockHarness::SetTexts(lag, {u"1", u"1"});
      link = lag;
    } else {
      auto* osc = s.h.Add<blk::Oscillatory>();
      BlockHarness::SetTexts(osc, {u"1", u"1", u"0.5"});
      link = osc;
    }
    s.Through(link);
    ASSERT_EQ(s.h.scheme.Check(), nullptr);
    OptSearch search(&s.h.scheme, nullptr);
    ASSERT_EQ(search.Prepare(0.01, 10.0), OptPrepareResult::kReady);
    ASSERT_EQ(search.steps, 1000u);
    search.SetPoints(s.in, s.out, nullptr);
    // Prepare has stored 0.01 and 1000 steps. If Simulate read the global again, the recurrence
    // and the settling time would be computed with 0.5 and miss the reference.
    g_calcStep = 0.5;  // as a block's check might: the run keeps the prepared step
    OptRunResult r;
    // Level 1.0 for the input, 0.0 for the load; no load point was set, so the second number has
    // nothing to act on.
    ASSERT_TRUE(search.Simulate(1.0, 0.0, r));  // the source's own 5 is never seen
    std::string p = name;
    ExpectRelative(r.error, ref[p + "_error"], p + " error");
    ExpectRelative(r.settlingTime, ref[p + "_settling"], p + " settling");
    ExpectRelative(r.overshoot, ref[p + "_overshoot"], p + " overshoot");
    ExpectRelative(r.vibration, ref[p + "_vibration"], p + " vibration");
    // Simulate leaves the output pointing at its forced value. Only a whole Run takes the forcing
    // back, so after a single simulation or evaluation the source still gives the last level.
    EXPECT_EQ(s.source->outputs[0]->valuePointer, &s.source->outputs[0]->forcedValue);
  }
  // From here on the reference file itself is checked, so a wrongly regenerated file can't agree
  // with equally wrong code. The numbers hang together: 1 - 0.99989983 = 1.0017e-4 is the lag's
  // error, and 4.56 is sample 456 times the step 0.01.
  EXPECT_NEAR(ref["lag_m"], 0.99989983, 1e-8);
  EXPECT_NEAR(ref["lag_error"], 1.0017e-4, 1e-8);
  EXPECT_NEAR(ref["lag_settling"], 4.56, 1e-12);
  EXPECT_NEAR(ref["lag_vibration"], 0.00928, 1e-5);
  EXPECT_NEAR(ref["osc_overshoot"], 16.716, 1e-3);
  EXPECT_NEAR(ref["osc_overshoot"], ref["osc_scipy_step_overshoot"], 0.2);
}

TEST(OptRun, ForcedLevelReachesTwoBlocksOnAndLoadOnlyWhenUsed) {
  OptSettingsGuard guard;
  LinkScheme s;
  // Keeps its default text; the figures below rely on it passing the level 2 on unchanged.
  auto* first = s.h.Add<blk::Proportional>();
  auto* second = s.h.Add<blk::Summator>();  // in + load
  auto* load = s.h.Add<blk::IdentityGenerator>();
  BlockHarness::SetTexts(load, {u"3"});
  auto* loadPoint = s.h.Add<blk::Point>();
  loadPoint->SetName(u"load");
  BlockHarness::Connect(s.source, 0, first, 0);
  BlockHarness::Connect(first, 0, second, 0);
  // The load enters through the adder's second input and bypasses the first block, so the output
  // is the input level plus the load.
  BlockHarness::Connect(load, 0, second, 1);
  BlockHarness::Connect(load, 0, loadPoint, 0);
  BlockHarness::Connect(second, 0, s.out, 0);
  g_optOutputKind = 0;
  g_optInputLevels = 1;
  g_optInputMin = 2.0;
  // Without the load comes first, while nothing has yet forced the load's output: an evaluation
  // with the load leaves it forced, as the check of valuePointer below shows.
  for (bool useLoad : {false, true}) {
    g_optUseLoad = useLoad;
    g_optLoadLevels = 2;
    g_optLoadMin = 0.25;
    g_optLoadMax = 0.5;
    RecordingHost host;
    OptSearch search(&s.h.scheme, &host);
    ASSERT_EQ(search.Prepare(0.1, 10.0), OptPrepareResult::kReady);
    search.SetPoints(s.in, s.out, loadPoint);
    search.EvaluateCriterion(true);
    // Unused, the load block gives its own 3, so the error is |2 + 3 - 2| = 3. Used, the levels
    // 0.25 and 0.5 replace the 3 and the larger error, 0.5, is reported.
    ASSERT_EQ(host.figures.size(), 1u);
    // Output 2 + load: the error is the load level, the highest of the two when used.
    EXPECT_EQ(host.figures[0].maxError, useLoad ? 0.5 : 3.0) << useLoad;
    EXPECT_EQ(load->outputs[0]->valuePointer != nullptr, useLoad);
    // With the load there are two runs, one per load level, and still a single pump: the host is
    // pumped per evaluation and not per run.
    EXPECT_EQ(host.pumps, 1);
  }
}

TEST(OptCriterion, LevelsAndWeights) {
  OptSettingsGuard guard;
  LinkScheme s;
  auto* gain = s.h.Add<blk::Proportional>();
  BlockHarness::SetTexts(gain, {u"0.5"});
  s.Through(gain);
  g_optOutputKind = 0;
  // A gain of 0.5 leaves an error of half the level's size. One level uses the low bound alone,
  // 0.4 / 2 = 0.2; two reach the high bound, 2 / 2 = 1; with four from -3 to 1 the largest size is
  // 3, giving 1.5.
  struct Case {
    int levels;
    double low, high;
    double wantError;  // |0.5·A − A| at the largest level
  } cases[] = {{1, 0.4, 2.0, 0.2}, {2, 0.4, 2.0, 1.0}, {4, -3.0, 1.0, 1.5}};
  for (const Case& c : cases) {
    g_optInputLevels = c.levels;
    g_optInputMin = c.low;
    g_optInputMax = c.high;
    RecordingHost host;
    OptSearch search(&s.h.scheme, &host);
    ASSERT_EQ(search.Prepare(0.1, 10.0), OptPrepareResult::kReady);
    search.SetPoints(s.in, s.out, nullptr);
    double f = search.EvaluateCriterion(true);
    ASSERT_EQ(host.figures.size(), 1u);
    EXPECT_NEAR(host.figures[0].maxError, c.wantError, 1e-12) << c.levels;
    // The error is scaled by the larger size of the two bounds, even when only the low one is run:
    // the first case gives 2000 · 0.2 / 2 = 200, the second 2000 · 1 / 2 = 1000, the third 2000 ·
    // 1.5 / 3 = 1000.
    double d = std::max(std::fabs(c.low), std::fabs(c.high));
    // A constant output: no settling, no overshoot, vibration only from the mean's rounding.
    EXPECT_NEAR(f, 20 * 100 * c.wantError / d, 1e-9) << c.levels;
    EXPECT_EQ(host.figures[0].criterion, f);
  }
}

// Refuses its reset on the chosen calls (counted from 1), passes its input otherwise.
class PickyBlock : public blk::Block {
 public:
  // The new input and output attach themselves to the block passed as their first argument; Tick
  // finds them there as inputs[0] and outputs[0].
  explicit PickyBlock(Scheme* scheme) : Block(scheme) {
    new blk::Input(this, nullptr, nullptr);
    new blk::Output(this, nullptr, nullptr);
  }
  const char* GetClassName() const override { return "Picky"; }
  // A refusal falls on every multiple of failEvery: 1 refuses each call, 2 refuses calls 2, 4 and
  // so on. The default of a million is out of reach of these tests.
  bool Reset(double) override { return ++resets % failEvery != 0; }
  void Tick(double) override { outputs[0]->value = inputs[0]->GetValue(); }
  int resets = 0;
  int failEvery = 1000000;
};

// Three levels mean up to three runs in one evaluation. With failEvery 2 the first run delivers
// proper figures, and the failure of the second must still decide the result.
TEST(OptCriterion, AnyFailingRunGivesTheFailedCriterion) {
  OptSettingsGuard guard;
  g_optInputLevels = 3;
  g_optInputMin = 1.0;
  g_optInputMax = 2.0;
  for (int failEvery : {2, 1}) {  // the second run fails; every run fails
    LinkScheme s;
    auto* picky = s.h.Add<PickyBlock>();
    picky->failEvery = failEvery;
    s.Through(picky);
    OptSearch search(&s.h.scheme, nullptr);
    ASSERT_EQ(search.Prepare(0.1, 10.0), OptPrepareResult::kReady);
    search.SetPoints(s.in, s.out, nullptr);
    EXPECT_EQ(search.EvaluateCriterion(true), kOptFailedCriterion) << failEvery;
  }
}

// Two different causes, figures that are no numbers and a block that refuses its reset, must both
// end in the same failed criterion, so a search has one value to compare against.
TEST(OptCriterion, ZeroReferenceAndRefusedReset) {
  OptSettingsGuard guard;
  g_optInputLevels = 1;
  g_optInputMin = 1.0;
  LinkScheme s;
  ASSERT_NE(s.h.scheme.variables->Append(u"K", 0.0), nullptr);
  auto* gain = s.h.Add<blk::Proportional>();
  BlockHarness::SetTexts(gain, {u"K"});
  s.Through(gain);
  OptSearch search(&s.h.scheme, nullptr);
  ASSERT_EQ(search.Prepare(0.01, 1.0), OptPrepareResult::kReady);
  search.SetPoints(s.in, s.out, nullptr);
  // K = 0: the output is 0 against an input of 1, the reference is 0 and the figures no numbers.
  EXPECT_EQ(search.EvaluateCriterion(false), kOptFailedCriterion);

  // A gradient search from there ends with finite variables.
  OptVarRange range{true, s.h.scheme.variables->Find(u"K"), 0.0, 2.0};
  search.AddParameter(&range);
  g_optIterations = 5;
  // The start point is the failing K = 0. A NaN let into the slope would end up in K, which is
  // what the check for a finite value would catch.
  search.Run(kOptGradient);
  EXPECT_TRUE(std::isfinite(range.variable->value));
  // Run cleans up where EvaluateCriterion does not: after the evaluation above the output was
  // still forced.
  EXPECT_EQ(s.source->outputs[0]->valuePointer, nullptr);  // forcing taken back at the end

  // An oscillatory link whose time constant is 0 refuses every reset.
  LinkScheme o;
  auto* osc = o.h.Add<blk::Oscillatory>();
  BlockHarness::SetTexts(osc, {u"1", u"0", u"0.5"});
  o.Through(osc);
  OptSearch bad(&o.h.scheme, nullptr);
  ASSERT_EQ(bad.Prepare(0.01, 1.0), OptPrepareResult::kReady);
  bad.SetPoints(o.in, o.out, nullptr);
  EXPECT_EQ(bad.EvaluateCriterion(true), kOptFailedCriterion);
}

TEST(OptCriterion, CandidatesOnlyFromDisplayedEvaluationsWithinTargets) {
  OptSettingsGuard guard;
  g_optInputLevels = 1;
  g_optInputMin = 1.0;
  g_optQualityMode = 1;
  // With K = 0.5 the output stays at 0.5 against an input of 1, an error of 0.5 that is inside
  // 0.6. The constant output settles at time 0, which the window 0..1 includes.
  g_optMaxError = 0.6;
  g_optTimeFrom = 0.0;
  g_optTimeTo = 1.0;
  LinkScheme s;
  ASSERT_NE(s.h.scheme.variables->Append(u"K", 0.5), nullptr);
  auto* gain = s.h.Add<blk::Proportional>();
  BlockHarness::SetTexts(gain, {u"K"});
  s.Through(gain);
  OptSearch search(&s.h.scheme, nullptr);
  OptVarRange range{true, s.h.scheme.variables->Find(u"K"), 0.0, 2.0};
  // A candidate stores the values of the search's parameters, so K has to be one for values[0] to
  // exist below.
  search.AddParameter(&range);
  ASSERT_EQ(search.Prepare(0.1, 10.0), OptPrepareResult::kReady);
  search.SetPoints(s.in, s.out, nullptr);
  search.EvaluateCriterion(false);
  EXPECT_EQ(search.candidates.count, 0);
  search.EvaluateCriterion(true);
  search.EvaluateCriterion(true);  // no check for duplicates
  range.variable->value = 0.3;     // error 0.7: outside the target
  search.EvaluateCriterion(true);
  // Four evaluations in all: one not displayed, one outside the error target, and two equal ones
  // that are both kept.
  ASSERT_EQ(search.candidates.count, 2);
  EXPECT_EQ(search.candidates.items[0]->values[0], 0.5);
  EXPECT_EQ(search.candidates.items[0]->Figure(0), 0.5);
  search.ClearCandidates();
  EXPECT_EQ(search.candidates.count, 0);
}

// A P-loop K/(s(s+1)) closed around a difference block: the full search picks scipy's argmin.
TEST(OptSearchRun, PLoopFullSearchPicksTheReferenceGain) {
  std::map<std::string, double> ref = LoadReference();
  ASSERT_FALSE(ref.empty());
  OptSettingsGuard guard;
  g_optOutputKind = 0;
  g_optInputLevels = 1;
  g_optInputMin = 1.0;
  g_optGridPoints = 50;
  LinkScheme s;
  ASSERT_NE(s.h.scheme.variables->Append(u"K", 0.1), nullptr);
  auto* diff = s.h.Add<blk::Substractor>();
  auto* gain = s.h.Add<blk::Proportional>();
  BlockHarness::SetTexts(gain, {u"K"});
  auto* integral = s.h.Add<blk::Integral>();
  auto* lag = s.h.Add<blk::Aperiodic>();
  BlockHarness::SetTexts(lag, {u"1", u"1"});
  BlockHarness::Connect(s.source, 0, diff, 0);
  // Closes the loop: the lag's output goes into the subtracting input, so the gain sees the input
  // minus the output.
  BlockHarness::Connect(lag, 0, diff, 1);
  BlockHarness::Connect(diff, 0, gain, 0);
  BlockHarness::Connect(gain, 0, integral, 0);
  BlockHarness::Connect(integral, 0, lag, 0);
  BlockHarness::Connect(lag, 0, s.out, 0);
  OptSearch search(&s.h.scheme, nullptr);
  OptVarRange range{true, s.h.scheme.variables->Find(u"K"), 0.1, 10.0};
  search.AddParameter(&range);
  ASSERT_EQ(search.Prepare(0.01, 20.0), OptPrepareResult::kReady);
  search.SetPoints(s.in, s.out, nullptr);
  for (int j : {0, 10, 49}) {
    // The same spacing as a 50-point grid over 0.1..10, so the criteria compared are those of grid
    // points: j = 0 is 0.1, j = 10 is about 2.12 and j = 49 is 10.
    range.variable->value = 0.1 + j * (10.0 - 0.1) / 49;
    ExpectRelative(search.EvaluateCriterion(false), ref["ploop_criterion_" + std::to_string(j)],
                   "criterion " + std::to_string(j));
  }
  // The loop above left K at 10. A search also evaluates its start values, so it is set back to
  // the first grid point, which adds no new candidate for the minimum.
  range.variable->value = 0.1;
  search.Run(kOptFull);
  ExpectRelative(range.variable->value, ref["ploop_best_k"], "chosen K");
}

// Analytic objectives: what each method evaluates, in order.
struct AnalyticSearch {
  // Initialisation follows the order of the members, so the harness and host have to stay declared
  // before the search that gets their addresses. The objective captures this, which means that the
  // object must stay where it was built.
  AnalyticSearch(int parameters, std::function<double(const std::vector<double>&)> f_)
      : search(&h.scheme, &host), f(f_) {
    for (int i = 0; i < parameters; ++i) {
      std::u16string name = u"p" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      ranges.push_back({true, h.scheme.variables->Append(name.c_str(), 0.0), 0.0, 1.0});
    }
    // A loop of its own, after all the ranges exist: push_back may move the vector's elements, and
    // the search keeps the addresses it is given.
    for (OptVarRange& r : ranges) search.AddParameter(&r);
    // Takes the place of the simulated criterion. It logs the variables as the search has set them
    // at that moment, along with the display flag, so the tests can check the exact sequence of
    // points.
    search.objective = [this](bool display) {
      std::vector<double> v = Values();
      calls.push_back(v);
      displays.push_back(display);
      // The stop arrives during an evaluation whose value is still returned, so a search has to
      // look at the flag after the call. The default of -1 matches no call count.
      if (static_cast<int>(calls.size()) == stopAt) search.stopRequested = true;
      return f(v);
    };
  }
  std::vector<double> Values() const {
    std::vector<double> v;
    for (const OptVarRange& r : ranges) v.push_back(r.variable->value);
    return v;
  }
  // The start value isn't held to the range; several tests put it outside on purpose.
  void Set(int i, double lo, double hi, double start) {
    ranges[i].minimum = lo;
    ranges[i].maximum = hi;
    ranges[i].variable->value = start;
  }
  BlockHarness h;
  RecordingHost host;
  std::vector<OptVarRange> ranges;
  OptSearch search;
  std::function<double(const std::vector<double>&)> f;
  std::vector<std::vector<double>> calls;
  std::vector<bool> displays;
  int stopAt = -1;
};

TEST(OptSearchMethods, FullSearchOrderAndBruteArgmin) {
  OptSettingsGuard guard;
  g_optGridPoints = 3;
  AnalyticSearch a(2, [](const std::vector<double>& v) { return v[0] + v[1]; });
  a.Set(0, 0.0, 2.0, 5.0);
  a.Set(1, 10.0, 20.0, 7.0);
  a.search.Run(kOptFull);
  // The start values come first although they lie outside both ranges, then the grid with the
  // first parameter running fastest: 0, 1, 2 against 10, 15, 20. The sum is smallest at {0, 10},
  // 10 against 12 at the start.
  const std::vector<std::vector<double>> order = {{5, 7},   {0, 10}, {1, 10}, {2, 10}, {0, 15},
                                                  {1, 15},  {2, 15}, {0, 20}, {1, 20}, {2, 20}};
  EXPECT_EQ(a.calls, order);
  EXPECT_EQ(a.Values(), (std::vector<double>{0, 10}));
  EXPECT_EQ(a.host.progress.front(), 0);
  EXPECT_EQ(a.host.progress.back(), 1000);

  std::map<std::string, double> ref = LoadReference();
  // Seven points give steps of 1/3 and 1/6. The smallest value on that grid is at x = 1/3, y =
  // -1/6, close to but not at the function's true minimum.
  g_optGridPoints = 7;
  AnalyticSearch b(2, [](const std::vector<double>& p) {
    return (p[0] - 0.37) * (p[0] - 0.37) + 2 * (p[1] + 0.21) * (p[1] + 0.21) + 0.1 * p[0] * p[1];
  });
  b.Set(0, -1.0, 1.0, 1.0);
  b.Set(1, -0.5, 0.5, 0.5);
  b.search.Run(kOptFull);
  EXPECT_NEAR(b.Values()[0], ref["brute_x"], 1e-15);
  EXPECT_NEAR(b.Values()[1], ref["brute_y"], 1e-15);
}

TEST(OptSearchMethods, FullSearchRefusesAnOversizedGrid) {
  OptSettingsGuard guard;
  // 100 points for five parameters make 10^10 evaluations, more than 32 bits can count. The
  // refusal comes before even the start values are evaluated.
  g_optGridPoints = 100;
  AnalyticSearch a(5, [](const std::vector<double>&) { return 1.0; });
  for (int i = 0; i < 5; ++i) a.Set(i, 0.0, 1.0, 0.5);
  a.search.Run(kOptFull);
  EXPECT_TRUE(a.calls.empty());
  EXPECT_EQ(a.Values(), std::vector<double>(5, 0.5));
  EXPECT_EQ(a.h.notifier.Messages(), std::vector<std::u16string>{u"Слишком большое число точек перебора!"});
}

TEST(OptSearchMethods, RandomSearchEvaluatesTheSeededPoints) {
  OptSettingsGuard guard;
  g_optIterations = 10;
  // Only x = 3 gives 0, and that start lies outside the range 1..2, so no drawn point can beat it
  // and the search has to put the start values back.
  AnalyticSearch a(2, [](const std::vector<double>& v) { return v[0] == 3.0 ? 0.0 : 1.0; });
  a.Set(0, 1.0, 2.0, 3.0);
  a.Set(1, -1.0, 1.0, 0.0);
  SeedRand(42);
  a.search.Run(kOptRandom);
  ASSERT_EQ(a.calls.size(), 11u);
  EXPECT_FALSE(a.displays[0]);
  // The same seed replays the draws. The loop relies on one draw per parameter, in parameter
  // order, and on none being used for the start evaluation.
  SeedRand(42);
  for (size_t k = 1; k < 11; ++k) {
    // Must be computed in the same order of operations as in the search, since the comparison is
    // exact. Both ends can be drawn: 0 gives 1.0 and 32767 gives 2.0.
    double x = 1.0 + 1.0 * Rand() / 32767.0;
    double y = -1.0 + 2.0 * Rand() / 32767.0;
    EXPECT_EQ(a.calls[k], (std::vector<double>{x, y})) << "evaluation " << k;
    EXPECT_TRUE(a.displays[k]);
  }
  EXPECT_EQ(a.Values(), (std::vector<double>{3.0, 0.0}));  // nothing strictly better
}

TEST(OptSearchMethods, CoordinateDescentOnAConstantEndsAfterFourteenSweeps) {
  OptSettingsGuard guard;
  g_optGridPoints = 2;
  g_optIterations = 100;
  AnalyticSearch a(1, [](const std::vector<double>&) { return 1.0; });
  a.Set(0, 0.0, 1.0, 0.0);
  a.search.Run(kOptCoordinate);
  // The limit of 100 iterations is not what ends the search; with two grid points it stops by
  // itself.
  EXPECT_EQ(a.calls.size(), 28u);  // 14 sweeps of two probes
  EXPECT_EQ(a.calls[0], std::vector<double>{0.0});
  EXPECT_EQ(a.calls[1], std::vector<double>{1.0});
  EXPECT_EQ(a.calls[2], std::vector<double>{0.0});    // half the range around 0, cut at 0
  // The second sweep is half as wide, 0.5 around the best value 0, which is -0.25..0.25 and leaves
  // 0..0.25 inside the range.
  EXPECT_EQ(a.calls[3], std::vector<double>{0.25});
  EXPECT_EQ(a.Values(), std::vector<double>{0.0});
}

TEST(OptSearchMethods, CoordinateDescentFindsAMinimum) {
  OptSettingsGuard guard;
  // The first sweep tries 0, 0.25, 0.5, 0.75 and 1, so neither 0.3 nor 0.7 is on it. Coming within
  // 1e-3 takes repeated narrowing around the best point.
  g_optGridPoints = 5;
  g_optIterations = 60;
  AnalyticSearch a(2, [](const std::vector<double>& v) {
    return (v[0] - 0.3) * (v[0] - 0.3) + (v[1] - 0.7) * (v[1] - 0.7);
  });
  a.Set(0, 0.0, 1.0, 0.9);
  a.Set(1, 0.0, 1.0, 0.1);
  a.search.Run(kOptCoordinate);
  EXPECT_NEAR(a.Values()[0], 0.3, 1e-3);
  EXPECT_NEAR(a.Values()[1], 0.7, 1e-3);
}

TEST(OptSearchMethods, GradientDescent) {
  OptSettingsGuard guard;
  g_optIterations = 100;
  // A constant: one evaluation, one probe per parameter, nothing moves.
  AnalyticSearch flat(2, [](const std::vector<double>&) { return 4.0; });
  flat.Set(0, 0.0, 1.0, 0.5);
  flat.Set(1, 0.0, 1.0, 1.0);  // at its maximum: the probe goes 1 % of the range down
  flat.search.Run(kOptGradient);
  ASSERT_EQ(flat.calls.size(), 3u);
  // Written as a sum so that it rounds just as the probe does; 0.01 is 1 % of the range's width of
  // 1.
  EXPECT_EQ(flat.calls[1], (std::vector<double>{0.5 + 0.01, 1.0}));
  // The first parameter is back at 0.5 before the second is probed, so each difference belongs to
  // one parameter alone.
  EXPECT_EQ(flat.calls[2], (std::vector<double>{0.5, 1.0 - 0.01}));
  EXPECT_FALSE(flat.displays[1]);
  EXPECT_EQ(flat.Values(), (std::vector<double>{0.5, 1.0}));

  AnalyticSearch bowl(2, [](const std::vector<double>& v) {
    return (v[0] - 0.2) * (v[0] - 0.2) + (v[1] - 0.6) * (v[1] - 0.6);
  });
  bowl.Set(0, 0.0, 1.0, 0.9);
  bowl.Set(1, 0.0, 1.0, 0.1);
  bowl.search.Run(kOptGradient);
  EXPECT_NEAR(bowl.Values()[0], 0.2, 0.02);
  EXPECT_NEAR(bowl.Values()[1], 0.6, 0.02);
}

// An undisturbed run tells how many evaluations a method makes; the method is then repeated with a
// stop at each of them in turn, the last one included.
TEST(OptSearchMethods, StopAtAnyEvaluationRestoresTheStartValues) {
  OptSettingsGuard guard;
  g_optIterations = 3;
  g_optGridPoints = 3;
  auto bowl = [](const std::vector<double>& v) { return (v[0] - 0.2) * (v[0] - 0.2) + (v[1] - 0.6) * (v[1] - 0.6); };
  for (int method = 0; method < 5; ++method) {
    AnalyticSearch whole(2, bowl);
    whole.Set(0, 0.0, 1.0, 0.9);
    whole.Set(1, 0.0, 1.0, 0.1);
    // The same seed before every run lets the random search draw the same points, so the count
    // from the undisturbed run holds for the stopped ones.
    SeedRand(5);
    whole.search.Run(method);
    ASSERT_GT(whole.calls.size(), 1u) << "method " << method;
    // The full run must end away from the start, otherwise finding the start values after a stop
    // would prove nothing.
    EXPECT_NE(whole.Values(), (std::vector<double>{0.9, 0.1})) << "method " << method;
    for (int stopAt = 1; stopAt <= static_cast<int>(whole.calls.size()); ++stopAt) {
      AnalyticSearch a(2, bowl);
      a.Set(0, 0.0, 1.0, 0.9);
      a.Set(1, 0.0, 1.0, 0.1);
      a.stopAt = stopAt;
      SeedRand(5);
      a.search.Run(method);
      // Equal counts mean that no further evaluation is made once the stop has been requested.
      EXPECT_EQ(static_cast<int>(a.calls.size()), stopAt) << "method " << method << " stop " << stopAt;
      EXPECT_EQ(a.Values(), (std::vector<double>{0.9, 0.1})) << "method " << method << " stop " << stopAt;
    }
  }
}

TEST(OptSearchMethods, StopBeforeTheMethodAndBusyRoot) {
  OptSettingsGuard guard;
  AnalyticSearch a(1, [](const std::vector<double>& v) { return v[0]; });
  a.Set(0, 0.0, 1.0, 0.5);
  a.host.onPump = [&] { a.search.stopRequested = true; };
  a.search.Run(kOptFull);  // stopped in the framing's pump: no method runs
  EXPECT_TRUE(a.calls.empty());

  AnalyticSearch b(1, [](const std::vector<double>& v) { return v[0]; });
  {
    // The scheme counts as busy as long as this object lives. Run then returns without even a
    // first progress report, as the empty list below shows.
    SchemeBusyMark busy(&b.h.scheme);
    b.search.Run(kOptFull);
  }
  EXPECT_TRUE(b.calls.empty());
  EXPECT_TRUE(b.host.progress.empty());

  // From inside a running search's pump, neither another search nor a phase portrait starts.
  AnalyticSearch c(1, [](const std::vector<double>& v) { return v[0]; });
  g_optGridPoints = 2;
  AnalyticSearch inner(1, [](const std::vector<double>& v) { return v[0]; });
  // Both this portrait and the nested search use the scheme of the running search; the busy state
  // belongs to the scheme, so on another one they would not be held back.
  PhasePortrait portrait(&c.h.scheme, 1.0, nullptr);
  OptSearch nested(&c.h.scheme, nullptr);
  nested.objective = [&](bool) {
    ADD_FAILURE() << "nested search evaluated";
    return 0.0;
  };
  int pumps = 0;
  c.host.onPump = [&] {
    ++pumps;
    nested.Run(kOptFull);
    portrait.CalculateAll();
    EXPECT_FALSE(portrait.computing);
  };
  c.search.Run(kOptFull);
  // Shows that the callback really ran, without which the nested checks would pass unseen. It is
  // the one pump before the method starts, as the analytic objective doesn't pump.
  EXPECT_EQ(pumps, 1);
  // The start value and two grid points: the attempts made from the pump didn't disturb the outer
  // search.
  EXPECT_EQ(c.calls.size(), 3u);
}

}  // namespace
