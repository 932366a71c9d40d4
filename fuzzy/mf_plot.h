// The geometry of the membership-function editor's plot, without any window: the mapping between
// values and pixels, the curves with their label anchors, the labels pushed apart, the value
// grid, and what lies under a point. Text widths come from the caller.
#pragma once
#include <cstdint>
#include <vector>

#include "fuzzy/system.h"

namespace fuzzy {

// The plot inside a client of width x height: x from kPlotLeft to width - kPlotRightMargin,
// μ = 0..1 from y = height - kPlotBottomMargin up to kPlotTop; the title band above kTitleHeight,
// the labels between it and kPlotTop.
constexpr int kPlotLeft = 30;
constexpr int kPlotRightMargin = 20;
constexpr int kPlotBottomMargin = 20;
constexpr int kPlotTop = 40;
constexpr int kTitleHeight = 20;
// A client narrower than this draws no plot (its width would be 10 pixels or less).
constexpr int kMinPlotWidth = 60;
// Coordinates are clamped to ±2^27, so a far value stays a drawable int.
constexpr double kCoordinateLimit = 134217728.0;
// Labels laid out, drawn and hit: the first kMaxFunctionsPerVariable functions.
constexpr int kMaxLabels = static_cast<int>(kMaxFunctionsPerVariable);
constexpr int kLabelPadding = 10;   // a label's width beyond its text
constexpr int kLabelSpacing = 10;   // the gap pushed between overlapping labels
constexpr int kLabelRounds = 10;    // rounds of two sweeps each
constexpr int kHandleHitDistanceSq = 65;
constexpr int kCurveHitDistance = 9;
constexpr int kMaxGridLines = 200;
// A column where the curve has no finite value.
constexpr int kNoPoint = INT32_MIN;

class MFPlot {
 public:
  // The range of the variable; a zero span counts as 1, one beyond a double maps as any other.
  MFPlot(double min, double max, int width, int height);

  bool HasPlot() const { return width_ >= kMinPlotWidth; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Right() const { return width_ - kPlotRightMargin; }
  int Bottom() const { return height_ - kPlotBottomMargin; }

  // The column of value v: trunc((v - min)·(W - 50)/span) + 30, clamped; false when not finite.
  bool Px(double v, int& x) const;
  // The row of level mu: trunc(H - 20 - (H - 60)·mu), clamped; false when not finite.
  bool Py(double mu, int& y) const;
  // The value at column x: min + span·(x - 30)/(W - 50); finite, the largest double where a column
  // far beyond the plot stands for more.
  double PixelToValue(int x) const;
  // The curve's row at column x, or kNoPoint.
  int CurveY(const MembershipFunction& function, int x) const;

 private:
  double min_, span_;
  double spanScaledDown_;  // the span times 2^-64, also where the span itself is beyond a double
  int width_, height_;
};

// One curve: its row at every column from kPlotLeft to Right() (kNoPoint where not finite) and its
// label anchor, the highest point (ties: the leftmost left of the middle, the first from the middle
// on), starting from (W/2, H).
struct PlotCurve {
  std::vector<int> rows;
  int anchorX = 0, anchorY = 0;
};
PlotCurve TraceCurve(const MFPlot& plot, const MembershipFunction& function);

// The labels of the last paint: their centres and widths (text width + kLabelPadding).
struct LabelLayout {
  std::vector<int> centre;
  std::vector<int> width;
};
// Pushes the labels apart: each starts centred on its anchor with weight 1; kLabelRounds rounds of
// two sweeps; for each i the first later label j that overlaps it moves both apart by the overlap
// plus kLabelSpacing, shared by their weights, which then both become the sum. At most kMaxLabels.
LabelLayout LayoutLabels(const std::vector<int>& anchorX, const std::vector<int>& width);

// The vertical grid: each line's column and value.
struct GridLine {
  int x;
  double value;
  int64_t index;  // value = index x the step
};
// Lines at the multiples of GetAxisStep(max - min) within the plot; none when the step is not a
// number, an index leaves int32, or more than kMaxGridLines would be drawn.
std::vector<GridLine> VerticalGrid(const MFPlot& plot, double min, double max);

enum PlotHitKind { kHitNothing = 0, kHitFunction = 1, kHitHandle = 2, kHitName = 3 };
struct PlotHit {
  PlotHitKind kind = kHitNothing;
  int32_t function = -1;  // index in the variable
  int handle = -1;
};
// What lies at (x, y): the variable name in the title (nameWidth pixels from W/2 + 2), a handle of
// the selected function (closest below kHandleHitDistanceSq squared pixels), the curve vertically
// closest at column x (below kCurveHitDistance, from kPlotTop down), or a label of the last paint.
// The first of equals wins; handles that are not finite are skipped.
PlotHit HitTestPlot(const MFPlot& plot, const FuzzyVariable& variable, MembershipFunction* selected,
                    const LabelLayout& labels, int nameWidth, int x, int y);

}  // namespace fuzzy
