// The view of a transient-process window without windows: the value scales of its curves, the
// mappings between time/value and bitmap pixels, the curve under the mouse, and zooming.
#pragma once
#include "analysis/transient_run.h"

// Pixel coordinates are clamped into this range before any conversion to int, so that an extreme
// zoom or a diverging run never reaches GDI with a value it cannot take.
constexpr double kMaxPlotPixel = 134217728.0;  // 2^27

// Margins of the plot area inside the bitmap (the axes' labels and arrows live there).
namespace plot_margin {
constexpr int kLeft = 50;       // column of viewStart
constexpr int kRightTotal = 60;  // W - 60 columns between viewStart and viewEnd
constexpr int kBottom = 30;     // row of viewMin above the bottom
constexpr int kVerticalTotal = 50;
constexpr int kBandInner = 20;  // a band's rows between its minimum and maximum: h - 20
constexpr int kBandBottom = 10;
}  // namespace plot_margin

struct HtView {
  int width = 0, height = 0;  // the bitmap's size, W and H
  double rangeMin = 0, rangeMax = 1.0, rangeMagnitude = 1.0;
  double viewMin = 0, viewMax = 1.0;
  double viewStart = 0, viewEnd = 10.0;
  bool separate = false;
  double time = 0;   // the model time reached
  double step = 0.1;
};

// The common value range of the curves and every curve's absMax; the value view becomes the range.
void ComputeScales(HtView& view, ArrayOf<HtPlot*>& plots);

// Rounds a pixel coordinate computed in double, clamped to +-2^27; NaN gives 0.
int ClampPixel(double v);
// The span of lo..hi for a mapping: a zero, negative or non-finite span becomes 2 (+-1 around lo).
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
