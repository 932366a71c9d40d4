// Progress bar: the bar covers its share of the inner width in the bar colour.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/progress_bar.h"
#include "ui/qel_messages.h"

namespace {

TEST(ProgressBar, BarCoversItsShareAndAnEmptyRangeShowsNone) {
  RecordingForm* form = MakeOwnerForm();
  struct Case {
    const char* name;
    int minimum, maximum, position;
    int barPixels;  // of the 200-pixel inner width
  } cases[] = {
      {"37 of 100", 0, 100, 37, 74},
      {"empty range", 50, 50, 30, 0},
      {"full", 0, 100, 100, 200},
  };
  for (const Case& c : cases) {
    auto* bar = new CQelProgressBar(form, MakePosition(10, 10), 204);
    bar->minimum = c.minimum;
    bar->maximum = c.maximum;
    bar->position = c.position;
    RedrawWindow(bar->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(bar->hwnd);
    // Row 3 lies above the text: only the bar or the ground shows there.
    const int y = 3;
    if (c.barPixels > 0) {
      EXPECT_EQ(GetPixel(dc, 2, y), bar->barColor) << c.name;
      EXPECT_EQ(GetPixel(dc, 2 + c.barPixels - 1, y), bar->barColor) << c.name;
    }
    if (c.barPixels < 200) {
      EXPECT_EQ(GetPixel(dc, 2 + c.barPixels, y), bar->backColor) << c.name;
      EXPECT_EQ(GetPixel(dc, 201, y), bar->backColor) << c.name;
    }
    ReleaseDC(bar->hwnd, dc);
    delete bar;
  }
  delete form;
}

}  // namespace
