// Table point helpers (see table_helpers.h).
#include "blocks/table_helpers.h"

#include <algorithm>
#include <cmath>

namespace blk {

void SortPointsByX(POINT2D* points, int64_t count) {
  if (!points || count < 2) return;
  // A strict weak order even with NaN (which plain < is not): NaN after every number.
  std::stable_sort(points, points + count, [](const POINT2D& a, const POINT2D& b) {
    return !std::isnan(a.x) && (std::isnan(b.x) || a.x < b.x);
  });
}

}  // namespace blk
