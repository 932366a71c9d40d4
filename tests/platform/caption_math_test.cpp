// Own-caption arithmetic: hit tests of the plain and the ribbon caption, caption-button places.
#include "platform/caption_math.h"

#include <gtest/gtest.h>

using namespace caption;

// With a bar of 26 rows and an icon of 16, rows 4 to 25 are decided here, and the icon box covers
// x 5 to 19 and y 4 to 15. The cases sit on both sides of each of these limits.
TEST(CaptionHitTest, EdgeStripIconBoxAndBar) {
  struct Case {
    const char* name;
    int x, y, expected;
  } cases[] = {
      {"left strip inside the bar is caption", 4, 10, kHitCaption},
      {"left strip at x 0", 0, 4, kHitCaption},
      {"left strip above the bar's top strip", 2, 3, kHitUndecided},
      {"left strip below the bar", 3, 26, kHitUndecided},
      {"top strip", 100, 3, kHitUndecided},
      {"top strip over the icon", 10, 0, kHitUndecided},
      {"icon box", 5, 4, kHitSystemMenu},
      {"icon box corner", 19, 15, kHitSystemMenu},
      {"right of the icon box", 20, 10, kHitCaption},
      {"below the icon box", 10, 16, kHitCaption},
      {"last bar row", 300, 25, kHitCaption},
      {"below the bar", 300, 26, kHitUndecided},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionHitTest(c.x, c.y, 26, 16), c.expected) << c.name;
  // Without an icon there is no icon box.
  EXPECT_EQ(CaptionHitTest(5, 5, 26, 0), kHitCaption);
}

// The sum is 148, so x 147 is still client and 148 is caption. The point 10, 10, the system menu
// in the plain caption, belongs to the client here.
TEST(CaptionHitTest, RibbonTakesApplicationButtonAndQuickAccess) {
  // Quick-access bar from 47, 90 wide, 22 high: client up to x < 47 + 90 + 11.
  struct Case {
    int x, y, expected;
  } cases[] = {
      {4, 4, kHitClient},       {10, 10, kHitClient},     {147, 20, kHitClient},  {148, 20, kHitCaption},
      {3, 10, kHitCaption},     {100, 3, kHitUndecided},  {100, 26, kHitUndecided},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(RibbonCaptionHitTest(c.x, c.y, 26, 16, 47, 90, 22), c.expected) << "case " << i;
  }
}

TEST(CaptionButtons, PlacedFromTheRightAndNegativeInANarrowForm) {
  const int widths[3] = {36, 36, 36};
  // Places run from the right edge with 4 pixels kept free: 800 - 4 - 36 = 760, then 36 less for
  // each next button. The total is 3 * 36 + 4 = 112.
  CaptionButtonPlaces p = PlaceCaptionButtons(800, widths);
  EXPECT_EQ(p.x[0], 760);
  EXPECT_EQ(p.x[1], 724);
  EXPECT_EQ(p.x[2], 688);
  EXPECT_EQ(p.buttonsWidth, 112);
  EXPECT_EQ(p.childX[0], 771);
  EXPECT_EQ(p.childX[1], 746);
  EXPECT_EQ(p.childX[2], 721);

  p = PlaceCaptionButtons(100, widths);
  EXPECT_EQ(p.x[0], 60);
  // Not clamped at the left edge: 100 - 4 - 3 * 36 = -12.
  EXPECT_EQ(p.x[2], -12);
  EXPECT_EQ(p.buttonsWidth, 112);

  // A width of -1 marks an absent button that takes no room: 400 - 4 - 30 = 366, then 366 - 30 =
  // 336, and the total is 2 * 30 + 4 = 64.
  const int withoutMaximize[3] = {30, -1, 30};
  p = PlaceCaptionButtons(400, withoutMaximize);
  EXPECT_EQ(p.x[0], 366);
  EXPECT_EQ(p.x[2], 336);
  EXPECT_EQ(p.buttonsWidth, 64);
}
