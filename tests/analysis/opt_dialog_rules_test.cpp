// The optimisation dialog's window-free rules: the preset step and period, the shown fields and
// the sorting of the candidates.
#include "analysis/opt_dialog_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/opt_settings_guard.h"

namespace {

TEST(OptDialogRules, PresetStepAndPeriod) {
  OptSettingsGuard guard;
  struct Case {
    double largest, step, period, wantStep, wantPeriod;
  };
  const Case kCases[] = {
      {0.1, 1.0, 0.2, 0.005, 0.5},         // step above the largest: a/20; 100 steps (0.5) > 0.2
      {0.1, 1e-6, 10.0, 0.005, 10.0},      // below a/50000: a/20; 2000 steps kept
      {0.1, 0.01, 10.0, 0.01, 10.0},       // both kept: 1000 steps
      {0.1, 0.01, 0.5, 0.01, 1.0},         // 50 steps: x = 1, nice 1
      {0.1, 0.003, 1e4, 0.003, 0.5},       // a million steps or more: x = 0.3 → 5·0.1
      {0.1, 0.007, 0.1, 0.007, 1.0},       // x = 0.7 → 10·0.1
      {0.1, 0.0011, 0.01, 0.0011, 0.1},    // x = 0.11 → ratio 1.1 ≤ 1.2 → 0.1
  };
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    g_calcStep = c.step;
    g_calcPeriod = c.period;
    PresetOptStepAndPeriod(c.largest);
    EXPECT_DOUBLE_EQ(g_calcStep, c.wantStep) << "case " << i;
    EXPECT_DOUBLE_EQ(g_calcPeriod, c.wantPeriod) << "case " << i;
  }
}

TEST(OptDialogRules, Visibility) {
  //                    method: -1    0      1     2      3      4     5
  const bool kGrid[] = {true, false, true, false, false, true, true};
  const bool kIterations[] = {true, true, true, true, true, false, true};
  for (int m = -1; m <= 5; ++m) {
    EXPECT_EQ(OptGridPointsShown(m), kGrid[m + 1]) << "method " << m;
    EXPECT_EQ(OptIterationsShown(m), kIterations[m + 1]) << "method " << m;
  }
  EXPECT_FALSE(OptTargetsShown(0));
  EXPECT_TRUE(OptTargetsShown(1));
  EXPECT_FALSE(OptTargetsShown(-1));
}

// Candidates of one parameter: its value, then error, settling time, overshoot, vibration.
struct CandidateList {
  explicit CandidateList(const std::vector<std::vector<double>>& rows) {
    for (const std::vector<double>& r : rows) {
      auto* item = new MulticriteryItem;
      item->count = 1;
      item->values = new double[5]{r[4], r[0], r[1], r[2], r[3]};
      list.Add(item);
      tags.push_back(item);
    }
  }
  ~CandidateList() {
    for (MulticriteryItem* item : tags) {
      delete[] item->values;
      delete item;
    }
  }
  // The original indices in the list's present order.
  std::vector<int> Order() const {
    std::vector<int> order;
    for (int64_t i = 0; i < list.count; ++i)
      for (size_t j = 0; j < tags.size(); ++j)
        if (list.items[i] == tags[j]) order.push_back(static_cast<int>(j));
    return order;
  }
  ArrayOf<MulticriteryItem*> list;
  std::vector<MulticriteryItem*> tags;
};

TEST(OptDialogRules, SortingByHeaderClicks) {
  OptSettingsGuard guard;
  g_optSortColumn = -1;
  g_optSortDirection = 1;
  //              error time overshoot vibration K
  CandidateList c({{0.3, 2.0, 1.0, 0.1, 5.0},
                   {0.1, 2.0, 0.0, 0.1, 6.0},
                   {0.2, 1.0, 0.0, 0.1, 7.0},
                   {0.1, 3.0, 0.0, 0.1, 8.0}});
  ClickResultHeader(c.list, 0);  // error ascending; the two 0.1 keep their order
  EXPECT_EQ(c.Order(), (std::vector<int>{1, 3, 2, 0}));
  EXPECT_EQ(g_optSortDirection, 1);
  ClickResultHeader(c.list, 0);  // the same header reverses
  EXPECT_EQ(g_optSortDirection, -1);
  EXPECT_EQ(c.Order(), (std::vector<int>{0, 2, 1, 3}));
  ClickResultHeader(c.list, 4);  // another header (the parameter) starts ascending
  EXPECT_EQ(g_optSortColumn, 4);
  EXPECT_EQ(g_optSortDirection, 1);
  EXPECT_EQ(c.Order(), (std::vector<int>{0, 1, 2, 3}));
  ClickResultHeader(c.list, 3);  // all equal: nothing moves
  EXPECT_EQ(c.Order(), (std::vector<int>{0, 1, 2, 3}));
  ClickResultHeader(c.list, 1);
  EXPECT_EQ(c.Order(), (std::vector<int>{2, 0, 1, 3}));
  EXPECT_EQ(CompareCandidates(*c.list.items[0], *c.list.items[1], 1, -1), 1);
  EXPECT_EQ(CompareCandidates(*c.list.items[1], *c.list.items[2], 1, 1), 0);
}

}  // namespace
