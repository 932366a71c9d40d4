// Mechanisms of the blocks that work from a table of points: ordering the points by x.
#pragma once
#include <cstdint>

#include "model/point2d.h"

namespace blk {

// Sorts by x, ascending and stable (equal x keep their order); NaN x go last, in their order.
void SortPointsByX(POINT2D* points, int64_t count);

}  // namespace blk
