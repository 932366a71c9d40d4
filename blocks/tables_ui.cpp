// The table blocks' program-side operations: the table a newly placed block starts with, and
// their pictures (the characteristic or a waveform beside a small table icon).
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "blocks/block_pictures_ui.h"
#include "blocks/tables.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kTableFill = 0xCCFFCC;
constexpr COLORREF kShadowInk = 0x33CC33;
constexpr COLORREF kIconInk = 0x009900;
constexpr COLORREF kIconFill = 0xFFFFFF;
constexpr int kCurvePen = 2;
// Scales never shrink below this, so a table of zeros draws flat instead of dividing by zero.
constexpr double kSmallestScale = 1e-4;
// The icon: a 16-pixel grid, rows 3 pixels apart, one column line 7 pixels in.
constexpr int kIconSize = 16;
constexpr int kIconRowGap = 3;
constexpr int kIconRows = 4;
constexpr int kIconColumn = 7;

// The small table: a white grid with four row lines and one column line.
void DrawTableIcon(CQelPainter* painter, int left, int top) {
  painter->SetPen(PS_SOLID, 1, kIconInk);
  painter->SetBrush(kIconFill);
  HDC dc = painter->dc;
  Rectangle(dc, left, top, left + kIconSize, top + kIconSize);
  for (int row = 1; row <= kIconRows; ++row) DrawLine(dc, left, top + row * kIconRowGap, left + kIconSize, top + row * kIconRowGap);
  DrawLine(dc, left + kIconColumn, top, left + kIconColumn, top + kIconSize);
}

// Joins `to` from the pen's place: across then up or down for a step table, straight otherwise.
void JoinPoint(HDC dc, POINT from, POINT to, bool linear) {
  if (!linear) LineTo(dc, to.x, from.y);
  LineTo(dc, to.x, to.y);
}

}  // namespace

void TabletNonlinear::OnInsert() { InsertDefaultPoints(); }
void TabletGenerator::OnInsert() { InsertDefaultPoints(); }

void TabletNonlinear::Draw(CQelPainter* painter) {
  DrawBox(painter, kTableFill);
  DrawAxes(painter);
  HDC dc = painter->dc;
  painter->SetPen(PS_SOLID, 1, kShadowInk);
  DrawPolyline(dc, {{x + 20, y + 5}, {x + 20, y + 20}, {x + 5, y + 20}});

  // A cell that failed to evaluate (NaN or an infinity) has no place on the sketch: it is left out
  // and does not set the scales.
  std::vector<POINT2D> finite;
  for (int32_t i = 0; i < table.count; ++i)
    if (std::isfinite(table.points[i].x) && std::isfinite(table.points[i].y)) finite.push_back(table.points[i]);
  double f = kSmallestScale, e = kSmallestScale;
  for (const POINT2D& p : finite) {
    f = std::max(f, std::fabs(p.x));
    e = std::max(e, std::fabs(p.y));
  }
  const double g = height / 2 - 13;
  const int cx = x + width / 2, cy = y + height / 2;
  painter->SetPen(PS_SOLID, kCurvePen, kInkBlue);
  // One half of the figure: `side` 1 draws the points as they are, -1 mirrored through the origin.
  auto drawHalf = [&](int side, bool fromOrigin) {
    if (finite.empty()) return;
    auto place = [&](const POINT2D& p) {
      return POINT{cx + side * PixelOf(std::trunc(g * p.x / f)), cy - side * PixelOf(std::trunc(g * p.y / e))};
    };
    POINT at = place(finite[0]);
    size_t next = 1;
    if (fromOrigin) {
      MoveToEx(dc, cx, cy, nullptr);
      JoinPoint(dc, {cx, cy}, at, linear);
    } else {
      MoveToEx(dc, symmetric ? at.x : at.x - 3, at.y, nullptr);
      LineTo(dc, at.x, at.y);
    }
    for (; next < finite.size(); ++next) {
      const POINT to = place(finite[next]);
      JoinPoint(dc, at, to, linear);
      at = to;
    }
    LineTo(dc, cx + side * (height / 2 - 9), at.y);
  };
  if (symmetric) {
    const bool fromOrigin = !finite.empty() && finite[0].x > 0;
    drawHalf(1, fromOrigin);
    drawHalf(-1, fromOrigin);
  } else {
    drawHalf(1, false);
  }
  DrawTableIcon(painter, x + 4, y + 4);
}

void TabletGenerator::Draw(CQelPainter* painter) {
  DrawEllipse(painter);
  painter->SetPen(PS_SOLID, 1, kInkBlue);
  static constexpr int kRise[] = {0, 8, 4, 10, 12, 0, 6, 0};
  POINT sketch[8];
  for (int i = 0; i < 8; ++i) sketch[i] = {x + 8 + 5 * i, y + 36 - kRise[i]};
  Polyline(painter->dc, sketch, 8);
  DrawTableIcon(painter, x + 10, y + 10);
}

}  // namespace blk
