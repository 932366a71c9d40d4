// The phase-portrait window's view without windows: the two range bars with their pixel mapping,
// automatic scaling, zooming, the trajectory point under the mouse, the grid and the export table.
#pragma once
#include <vector>

#include "analysis/phase_portrait.h"
#include "analysis/plot_helpers.h"
#include "model/table_rows.h"

class CStream;

// The plot box's strips left of and below the grid, where the grid labels go.
namespace pp_margin {
constexpr int kLeft = 50;  // unless the labels of the horizontal lines need more
constexpr int kBottom = 20;
constexpr int kLabelGap = 2;  // the horizontal lines' labels end this far left of the strip's edge
constexpr int kLabelInset = 2;  // and start at least this far right of the picture's edge
}  // namespace pp_margin

// One range bar: the whole range and the shown range (its thumbs); the drawing uses the shown one.
struct PPAxis {
  double min = 0, max = 100;
  double lo = 0, hi = 100;
  // The shown range becomes [lo, hi]; the whole range widens to contain it.
  void Show(double newLo, double newHi);
  // Whole and shown range both become [lo, hi].
  void Set(double newLo, double newHi);
};

// The trajectory point under the mouse, interpolated along the nearest segment.
struct PPHit {
  double x = 0, y = 0, t = 0;
  const PPPlot* plot = nullptr;
};

// One grid line: its column (vertical lines) or row (horizontal lines), its value and its label.
using PPGridLine = AxisGridLine;

// One step of the pen along a trajectory: a move (no line) or a line to the pixel.
struct PPPenStep {
  bool line;
  int column, row;
};

struct PhasePortraitView {
  int width = 320, height = 320;  // the plot box at the last paint, W and H
  int left = pp_margin::kLeft;    // the strip of the horizontal lines' labels
  PPAxis x, y;

  // Pixels of a value on the shown ranges: x to int((x - xlo)·W/(xhi - xlo)), y to
  // H - int((y - ylo)·H/(yhi - ylo)); a zero span counts as +-1 around lo, pixels are clamped.
  int Column(double v) const;
  int Row(double v) const;
  // The values at a pixel, the inverse of the above (rubber band and wheel use them).
  double ColumnValue(double column) const;
  double RowValue(double row) const;
  // The pixel of a trajectory point; false for a point that is not finite (never drawn).
  bool PointPixel(const PPPlot::Item& point, int* column, int* row) const;

  // Both axes over every finite point of the list with a margin of a twentieth of the span (1 when
  // the span is below 1e-6); -1..1 on each axis when there is no point.
  void AutoScale(const PPPlot* plots);
  // Each axis: lo and hi move out (or in) by a quarter of the span; zooming out widens the whole range.
  void ZoomOut();
  void ZoomIn();
  // The wheel at (mx, my): each half span times 1.5 for delta < 0, divided by 1.5 for delta > 0,
  // centred on the value under the mouse; false (nothing changed) for delta 0.
  bool ZoomByWheel(int mx, int my, int delta);
  // A rubber band between two corners in either order: the whole and shown ranges become the
  // rectangle's; false when it has no width or no height.
  bool ZoomToRect(int x1, int y1, int x2, int y2);

  // The point of the segment nearest to (mx, my) within the snap distance, over every trajectory in
  // list order; the first of equally near segments wins. Segments with a non-finite end are skipped.
  bool HitTest(const PPPlot* plots, int mx, int my, PPHit* out) const;

  // The pen's path along a trajectory. A pixel is inside when 0 <= column < W and 0 <= row < H. The
  // first point, when inside, is the pen's start; for each further point, when it or the previous
  // one is inside, the pen moves to the previous one if that was outside and a line goes to the
  // point unless it is the previous pixel. A non-finite point is left out with both its segments.
  std::vector<PPPenStep> TrajectoryPath(const PPPlot& plot) const;

  // Grid lines of the shown ranges at multiples of the axis step, with their labels ("0" within a
  // quarter step of zero, all of an axis in one form with the digits its step needs): vertical ones
  // left of the left strip are skipped and the lines stop past column W; horizontal ones in the
  // bottom margin are skipped and the lines stop above row 0. None when the step is not finite
  // and positive.
  std::vector<PPGridLine> VerticalGridLines() const;
  std::vector<PPGridLine> HorizontalGridLines() const;
  // The left strip becomes wide enough for labels up to `widestLabel` pixels, never below 50.
  void FitLeftStrip(int widestLabel);
};

// A press and drag on the plot box: dragging starts once the mouse is more than the drag
// threshold away from the press point on either axis; the release zooms to the rectangle.
struct PPRubberBand {
  bool down = false, dragging = false;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  void Press(int x, int y);
  // True while dragging (the box shows the rectangle).
  bool Move(int x, int y);
  // Ends the press; true when the view was zoomed.
  bool Release(PhasePortraitView& view);
};

// The table of the trajectories in list order, UTF-16, TAB-separated, CR LF after each row: the
// labels (each followed by two TABs), "x\ty\tt" for each, then one row per point index with
// x, y and t (GeneralTableCells: "%g" where it reads back) or two TABs for a trajectory without
// that point. It reads the trajectories as they are while it is written.
class PortraitTable : public TableRows {
 public:
  explicit PortraitTable(const PPPlot* plots);
  int64_t Count() const override { return kHeadingRows + points_; }
  void AppendRow(int64_t index, std::u16string& text) const override;
  int64_t MostChars() const override;

 private:
  static constexpr int64_t kHeadingRows = 2;
  std::vector<const PPPlot*> plots_;
  int64_t points_ = 0;  // of the longest trajectory
};

// The whole table into the stream; false as soon as a write fails.
bool WriteExport(CStream& stream, const PPPlot* plots);
