// How a cost grows with a count: a subject timed at a small and at a large count in every
// iteration, compared per item.
#pragma once
#include <benchmark/benchmark.h>

#include <string>

struct GrowthTimes {
  double small = 0;  // seconds of one run at the small count
  double large = 0;
  double ratio = 0;  // time per item at the large count over that at the small one
};

// Times `time(count)` (seconds, negative when the subject failed) at `small` and at `large` in every
// iteration and sets the counters small_s, large_s and per_<item>_ratio: about 1 when the cost is
// linear, about large / small when each item meets every other one.
template <typename Time>
GrowthTimes MeasureGrowth(benchmark::State& state, int small, int large, const char* item, Time time) {
  GrowthTimes sum;
  for (auto _ : state) {
    const double s = time(small), l = time(large);
    if (s < 0 || l < 0) state.SkipWithError("the subject failed");
    sum.small += s;
    sum.large += l;
  }
  const double runs = static_cast<double>(state.iterations());
  GrowthTimes growth{sum.small / runs, sum.large / runs, (sum.large / large) / (sum.small / small)};
  state.counters["small_s"] = growth.small;
  state.counters["large_s"] = growth.large;
  state.counters[std::string("per_") + item + "_ratio"] = growth.ratio;
  return growth;
}
