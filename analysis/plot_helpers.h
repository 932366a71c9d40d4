// Small numeric helpers of the plotting windows: the grid step of an axis, the distance from a
// point to a segment, with which the windows find the curve under the mouse, and the arithmetic of
// axis labels: their text, which of them are drawn, and where a title finds room.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The distance between neighbouring grid lines for an axis spanning `span` units:
// p = 10^floor(log10 span), r = span / p; r < 1.2 gives 0.1p, r < 2 gives 0.2p, r < 7 gives 0.5p,
// else p. NaN for a span that is not above 0 or not finite: callers then draw no grid.
double GetAxisStep(double span);
// The grid step for an axis from lo to hi: GetAxisStep(hi - lo), also where that span is beyond a
// double (-1e308..1e308 gives 5e307, as the span would).
double AxisStepBetween(double lo, double hi);
// Squared pixel distance from (x, y) to the segment (x1, y1)-(x2, y2); a segment shorter than
// 1e-9 counts as its first point.
double SegmentDistanceSq(int x, int y, int x1, int y1, int x2, int y2);
// Where the projection of (x, y) falls on the segment, 0 at its first point, 1 at its second.
double SegmentProjection(int x, int y, int x1, int y1, int x2, int y2);

// ---- Axis labels.

// How the grid values of one axis are written: all of them in one form, either fixed with the
// decimals the step needs ("0.25", "0.50") or as a mantissa with the digits the step needs at that
// value and a power of ten ("8e-10", "1.2e-9").
struct AxisLabelFormat {
  double step = 1;
  bool exponent = false;
  int decimals = 0;  // of the fixed form
};

// Labels of the fixed form up to this many characters are kept even where the exponent form
// would be shorter ("100000" reads better than "1e5").
constexpr int kMaxFixedLabelChars = 7;

// The form for the multiples of `step` within [lo, hi]: fixed, unless its longest label is longer
// than kMaxFixedLabelChars and the exponent form's longest is shorter.
AxisLabelFormat ChooseAxisLabelFormat(double lo, double hi, double step);
// The label of a grid value: "0" within a quarter step of zero, else the value rounded to its
// multiple of the step and written in the format's form.
std::u16string FormatAxisLabel(double v, const AxisLabelFormat& format);
// The grid index of a value: the nearest whole number of steps from 0.
int64_t AxisGridIndex(double v, double step);

// A grid line of an axis with its label: the line's pixel (column or row), its value, its grid
// index and the label's text.
struct AxisGridLine {
  int pixel;
  double value;
  int64_t index;
  std::u16string label;
};

// One label along an axis. In: the grid index of its value, the pixel of its grid line along the
// axis and the text's size along the axis. Out: its first pixel and whether it is drawn.
struct AxisLabel {
  int64_t index = 0;
  int line = 0;
  int size = 0;
  int start = 0;
  bool shown = false;
};

// Places the labels of one axis. Each is centred on its line and, where it sticks out of
// [low, high), moved just inside (it still reaches its line); a label whose line lies outside
// [low, high] or that is longer than the room is not drawn. Of the others only those whose index is a multiple of
// the least stride of 1, 2, 5, 10, 20, 50 ... are drawn at which no two drawn neighbours come
// closer than `gap` pixels; when no stride leaves two, the first label alone is drawn.
void PlaceAxisLabels(std::vector<AxisLabel>& labels, int low, int high, int gap);

// ---- Room for a title.

// Plot pixels; right and bottom exclusive.
struct PlotPoint {
  int x, y;
};
struct PlotRect {
  int left, top, right, bottom;
};
// A drawn line through its vertices (a curve with a gap is two of them).
using PlotPolyline = std::vector<PlotPoint>;

bool RectsOverlap(const PlotRect& a, const PlotRect& b);
bool RectInside(const PlotRect& inner, const PlotRect& outer);
// Whether any segment of the lines passes within `reach` pixels of the rectangle.
bool LinesMeetRect(const std::vector<PlotPolyline>& lines, const PlotRect& r, int reach);

// Places for a text of width x height on the rows from `firstTop` down by `rowStride` while the text
// ends above `lastBottom`: on each row first at `preferredLeft`, then further right and then left
// of it by `columnStride` each, as long as the text lies within [low, high).
std::vector<PlotRect> PlacesAlongRows(int preferredLeft, int firstTop, int lastBottom, int width, int height,
                                      int low, int high, int columnStride, int rowStride);

// The first place that lies inside the picture, overlaps none of `taken` and that none of
// `lines` comes within `reach` of; else the first inside the picture that overlaps none of `taken`;
// else the first place. -1 without places.
int ChooseFreePlace(const std::vector<PlotRect>& places, const PlotRect& picture, const std::vector<PlotRect>& taken,
                    const std::vector<PlotPolyline>& lines, int reach);

// The place of the label of grid row `row` (now at `place`, centred on the row) when one of
// `lines` (an axis, a curve) comes within `reach` of it: beside the row, under or over it and as
// near as it can (at most its height away), within the rows [low, high) and clear of `taken`, so
// that no line strikes it through. When every such place meets a line, the nearest one that none
// of `axes` (those of `lines` that are axes) meets: a curve may touch a label there, but an axis
// drawn through it leaves it unreadable. `place` itself when no line meets it, when only curves
// do, or when no place beside the row is free.
PlotRect PlaceRowLabelOffLines(const PlotRect& place, int row, int low, int high, const std::vector<PlotRect>& taken,
                               const std::vector<PlotPolyline>& lines, int reach,
                               const std::vector<PlotPolyline>& axes = {});
