// The package drawing's geometry: which names are quads, pins per side, the pitch at two view
// sizes, zones and the pin under a point, and what draws nothing.
#include "avr/package_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every character 6 pixels wide, lines 14 high; pin k is named "P" and k.
PackageLayout Lay(int w, int h, const char* package, int32_t pins) {
  return LayOutPackage(
      w, h, package, pins, [](int32_t pin) { return "P" + std::to_string(pin); },
      [](const std::string& text) { return 6 * static_cast<int>(text.size()); }, 14);
}

}  // namespace

TEST(PackageLayout, QuadsDualsAndNothing) {
  EXPECT_FALSE(Lay(600, 600, nullptr, 28).drawn) << "no package chosen";
  EXPECT_FALSE(Lay(600, 600, "PDIP", 3).drawn) << "fewer than 4 pins";
  for (const char* quad : {"TQFP", "MLF", "PLCC"}) EXPECT_TRUE(Lay(600, 600, quad, 32).quad) << quad;
  for (const char* dual : {"QFN", "tqfp", "PDIP"}) EXPECT_FALSE(Lay(600, 600, dual, 32).quad) << dual;
  PackageLayout tqfp32 = Lay(600, 600, "TQFP", 32);
  EXPECT_EQ(tqfp32.perSide, 8);
  EXPECT_EQ(tqfp32.pins.size(), 32u);
  PackageLayout tqfp30 = Lay(600, 600, "TQFP", 30);
  EXPECT_EQ(tqfp30.pins.size(), 28u) << "pins past 4n are not drawn";
  EXPECT_EQ(tqfp30.pins.back().pin, 28);
}

TEST(PackageLayout, PitchAndPlaces) {
  // 18·(8 + 2) + 300 = 480: a 450-px view keeps 18, a 600-px view grows to min(300/10, 25) = 25.
  EXPECT_EQ(Lay(450, 450, "TQFP", 32).pitch, 18);
  PackageLayout big = Lay(600, 600, "TQFP", 32);
  EXPECT_EQ(big.pitch, 25);
  EXPECT_EQ(big.body.left, 300 - 125);
  EXPECT_EQ(big.pins[0].side, PackageSide::Left);
  EXPECT_EQ(big.pins[0].y, 300 - 87);  // (8 - 1)·25 / 2 = 87 above the centre
  EXPECT_EQ(big.pins[8].side, PackageSide::Bottom);
  EXPECT_EQ(big.pins[8].x, 300 - 87);
  EXPECT_EQ(big.pins[16].side, PackageSide::Right);
  EXPECT_EQ(big.pins[16].y, 300 + 87) << "the right side goes up";
  EXPECT_EQ(big.pins[24].x, 300 + 87) << "the top goes from right to left";

  PackageLayout pdip = Lay(500, 400, "PDIP", 28);  // dual: 14 a side, only the height counts
  EXPECT_EQ(pdip.pitch, 18);
  EXPECT_EQ(pdip.body.left, 200);
  EXPECT_EQ(pdip.body.right, 300);
  EXPECT_EQ(pdip.pins[14].side, PackageSide::Right);
  EXPECT_EQ(pdip.pins[14].y, 200 + 13 * 18 / 2);
}

TEST(PackageLayout, ZonesFindPins) {
  PackageLayout pdip = Lay(500, 700, "PDIP", 28);
  const PackagePin& first = pdip.pins[0];  // left: name "P1" (12 px) outside, number "1" (6 px) inside
  EXPECT_EQ(first.zone.left, first.x - 11 - 12);
  EXPECT_EQ(first.zone.right, first.x + 3 + 6);
  EXPECT_EQ(pdip.PinAt(first.x - 20, first.y), 1);
  EXPECT_EQ(pdip.PinAt(first.x - 40, first.y), 0) << "beyond the name";
  EXPECT_EQ(pdip.PinAt(first.x, first.y + 7), 0) << "one line high, centred";
  EXPECT_EQ(pdip.PinAt(first.x, first.y + 6), 1);
  EXPECT_EQ(first.stub.left, first.x - 8);

  PackageLayout quad = Lay(600, 600, "TQFP", 32);
  const PackagePin& bottom = quad.pins[8];  // pin 9: "9" above the edge, "P9" below
  EXPECT_EQ(quad.PinAt(bottom.x, bottom.y - 5), 9);
  EXPECT_EQ(quad.PinAt(bottom.x, bottom.y + 20), 9);
  EXPECT_EQ(quad.PinAt(bottom.x, bottom.y + 24), 0);
  const PackagePin& top = quad.pins[24];  // pin 25: "P25" (18 px) above, "25" (12 px) below
  EXPECT_EQ(top.zone.top, top.y - 11 - 18);
  EXPECT_EQ(top.zone.bottom, top.y + 3 + 12);
}
