// Drawing the plotting windows' axis labels: measured in the font selected into the device
// context, placed by PlaceAxisLabels (moved inside their room, thinned where they would meet) and
// drawn; the rectangles drawn come back for placing titles clear of them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "analysis/plot_helpers.h"

// The text's width and height in the DC's font.
SIZE MeasureLabel(HDC dc, const std::u16string& text);
// The widest of the lines' labels, in pixels.
int WidestLabel(HDC dc, const std::vector<AxisGridLine>& lines);
// Labels of vertical grid lines (a horizontal axis): centred under their columns with their tops at
// row `top`, kept within the columns [low, high) and `gap` pixels apart.
std::vector<PlotRect> DrawColumnLabels(HDC dc, const std::vector<AxisGridLine>& lines, int top, int low, int high,
                                       int gap);
// Labels of horizontal grid lines (a vertical axis): centred on their rows, kept within the rows
// [low, high) and `gap` pixels apart; each ends at column `edge` (rightAligned) or starts there.
// A label that one of `crossing` (an axis or a curve drawn over the labels) would strike through
// moves off its row (PlaceRowLabelOffLines, `reach` pixels from the lines) where it meets no other;
// off `axes` (the axes among `crossing`) at least, when the curves leave it no such place.
std::vector<PlotRect> DrawRowLabels(HDC dc, const std::vector<AxisGridLine>& lines, int edge, bool rightAligned,
                                    int low, int high, int gap, const std::vector<PlotPolyline>& crossing = {},
                                    int reach = 0, const std::vector<PlotPolyline>& axes = {});
// The text with its top left corner at the rectangle's.
void DrawLabelAt(HDC dc, const PlotRect& place, const std::u16string& text);
