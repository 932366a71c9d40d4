// Measuring, placing and drawing axis labels of the plotting windows.
#include "analysis/axis_labels.h"

#include <algorithm>
#include <cstddef>

#include "platform/wide.h"

// Text is measured in whatever font the device context holds, so the caller selects the font first
// and keeps it selected until drawing is done. Both drawing functions start with Place, which
// measures every label and hands the extents along the axis to PlaceAxisLabels. They then draw
// only the labels marked as shown and return the rectangles used. Row labels take an extra pass
// that moves them off crossing curves before anything is drawn.
SIZE MeasureLabel(HDC dc, const std::u16string& text) {
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, AsWide(text.c_str()), static_cast<int>(text.size()), &size);
  return size;
}

int WidestLabel(HDC dc, const std::vector<AxisGridLine>& lines) {
  int widest = 0;
  for (const AxisGridLine& line : lines) widest = std::max(widest, static_cast<int>(MeasureLabel(dc, line.label).cx));
  return widest;
}

void DrawLabelAt(HDC dc, const PlotRect& place, const std::u16string& text) {
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutW(dc, place.left, place.top, AsWide(text.c_str()), static_cast<int>(text.size()));
}

namespace {

// The lines' labels measured into `sizes` and placed along the axis (columns: a horizontal axis).
std::vector<AxisLabel> Place(HDC dc, const std::vector<AxisGridLine>& lines, std::vector<SIZE>& sizes, bool columns,
                             int low, int high, int gap) {
  std::vector<AxisLabel> labels;
  for (const AxisGridLine& line : lines) {
    sizes.push_back(MeasureLabel(dc, line.label));
    AxisLabel label;
    label.index = line.index;
    label.line = line.pixel;
    // Only the extent along the axis matters for spacing: the width under a horizontal axis, the
    // height beside a vertical one.
    label.size = columns ? sizes.back().cx : sizes.back().cy;
    labels.push_back(label);
  }
  // The order and count of labels must survive this call, because the callers pair labels[i] with
  // lines[i] and sizes[i].
  PlaceAxisLabels(labels, low, high, gap);
  return labels;
}

}  // namespace

std::vector<PlotRect> DrawColumnLabels(HDC dc, const std::vector<AxisGridLine>& lines, int top, int low, int high,
                                       int gap) {
  std::vector<SIZE> sizes;
  const std::vector<AxisLabel> labels = Place(dc, lines, sizes, true, low, high, gap);
  std::vector<PlotRect> drawn;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i].shown) continue;
    const PlotRect place = {labels[i].start, top, labels[i].start + sizes[i].cx, top + sizes[i].cy};
    DrawLabelAt(dc, place, lines[i].label);
    drawn.push_back(place);
  }
  return drawn;
}

std::vector<PlotRect> DrawRowLabels(HDC dc, const std::vector<AxisGridLine>& lines, int edge, bool rightAligned,
                                    int low, int high, int gap, const std::vector<PlotPolyline>& crossing, int reach,
                                    const std::vector<PlotPolyline>& axes) {
  std::vector<SIZE> sizes;
  const std::vector<AxisLabel> labels = Place(dc, lines, sizes, false, low, high, gap);
  std::vector<size_t> shown;
  std::vector<PlotRect> places;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i].shown) continue;
    // With edge 50 and a label 30 pixels wide, a right-aligned label covers columns 20 to 50 and
    // the other kind 50 to 80.
    const int left = rightAligned ? edge - sizes[i].cx : edge;
    // Maps a place back to its line: if the second of three labels is hidden, shown is {0, 2} and
    // places[1] belongs to lines[2].
    shown.push_back(i);
    places.push_back({left, labels[i].start, left + sizes[i].cx, labels[i].start + sizes[i].cy});
  }
  for (size_t k = 0; k < places.size() && !crossing.empty(); ++k) {
    // Copied afresh for each label, so that labels moved in earlier rounds count at their new
    // places. The label itself is taken out, or it would collide with its own rectangle.
    std::vector<PlotRect> others = places;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
    places[k] = PlaceRowLabelOffLines(places[k], lines[shown[k]].pixel, low, high, others, crossing, reach, axes);
  }
  // Drawing waits until every move is settled, since a later label is placed against the final
  // positions of the earlier ones.
  for (size_t k = 0; k < places.size(); ++k) DrawLabelAt(dc, places[k], lines[shown[k]].label);
  return places;
}
