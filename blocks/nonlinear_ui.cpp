// The nonlinear blocks' pictures: axes with the characteristic drawn in a thick blue line, and
// the friction block's picture.
#include <windows.h>

#include <cmath>
#include <utility>

#include "blocks/block_pictures_ui.h"
#include "blocks/nonlinear.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kNonlinearFill = 0xCCFFCC;
constexpr int kCharacteristicPen = 2;
constexpr int kFrictionPicture = 192;
// A threshold or level within this of zero is drawn at the axis.
constexpr double kNearZero = 1e-12;
// The limit's knees fold onto the origin for a bound this close to zero.
constexpr double kLimitNearZero = 1e-5;

// The characteristic's frame: cx, cy the middle, h2 half the height, m the output levels' height.
struct Frame {
  int cx, cy, h2, m;
  Frame(const Block& block, int margin)
      : cx(block.x + block.width / 2), cy(block.y + block.height / 2), h2(block.height / 2), m(h2 - margin) {}
  int Level(double v) const { return v < -kNearZero ? cy + m : v > kNearZero ? cy - m : cy; }
  // cx moved `offset` pixels the way v lies from zero.
  int Abscissa(double v, int below, int above) const {
    return v < -kNearZero ? cx + below : v > kNearZero ? cx + above : cx;
  }
};

bool NearZero(double v) { return std::fabs(v) < kNearZero; }

// Box and axes, then the thick blue pen for the characteristic.
void BeginCharacteristic(Block* block, CQelPainter* painter) {
  block->DrawBox(painter, kNonlinearFill);
  block->DrawAxes(painter);
  painter->SetPen(PS_SOLID, kCharacteristicPen, kInkBlue);
}

}  // namespace

void LimitBlock::Draw(CQelPainter* painter) {
  BeginCharacteristic(this, painter);
  const Frame f(*this, 14);
  POINT low = {f.cx - f.h2 + 20, y + 2 * f.h2 - 20};
  if (std::fabs(lower) < kLimitNearZero) low = {f.cx, f.cy};
  POINT high = {f.cx + f.h2 - 20, y + 20};
  if (std::fabs(upper) < kLimitNearZero) high = {f.cx, f.cy};
  DrawPolyline(painter->dc, {{f.cx - f.h2 + 10, low.y}, low, high, {f.cx + f.h2 - 9, high.y}});
}

void DeadZoneBlock::Draw(CQelPainter* painter) {
  BeginCharacteristic(this, painter);
  const Frame f(*this, 14);
  const bool a0 = NearZero(lower), b0 = NearZero(upper);
  DrawPolyline(painter->dc, {{f.cx - f.h2 + (a0 ? 10 : 5), y + 2 * f.h2 - 10},
                             {a0 ? f.cx : f.cx - 5, f.cy},
                             {b0 ? f.cx : f.cx + 5, f.cy},
                             {f.cx + f.h2 - (b0 ? 9 : 4), y + 9}});
}

void Relay2::Draw(CQelPainter* painter) {
  BeginCharacteristic(this, painter);
  const Frame f(*this, 14);
  const int s = f.Abscissa(threshold, -5, 5);
  const int l = f.Level(left), r = f.Level(right);
  DrawPolyline(painter->dc, {{f.cx - f.m, l}, {s, l}, {s, r}});
  DrawPolyline(painter->dc, {{s - 1, r}, {f.cx + f.m + 1, r}});
}

void Relay3::Draw(CQelPainter* painter) {
  BeginCharacteristic(this, painter);
  const Frame f(*this, 14);
  int sa = f.Abscissa(leftThreshold, -5, 5);
  int sb = f.cx;
  if (rightThreshold > kNearZero) {
    sb = sa == f.cx + 5 ? f.cx + 10 : f.cx + 5;
  } else if (rightThreshold < -kNearZero) {
    sb = f.cx - 5;
    sa = f.cx - 10;
  }
  const int l = f.Level(left), r = f.Level(right);
  DrawPolyline(painter->dc, {{f.cx - f.m, l}, {sa + 1, l}, {sa, f.cy}});
  DrawPolyline(painter->dc, {{sa - 1, f.cy}, {sb, f.cy}, {sb, r}, {sb - 1, r}, {f.cx + f.m + 1, r}});
}

