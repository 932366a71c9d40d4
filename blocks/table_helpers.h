// Mechanisms of the blocks that work from a table of points: ordering the points by x, and
// bringing a table's own clock back into its period.
#pragma once
#include <cstdint>

#include "model/point2d.h"

namespace blk {

// Sorts by x, ascending and stable (equal x keep their order); NaN x go last, in their order.
void SortPointsByX(POINT2D* points, int64_t count);

// A clock t that has reached the period (t ≥ period) brought back into [0, period): one
// subtraction, as a table played step by step needs, and fmod when a step spans more than one
// period; a period that is not positive and finite restarts the clock at 0.
double WrapIntoPeriod(double t, double period);

}  // namespace blk
