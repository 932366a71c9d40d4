// The moving average's and the range block's pictures.
#include <windows.h>

#include "blocks/block_pictures_ui.h"
#include "blocks/moving_average.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kFill = 0xCCFFCC;
constexpr int kCharacteristicPen = 2;
// A bound or level within this of zero is drawn at the axis.
constexpr double kNearZero = 1e-8;
// Steps stand 6 pixels from the axis, levels 16; coinciding ones are pulled apart.
constexpr int kStepOffset = 6;
constexpr int kLevelOffset = 16;

int Place(double v, int centre, int offset) { return v < -kNearZero ? centre - offset : v > kNearZero ? centre + offset : centre; }

}  // namespace

void MA::Draw(CQelPainter* painter) {
  DrawBox(painter, kFill);
  DrawTextCentred(painter->dc, x + width / 2, y + height / 2 - 8, u"МА", kInkBlue);
}

void Inrange::Draw(CQelPainter* painter) {
  DrawBox(painter, kFill);
  DrawAxes(painter);
  const int cx = x + width / 2, cy = y + height / 2;
  int xa = Place(lower, cx, kStepOffset), xb = Place(upper, cx, kStepOffset);
  if (xa == xb) {
    if (xa < cx) {
      xa -= 2 * kStepOffset;
    } else if (xa > cx) {
      xb += 2 * kStepOffset;
    } else {
      xb += kStepOffset;
      xa -= kStepOffset;
    }
  }
  // Screen y grows downwards: a positive level stands above the middle.
  int ya = Place(-inactive, cy, kLevelOffset), yb = Place(-active, cy, kLevelOffset);
  if (ya == yb) {
    if (ya < cy) {
      ya -= kLevelOffset;
    } else if (ya > cy) {
      yb += kLevelOffset;
    } else {
      ya += kLevelOffset / 2;
      yb -= kLevelOffset / 2;
    }
  }
  painter->SetPen(PS_SOLID, kCharacteristicPen, kInkBlue);
  DrawPolyline(painter->dc, {{cx - 25, ya}, {xa, ya}, {xa, yb}, {xb, yb}, {xb, ya}, {cx + 26, ya}});
}

}  // namespace blk
