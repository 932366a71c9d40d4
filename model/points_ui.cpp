// View points and junctions in the program: placing a view point, and the drawing of both.
#include <windows.h>

#include "model/points.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kPointColour = 0xCC0000;
// The point's dot spans these pixels from its left edge, 5 above and below its middle; the name
// starts right of it, 8 pixels above the middle.
constexpr int32_t kDotLeft = 7;
constexpr int32_t kDotRight = 17;
constexpr int32_t kDotHalfHeight = 5;
constexpr int32_t kNameLeft = 21;
constexpr int32_t kNameRise = 8;
// The junction's dot: from 3 pixels before its middle to 4 after (GDI excludes the far edge).
constexpr int32_t kJunctionDotBefore = 3;
constexpr int32_t kJunctionDotAfter = 4;

}  // namespace

void Point::OnInsert() {
  TakeFreeName();  // with A..Z all taken the point stays unnamed
  ChooseRandomColour();
  // The naming dialog comes with the block dialogs; until then the proposed name is taken as
  // accepted, so the point is never destroyed here.
  FitWidthToName();
}

void Point::Draw(CQelPainter* painter) {
  HDC dc = painter->dc;
  painter->SetBrush(kPointColour);
  painter->SetPenColor(kPointColour);
  const int32_t cy = y + height / 2;
  Ellipse(dc, x + kDotLeft, cy - kDotHalfHeight, x + kDotRight, cy + kDotHalfHeight);
  if (!name || !*name) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlack);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutW(dc, x + kNameLeft, cy - kNameRise, AsWide(name), static_cast<int>(StringLength(name)));
}

int Point::PropertyDialog(ChangeCallback, void*) {
  // The naming dialog comes with the block dialogs; until then it closes at once, as cancelled.
  return 0;
}

void LinkPoint::Draw(CQelPainter* painter) {
  HDC dc = painter->dc;
  const int32_t cx = x + width / 2;
  const int32_t cy = y + height / 2;
  painter->SetPen(PS_SOLID, 0, kBlack);
  MoveToEx(dc, x, cy, nullptr);
  LineTo(dc, x + width, cy);
  painter->SetBrush(kBlack);
  Ellipse(dc, cx - kJunctionDotBefore, cy - kJunctionDotBefore, cx + kJunctionDotAfter, cy + kJunctionDotAfter);
}

}  // namespace blk
