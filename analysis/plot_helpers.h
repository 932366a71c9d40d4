// Small numeric helpers of the plotting windows: the grid step of an axis and the distance from a
// point to a segment, with which the windows find the curve under the mouse.
#pragma once

// The distance between neighbouring grid lines for an axis spanning `span` units:
// p = 10^floor(log10 span), r = span / p; r < 1.2 gives 0.1p, r < 2 gives 0.2p, r < 7 gives 0.5p,
// else p. NaN for a span that is not above 0 or not finite: callers then draw no grid.
double GetAxisStep(double span);
// Squared pixel distance from (x, y) to the segment (x1, y1)-(x2, y2); a segment shorter than
// 1e-9 counts as its first point.
double SegmentDistanceSq(int x, int y, int x1, int y1, int x2, int y2);
// Where the projection of (x, y) falls on the segment, 0 at its first point, 1 at its second.
double SegmentProjection(int x, int y, int x1, int y1, int x2, int y2);
