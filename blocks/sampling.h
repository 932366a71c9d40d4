// The clocks of the blocks: the sampling clock of the blocks that compute at a step of their own
// (the discrete-time blocks and the moving average) with the process-wide calculation step they
// fall back on, and a block's own time brought back into its period (generators and tables).
#pragma once

// The calculation step of the transient process in seconds (10000.0 until a run prepares it).
extern double g_calcStep;

namespace blk {

// Adds dt to the time accumulator and takes out one period for every whole period it holds:
// accumulator := accumulator + dt; while accumulator >= period: accumulator -= period. Returns how
// many periods were taken. Past limits::kMaxSamplesPerTick the rest is taken in one division, so the
// count may be far larger than a loop could run. A period that is not positive takes nothing.
double TakeSamples(double& accumulator, double dt, double period);

// Brings a time t back into (0, period] as subtracting the period while t > period does. Once t
// is past two periods it takes fmod first, so a step many periods long (or a period below the
// time's resolution) costs one operation instead of a loop; a period that is not positive and
// finite leaves t unchanged. Inline, since a source calls it every tick and t is almost always
// inside already.
double WrapBeyondOpenClosedPeriod(double t, double period);
inline double WrapIntoOpenClosedPeriod(double t, double period) {
  return t <= period ? t : WrapBeyondOpenClosedPeriod(t, period);
}

// Brings a time t back into [0, period) as subtracting the period while t >= period does (one exact
// subtraction below two periods, fmod beyond); a period that is not positive and finite restarts
// the clock at 0.
double WrapIntoClosedOpenPeriod(double t, double period);

}  // namespace blk
