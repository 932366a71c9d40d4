// The sampling clock of the sampled blocks (see sampling.h).
#include "blocks/sampling.h"

#include <cmath>

#include "blocks/limits.h"

double g_calcStep = 10000.0;

namespace blk {

double TakeSamples(double& accumulator, double dt, double period) {
  if (!(period > 0.0)) return 0.0;
  accumulator = accumulator + dt;
  int32_t taken = 0;
  // The same subtractions, one at a time, as long as that stays cheap: the instants of the
  // ordinary cases depend on their exact rounding (ten steps of 0.01 are less than 0.1).
  while (accumulator >= period && taken < limits::kMaxSamplesPerTick) {
    accumulator = accumulator - period;
    ++taken;
  }
  if (!(accumulator >= period)) return taken;
  double rest = std::floor(accumulator / period);
  accumulator = std::fmod(accumulator, period);
  if (!std::isfinite(accumulator)) accumulator = 0.0;  // an infinite dt: nothing left over
  return taken + rest;
}

// The rest of WrapIntoOpenClosedPeriod, for a t that is not at or below the period.
double WrapBeyondOpenClosedPeriod(double t, double period) {
  if (!(period > 0.0) || !std::isfinite(period)) return t;
  if (t > 2.0 * period) t = std::fmod(t, period);
  // At most one subtraction is left, and it is exact (t lies within a factor two of the period).
  while (t > period) t -= period;
  return t;
}

double WrapIntoClosedOpenPeriod(double t, double period) {
  if (!(period > 0.0) || !std::isfinite(period)) return 0.0;
  if (t < period) return t;
  t -= period;  // exact while t < 2·period
  if (t >= period) t = std::fmod(t, period);
  return t;
}

}  // namespace blk
