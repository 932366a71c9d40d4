// The sampling clock of the blocks that compute at a step of their own (the discrete-time blocks and
// the moving average), and the process-wide calculation step they fall back on.
#pragma once

// The calculation step of the transient process in seconds (10000.0 until a run prepares it).
extern double g_calcStep;

namespace blk {

// Adds dt to the time accumulator and takes out one period for every whole period it holds:
// accumulator := accumulator + dt; while accumulator >= period: accumulator -= period. Returns how
// many periods were taken. Past limits::kMaxSamplesPerTick the rest is taken in one division, so the
// count may be far larger than a loop could run. A period that is not positive takes nothing.
double TakeSamples(double& accumulator, double dt, double period);

}  // namespace blk
