// CQelTrackBar: a slider drawn by the toolkit (sunken groove, ticks, five-sided thumb) holding a
// double between a minimum and a maximum; every change posts WM_COMMAND to the owner form.
#pragma once
#include "platform/layout_math.h"
#include "ui/control.h"

class CQelContainer;

class CQelTrackBar : public CQelControl {
 public:
  // The position and size are fixed (auto-placed, 200 x 24); the value is stored unclamped.
  CQelTrackBar(CQelContainer* parent, int, int, int, int, int, double minimumValue, double maximumValue,
               double initialValue, int);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Clamps x into [minimum, maximum]; a change repaints the thumb and posts WM_COMMAND.
  void SetValue(double x);
  void UpdateMetrics();
  int ValueToPixel(double v) const;
  RECT GetThumbRect() const;

  double value;
  double minimum;
  double maximum;
  int trackStart = 0;
  int trackEnd = 0;
  int axis = 0;
  bool dragging = false;
  int dragOffset = 0;
  bool shiftHeld = false;
  double rangeStart = 0, rangeEnd = 0;
  bool rangeMarking = false;
  bool vertical = false;
  bool logarithmic = false;  // readers show exp(value)
  double step;
  double tickOrigin;

  static constexpr int kWidth = 200;
  static constexpr int kHeight = 24;

 private:
  void Paint();
  void UpdateRange();
  layout::TrackGeometry Geometry() const { return {trackStart, trackEnd, axis}; }
};
