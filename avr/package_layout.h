// The AVR dialog's drawing of a package without a window: quad or dual, the pitch, the body, and
// for each pin its place on the body edge, its stub and the zone a click finds it by. Text widths
// come from the caller, so the layout is the same as the one painted.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PackageRect {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

enum class PackageSide { Left, Bottom, Right, Top };

struct PackagePin {
  int32_t pin;  // 1 to the pin count
  PackageSide side;
  int x, y;     // the pin's centre on the body edge
  PackageRect stub;
  PackageRect zone;  // from the far end of the name to the far end of the number, one line high
};

struct PackageLayout {
  static constexpr int kBasePitch = 18;
  static constexpr int kMaxPitch = 25;
  static constexpr int kRoom = 300;        // kept free around the body when the pitch grows
  static constexpr int kDualHalfWidth = 50;
  static constexpr int kStubLength = 8;
  static constexpr int kStubHalfWidth = 3;
  static constexpr int kNumberGap = 3;     // inside the body
  static constexpr int kNameGap = 11;      // outside the body

  bool drawn = false;  // false: only the frame
  bool quad = false;
  int perSide = 0;
  int pitch = kBasePitch;
  PackageRect body = {};
  std::vector<PackagePin> pins;

  // The first pin whose zone holds the point, in drawing order; 0 for none.
  int32_t PinAt(int x, int y) const;
};

// "TQFP", "MLF" and "PLCC" exactly are quads; every other name is a dual in-line package.
bool IsQuadPackage(const char* packageName);

// Lays the package out in a view of width × height. `pinName`(pin) gives a pin's name text;
// `textWidth` measures a text and `textHeight` is one line's height. Nothing but the frame
// without a package name or with fewer than 4 pins.
PackageLayout LayOutPackage(int width, int height, const char* packageName, int32_t pinCount,
                            const std::function<std::string(int32_t)>& pinName,
                            const std::function<int(const std::string&)>& textWidth, int textHeight);
