// Grid steps and segment geometry of the plotting windows.
#include "analysis/plot_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PlotHelpers, AxisStep) {
  const double cases[][2] = {{1, 0.1}, {1.2, 0.2}, {6.99, 0.5}, {7, 1}, {10, 1}, {15, 2},
                             {50, 5}, {70, 10}, {0.3, 0.05}, {1000, 100}};
  for (auto& c : cases) EXPECT_DOUBLE_EQ(GetAxisStep(c[0]), c[1]) << c[0];
  const double nans[] = {0, -1, std::nan(""), std::numeric_limits<double>::infinity()};
  for (double span : nans) EXPECT_TRUE(std::isnan(GetAxisStep(span))) << span;
}

TEST(PlotHelpers, SegmentDistanceAndProjection) {
  struct Case {
    int x, y, x1, y1, x2, y2;
    double distance, projection;
  } cases[] = {
      {5, 3, 0, 0, 10, 0, 9, 0.5},      // above the middle
      {-4, 3, 0, 0, 10, 0, 25, 0},      // before the first end
      {13, 4, 0, 0, 10, 0, 25, 1},      // past the second end
      {3, 4, 2, 2, 2, 2, 5, 0},         // a segment of one pixel
      {0, 10, 0, 0, 0, 20, 0, 0.5},     // on a vertical segment
  };
  for (auto& c : cases) {
    EXPECT_NEAR(SegmentDistanceSq(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.distance, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(SegmentProjection(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.projection, 1e-12) << c.x << "," << c.y;
  }
}

}  // namespace
