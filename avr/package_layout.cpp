/*
 * Computes where a chip package and its pins go in a view, in pixels, and finds the pin under a
 * point. The name decides between four sides and two, the room decides the pitch, and each pin
 * then gets its edge point, stub and click zone from its side and its measured texts. Pin numbers
 * run counterclockwise from the upper end of the left side. The pin list is filled in that order,
 * and the hit test searches it in the same order.
 */
#include "avr/package_layout.h"

#include <algorithm>
#include <cstring>

// If a text line is higher than the pitch, neighbouring zones overlap and the lower pin number
// wins.
int32_t PackageLayout::PinAt(int x, int y) const {
  for (const PackagePin& pin : pins)
    if (pin.zone.Contains(x, y)) return pin.pin;
  return 0;
}

bool IsQuadPackage(const char* packageName) {
  if (!packageName) return false;
  return std::strcmp(packageName, "TQFP") == 0 || std::strcmp(packageName, "MLF") == 0 ||
         std::strcmp(packageName, "PLCC") == 0;
}

namespace {

// A side of n pins is n + 2 pitches long: n - 1 between the pins and one and a half beyond each
// end pin. For n = 8 and room 600, 18 * 10 + 300 = 480 fits, 300 / 10 gives 30, and the cap makes
// it 25. The result is never below the base pitch, even when the body is then larger than the
// view.
int PitchFor(int n, int room) {
  const int base = PackageLayout::kBasePitch;
  if (base * (n + 2) + PackageLayout::kRoom < room)
    return std::min((room - PackageLayout::kRoom) / (n + 2), PackageLayout::kMaxPitch);
  return base;
}

PackagePin PlacePin(int32_t pin, PackageSide side, int x, int y, int numberWidth, int nameWidth, int lineHeight) {
  using L = PackageLayout;
  // The far edge is computed as start plus lineHeight, not centre plus half, so an odd height
  // keeps its last pixel: 13 spans y - 6 to y + 7.
  const int half = lineHeight / 2;
  PackagePin p{pin, side, x, y, {}, {}};
  switch (side) {
    case PackageSide::Left:
      p.stub = {x - L::kStubLength, y - L::kStubHalfWidth, x, y + L::kStubHalfWidth};
      // With x = 100, a name 30 wide and a number 12 wide, the zone runs from 59 to 115.
      p.zone = {x - L::kNameGap - nameWidth, y - half, x + L::kNumberGap + numberWidth, y - half + lineHeight};
      break;
    case PackageSide::Right:
      p.stub = {x, y - L::kStubHalfWidth, x + L::kStubLength, y + L::kStubHalfWidth};
      p.zone = {x - L::kNumberGap - numberWidth, y - half, x + L::kNameGap + nameWidth, y - half + lineHeight};
      break;
    case PackageSide::Bottom:  // texts read upward: the number above the edge, the name below it
      p.stub = {x - L::kStubHalfWidth, y, x + L::kStubHalfWidth, y + L::kStubLength};
      p.zone = {x - half, y - L::kNumberGap - numberWidth, x - half + lineHeight, y + L::kNameGap + nameWidth};
      break;
    case PackageSide::Top:
      p.stub = {x - L::kStubHalfWidth, y - L::kStubLength, x + L::kStubHalfWidth, y};
      p.zone = {x - half, y - L::kNameGap - nameWidth, x - half + lineHeight, y + L::kNumberGap + numberWidth};
      break;
  }
  return p;
}

}  // namespace

PackageLayout LayOutPackage(int width, int height, const char* packageName, int32_t pinCount,
                            const std::function<std::string(int32_t)>& pinName,
                            const std::function<int(const std::string&)>& textWidth, int textHeight) {
  PackageLayout layout;
  if (!packageName || pinCount < 4) return layout;
  layout.drawn = true;
  layout.quad = IsQuadPackage(packageName);
  const int cx = width / 2, cy = height / 2;
  auto add = [&](int32_t pin, PackageSide side, int x, int y) {
    const int numberWidth = textWidth(std::to_string(pin));
    const int nameWidth = textWidth(pinName(pin));
    layout.pins.push_back(PlacePin(pin, side, x, y, numberWidth, nameWidth, textHeight));
  };
  if (layout.quad) {
    const int n = pinCount / 4;  // pins beyond 4n are not drawn
    // The body is square, so the smaller dimension limits it.
    const int p = PitchFor(n, std::min(width, height));
    // With 44 pins in a 600 by 600 view, n = 11, p = 300 / 13 = 23, e = 149 and start = 115: pin 1
    // lies at cy - 115 and pin 11 at cy + 115.
    const int e = (n + 2) * p / 2, start = (n - 1) * p / 2;
    layout.perSide = n;
    layout.pitch = p;
    layout.body = {cx - e, cy - e, cx + e, cy + e};
    for (int i = 0; i < n; ++i) add(1 + i, PackageSide::Left, cx - e, cy - start + i * p);
    for (int i = 0; i < n; ++i) add(n + 1 + i, PackageSide::Bottom, cx - start + i * p, cy + e);
    for (int i = 0; i < n; ++i) add(2 * n + 1 + i, PackageSide::Right, cx + e, cy + start - i * p);
    for (int i = 0; i < n; ++i) add(3 * n + 1 + i, PackageSide::Top, cx + start - i * p, cy - e);
  } else {
    const int n = pinCount / 2;
    // Only the height counts, as a dual body has a fixed width.
    const int p = PitchFor(n, height);
    const int l = (n + 2) * p / 2, start = (n - 1) * p / 2;
    layout.perSide = n;
    layout.pitch = p;
    layout.body = {cx - PackageLayout::kDualHalfWidth, cy - l, cx + PackageLayout::kDualHalfWidth, cy + l};
    for (int i = 0; i < n; ++i) add(1 + i, PackageSide::Left, layout.body.left, cy - start + i * p);
    // Runs upward, so the last pin faces pin 1: with 28 pins at pitch 18, pins 1 and 28 are both
    // at cy - 117.
    for (int i = 0; i < n; ++i) add(n + 1 + i, PackageSide::Right, layout.body.right, cy + start - i * p);
  }
  return layout;
}
