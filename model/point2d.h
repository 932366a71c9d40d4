// POINT2D: a point of two doubles, the row of x/y tables and of (threshold, value) pairs.
#pragma once

struct POINT2D {
  double x;
  double y;
};
