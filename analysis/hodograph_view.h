// What the hodograph window does with its curves besides drawing them: the automatic scale, the
// zooms, the curve under the mouse and the data table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/hodograph.h"
#include "model/table_rows.h"

class CStream;
struct CircuitPlot;

enum { HODOGRAPH_HIT_CURVE = 0, HODOGRAPH_HIT_EKKU = 1 };

// The point of a curve nearest to the mouse.
struct HodographHit {
  const CircuitPlot* plot = nullptr;
  double re = 0.0;
  double im = 0.0;
  double magnitude = 0.0;
  double angle = 0.0;      // radians, atan2(im, re)
  double parameter = 0.0;  // ω on a hodograph, A on a -1/Wнч(A) curve
  int kind = HODOGRAPH_HIT_CURVE;
};

// The window's curves (a list each with a HodoCustomData, owned by the window), its plane and its
// two toggles: "Годограф" shows the hodographs, "-1/Wнч(A)" the curves of the nonlinear part.
class HodographView {
 public:
  // mx and my from 1 up to the largest |Re| and |Im| of every shown point of magnitude below
  // kHodographScaleReach; the scale min(W / 2.1 / mx, (H - 51) / 2.1 / my) for a client of
  // W x H. False, the scale kept, when that is not above 0.
  bool AutoScale(int32_t clientWidth, int32_t clientHeight);
  // The scale times the zoom factor for a positive wheel delta (or the zoom-in button), over it
  // for a negative one; false for 0 or a scale that would leave the double range.
  bool Zoom(int32_t delta);
  // A rubber band from the corner (x, y), symmetric about the centre of the picture: the scale
  // that makes the wider of its half sides fill the picture's half. False for a band through
  // the centre in both directions or a scale out of range.
  bool RubberBandScale(int32_t cornerX, int32_t cornerY);
  // The shown segment nearest to the pixel (x, y) within 10 pixels, the point interpolated along
  // it; a later segment wins only when strictly nearer.
  bool HitTest(int32_t x, int32_t y, HodographHit& hit) const;
  // The table of every curve's points and -1/Wнч(A) points (UTF-16, TAB, CR LF): one row per
  // point of the longest curve (GeneralTableCells), empty cells where a curve is shorter. False at
  // a short write.
  bool WriteTable(CStream* stream) const;

  const CircuitPlot* plots = nullptr;
  HodographPlane plane;
  bool showHodograph = true;
  bool showEkku = false;
};

// The view's data table as rows (see HodographView::WriteTable); it reads the curves as they are
// while it is written.
class HodographTable : public TableRows {
 public:
  explicit HodographTable(const HodographView& view);
  int64_t Count() const override { return 1 + points_; }
  void AppendRow(int64_t index, std::u16string& text) const override;
  int64_t MostChars() const override;

 private:
  std::vector<const CircuitPlot*> plots_;
  int64_t points_ = 0;  // of the longest curve
};
