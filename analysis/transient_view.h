// The view of a transient-process window without windows: the value scales of its curves, the
// mappings between time/value and bitmap pixels, the curve under the mouse, and zooming.
#pragma once
#include <string>
#include <vector>

#include "analysis/plot_helpers.h"
#include "analysis/transient_run.h"

// Pixel coordinates are clamped into this range before any conversion to int, so that an extreme
// zoom or a diverging run never reaches GDI with a value it cannot take.
constexpr double kMaxPlotPixel = 134217728.0;  // 2^27

// Margins of the plot area inside the bitmap (the axes' labels and arrows live there).
namespace plot_margin {
constexpr int kLeft = 50;       // column of viewStart, unless the value labels need more
constexpr int kRight = 10;      // columns right of viewEnd
constexpr int kBottom = 30;     // row of viewMin above the bottom
constexpr int kVerticalTotal = 50;
constexpr int kTop = kVerticalTotal - kBottom;  // the common value grid stops above this row
constexpr int kBandInner = 20;  // a band's rows between its minimum and maximum: h - 20
constexpr int kBandBottom = 10;
constexpr int kTimeLabelRow = 28;  // time labels start this far above the bottom
constexpr int kRightStop = 9;      // the time grid stops this close to the right edge
constexpr int kValueLabelGap = 4;  // value labels end this far left of the plot
constexpr int kLabelInset = 2;     // and start at least this far right of the bitmap's edge
}  // namespace plot_margin

struct HtView {
  int width = 0, height = 0;  // the bitmap's size, W and H
  int left = plot_margin::kLeft;  // column of viewStart: room for the widest value label
  double rangeMin = 0, rangeMax = 1.0, rangeMagnitude = 1.0;
  double viewMin = 0, viewMax = 1.0;
  double viewStart = 0, viewEnd = 10.0;
  bool separate = false;
  double time = 0;   // the model time reached
  double step = 0.1;
};

// Columns from viewStart to viewEnd: W - left - 10, never below one.
int PlotWidth(const HtView& view);
// The left margin that holds value labels up to `widestLabel` pixels wide, never below 50.
int LeftMarginFor(int widestLabel);

// Grid lines with their labels, all labels of an axis in one form with the digits its step needs.
// The time grid: multiples of the axis step of the time view from the first at or after viewStart
// while t <= viewEnd + step, up to the column W - 9.
std::vector<AxisGridLine> TimeGridLines(const HtView& view);
// The value grid of the common axes (no curve) or of a curve's band: multiples of the axis step of
// the range from the first at or above its minimum while below maximum + step, up to the row 20
// (the band's top).
std::vector<AxisGridLine> ValueGridLines(const HtView& view, const HtPlot* bandCurve, int bandTop, int bandHeight);

// The common value range of the curves and every curve's absMax; the value view becomes the range.
void ComputeScales(HtView& view, ArrayOf<HtPlot*>& plots);

// Rounds a pixel coordinate computed in double, clamped to +-2^27; NaN gives 0.
int ClampPixel(double v);
// The span of lo..hi for a mapping: a zero or negative span, or an end that is not finite, becomes
// 2 (+-1 around lo). Finite ends further apart than a double holds stay: the mappings scale them
// through the span helpers.
void SafeSpan(double& lo, double& hi);

int TimeToX(const HtView& view, double t);
double XToTime(const HtView& view, int x);
// Row of a value on common axes; a percent curve is scaled to the common range's magnitude.
int ValueToY(const HtView& view, const HtPlot& plot, double v);
// Row of the plain value v on common axes (grid lines, zero axis).
int PlainValueToY(const HtView& view, double v);
// Row of a value in a separate band of the curve (its own minimum..maximum, no rounding).
int BandValueToY(int bandTop, int bandHeight, const HtPlot& plot, double v);
// The band of shown curve k of n shown curves in a bitmap of `height` rows.
void BandRows(int k, int n, int height, int* top, int* bandHeight);
int CountShown(const ArrayOf<HtPlot*>& plots);

// The curve whose sample at time t lies nearest to row y (within 40 pixels), or null; its sample
// and, in separate mode, its band.
HtPlot* HitTestPlots(const HtView& view, const ArrayOf<HtPlot*>& plots, double t, int y, double* value,
                     int* bandTop, int* bandHeight);

bool IsValueZoomed(const HtView& view);
bool IsZoomed(const HtView& view);
// A rubber band from (x1, y1) to (x2, y2): false (nothing changed) when 8 pixels or less on a side.
bool ZoomToRect(HtView& view, int x1, int y1, int x2, int y2);
void ZoomInAt(HtView& view, int x);
void ZoomOut(HtView& view);
// The plain wheel: moves the zoomed value window (common mode) or else the zoomed time window;
// false when nothing moved.
bool ScrollByWheel(HtView& view, int delta);
// The whole run on the full value range.
void ResetZoom(HtView& view);