void HistRelay2::Draw(CQelPainter* painter) {
  BeginCharacteristic(this, painter);
  const Frame f(*this, 14);
  // The loop between release (sa) and switch-on (sb) is at least 6 pixels wide.
  int sa = f.Abscissa(releaseThreshold, -3, 4);
  int sb = f.cx;
  if (switchOnThreshold < -kNearZero) {
    sb = f.cx - 3;
    if (sb - sa < 6) sa = sb - 6;
  } else if (switchOnThreshold > kNearZero) {
    sb = f.cx + 4;
    if (sb - sa < 6) sb = sa + 6;
  } else if (f.cx - sa < 6) {
    sa = f.cx - 6;
  }
  const int l = f.Level(left), r = f.Level(right);
  DrawPolyline(painter->dc, {{f.cx - f.m, l}, {sb, l}, {sb, r}, {sa, r}, {sa, l}});
  DrawPolyline(painter->dc, {{sb, r}, {f.cx + f.m + 1, r}});
}

void HistRelay3::Draw(CQelPainter* painter) {
  BeginCharacteristic(this, painter);
  const Frame f(*this, 12);
  int la = f.Abscissa(leftSwitchOn, -7, 7);
  int ld = f.cx;
  if (rightSwitchOn > kNearZero) {
    ld = la == f.cx + 7 ? f.cx + 14 : f.cx + 7;
  } else if (rightSwitchOn < -kNearZero) {
    ld = f.cx - 5;
    la = f.cx - 16;
  }
  const int l = f.Level(left), r = f.Level(right);
  HDC dc = painter->dc;
  DrawPolyline(dc, {{f.cx - f.m, l}, {la + 3, l}, {la + 3, f.cy}, {la - 3, f.cy}, {la - 3, l}});
  DrawPolyline(dc, {{la + 3, f.cy}, {ld + 3, f.cy}, {ld + 3, r}, {ld - 3, r}, {ld - 3, f.cy}});
  DrawPolyline(dc, {{ld + 3, r}, {f.cx + f.m + 1, r}});
}

void Luft::Draw(CQelPainter* painter) {
  BeginCharacteristic(this, painter);
  const Frame f(*this, 14);
  HDC dc = painter->dc;
  DrawLine(dc, f.cx - f.h2 + 17, y + 2 * f.h2 - 14, f.cx + f.h2 - 11, y + 14);
  DrawLine(dc, f.cx - f.h2 + 11, y + 2 * f.h2 - 14, f.cx + f.h2 - 17, y + 14);
  // Five dashes climbing between the two lines: the play.
  painter->SetPen(PS_SOLID, 1, kInkBlue);
  for (int i = 0; i < 5; ++i) DrawLine(dc, f.cx - 15 + 6 * i, f.cy + 12 - 6 * i, f.cx - 9 + 6 * i, f.cy + 12 - 6 * i);
}

void Quant::Draw(CQelPainter* painter) {
  DrawBox(painter, kNonlinearFill);
  DrawAxes(painter);
  const Frame f(*this, 14);
  painter->SetBrush(kInkBlue);
  HBRUSH brush = static_cast<HBRUSH>(GetCurrentObject(painter->dc, OBJ_BRUSH));
  // The staircase in 6-pixel steps, rounded as the block rounds; columns 2 pixels wide.
  auto level = [this](int i) {
    switch (rounding) {
      case kDown: return 6 * static_cast<int>(std::floor(i / 6.0));
      case kUp: return 6 * static_cast<int>(std::ceil(i / 6.0));
      case kTowardZero: return 6 * (i / 6);
      default: return 6 * static_cast<int>(std::floor(i / 6.0 + 0.5));
    }
  };
  int previous = level(10 - f.h2);
  for (int i = 10 - f.h2; i <= f.h2 - 10; ++i) {
    const int current = level(i);
    RECT column = {f.cx + i - 1, f.cy - current - 1, f.cx + i + 1, f.cy - previous + 1};
    if (column.bottom < column.top) std::swap(column.top, column.bottom);
    FillRect(painter->dc, &column, brush);
    previous = current;
  }
}

void Friction::Draw(CQelPainter* painter) {
  DrawBox(painter, kNonlinearFill);
  const int cx = x + width / 2 + 20, cy = y + height / 2 - 5;
  const SIZE picture = KeptPictureSize(kFrictionPicture);
  const int top = cy - picture.cy / 2;
  DrawKeptPicture(painter->dc, kFrictionPicture, cx - picture.cx / 2, top);
  DrawTextCentred(painter->dc, cx, top + picture.cy + 2, u"Трение", kInkBlack);
}

}  // namespace blk
