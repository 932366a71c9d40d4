// Painting helpers of the framework's own look (see frame_paint.h).
#include "ui/frame_paint.h"

namespace {

// Selects a 1-pixel pen of a colour for its lifetime.
class ScopedPen {
 public:
  // Members initialise in declaration order, so pen_ must stay declared before saved_, whose
  // initialiser selects the pen into the DC.
  ScopedPen(HDC dc, COLORREF colour) : dc_(dc), pen_(CreatePen(PS_SOLID, 1, colour)), saved_(SelectObject(dc, pen_)) {}
  ~ScopedPen() {
    // The old pen goes back first, because GDI must not delete a pen while it is selected into a
    // DC.
    SelectObject(dc_, saved_);
    DeleteObject(pen_);
  }
  // A copy would restore and delete the same pen a second time.
  ScopedPen(const ScopedPen&) = delete;
  ScopedPen& operator=(const ScopedPen&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ saved_;
};

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A clockwise quarter arc of the circle in the box (inclusive corners) from one point to another.
void QuarterArc(HDC dc, int left, int top, int right, int bottom, int fromX, int fromY, int toX, int toY) {
  const int savedDirection = SetArcDirection(dc, AD_CLOCKWISE);
  // Arc leaves out the right and bottom edges of its box, so adding 1 makes those corners
  // inclusive.
  Arc(dc, left, top, right + 1, bottom + 1, fromX, fromY, toX, toY);
  SetArcDirection(dc, savedDirection);
}

TRIVERTEX Vertex(int x, int y, COLORREF c) {
  TRIVERTEX v = {};
  v.x = x;
  v.y = y;
  // COLOR16 channels span 16 bits, so each 8-bit value moves to the high byte: 0x80 becomes
  // 0x8000.
  v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
  v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
  v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
  v.Alpha = 0xFF00;
  return v;
}

}  // namespace

void FillSolidRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawLineColour(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  ScopedPen pen(dc, colour);
  Line(dc, x1, y1, x2, y2);
}

void FillGradientRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour1, COLORREF colour2, int mode) {
  if (colour1 == colour2) {
    FillSolidRect(dc, left, top, right, bottom, colour1);
    return;
  }
  TRIVERTEX v[2] = {Vertex(left, top, colour1), Vertex(right, bottom, colour2)};
  GRADIENT_RECT rect = {0, 1};
  // Any mode other than kGradientHorizontal fills vertically.
  GradientFill(dc, v, 2, &rect, 1, mode == kGradientHorizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void FillGradientStops(HDC dc, int left, int top, int right, int bottom, const COLORREF* colours,
                       const float* positions, int count) {
  bool allEqual = true;
  for (int j = 1; j < count; ++j) allEqual = allEqual && colours[j] == colours[0];
  // A count of zero or less draws nothing, and colours[0] is not read for the fill.
  if (count <= 1 || allEqual) {
    if (count >= 1) FillSolidRect(dc, left, top, right, bottom, colours[0]);
    return;
  }
  const float height = static_cast<float>(bottom - top);
  for (int j = 0; j + 1 < count; ++j) {
    // With top 10, bottom 31 and position 0.5 the edge is 20.5, cut to 20. A band's end and the
    // next band's start come from the same expression, so neighbours meet without gap or overlap.
    const int y1 = static_cast<int>(static_cast<float>(top) + height * positions[j]);
    const int y2 = static_cast<int>(static_cast<float>(top) + height * positions[j + 1]);
    if (y1 != y2) FillGradientRect(dc, left, y1, right, y2, colours[j], colours[j + 1], kGradientVertical);
  }
}

void FrameRectColor(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  ScopedPen pen(dc, colour);
  // Rectangle also fills with the current brush; the null brush keeps the inside untouched.
  HGDIOBJ savedBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, left, top, right, bottom);
  SelectObject(dc, savedBrush);
}

void DrawRoundFrame(HDC dc, int left, int top, int right, int bottom, int r, COLORREF colourA, COLORREF colourB,
                    int shadow) {
  const int d = 2 * r;
  {
    ScopedPen pen(dc, colourA);
    // Each arc runs clockwise between its two tangent points. With left 0, bottom 20 and r 3, the
    // box is (0, 14) to (6, 20) and the arc goes from (3, 20) to (0, 17).
    QuarterArc(dc, left, bottom - d, left + d, bottom, left + r, bottom, left, bottom - r);
    Line(dc, left, bottom - r, left, top + r);
    QuarterArc(dc, left, top, left + d, top + d, left, top + r, left + r, top);
    // LineTo omits its end pixel, so the extra 1 makes the line reach right - r, where the colourB
    // arc starts.
    Line(dc, left + r, top, right - r + 1, top);
  }
  {
    ScopedPen pen(dc, colourB);
    QuarterArc(dc, right - d, top, right, top + d, right - r, top, right, top + r);
    Line(dc, right, top + r, right, bottom - r + 1);
    QuarterArc(dc, right - d, bottom - d, right, bottom, right, bottom - r, right - r, bottom);
    // This side is drawn leftwards, so the end is moved by -1 to include left + r.
    Line(dc, right - r, bottom, left + r - 1, bottom);
  }
  if (shadow != kNoShadow) {
    ScopedPen pen(dc, static_cast<COLORREF>(shadow));
    Line(dc, right + 1, top + r, right + 1, bottom - r + 1);
    QuarterArc(dc, right - d + 1, bottom - d + 1, right + 1, bottom + 1, right + 1, bottom - r + 1, right - r + 1,
               bottom + 1);
    Line(dc, right - r, bottom + 1, left + r - 1, bottom + 1);
  }
}

void DrawRoundTabFrame(HDC dc, int left, int top, int right, int bottom, int r, COLORREF colourA, COLORREF colourB) {
  const int d = 2 * r;
  {
    ScopedPen pen(dc, colourA);
    // Drawn upwards from bottom - 1 to top + r. The right side stops at bottom - 1 too, as its end
    // is excluded, leaving row bottom to the body.
    Line(dc, left, bottom - 1, left, top + r - 1);
    QuarterArc(dc, left, top, left + d, top + d, left, top + r, left + r, top);
    Line(dc, left + r, top, right - r + 1, top);
  }
  ScopedPen pen(dc, colourB);
  QuarterArc(dc, right - d, top, right, top + d, right - r, top, right, top + r);
  Line(dc, right, top + r, right, bottom);
}
