// Drawing helpers on a memory bitmap: 3-D frame edges, text height, the soft shadow.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/draw_helpers.h"
#include "ui/image.h"

namespace {

struct Surface {
  Surface(int w, int h, COLORREF fill) {
    image.Create(w, h, 32);
    dc = image.GetDC();
    HBRUSH brush = CreateSolidBrush(fill);
    FillRectWithBrush(dc, 0, 0, w, h, brush);
    DeleteObject(brush);
  }
  ~Surface() { image.ReleaseDC(); }
  COLORREF At(int x, int y) {
    GdiFlush();
    return image.GetPixel(x, y);
  }
  CImage image;
  HDC dc;
};

TEST(DrawHelpers, Frame3DEdges) {
  Surface s(20, 20, 0xFFFFFF);
  HPEN oldPen = static_cast<HPEN>(GetCurrentObject(s.dc, OBJ_PEN));
  // Corners given in any order are normalised.
  DrawFrame3DColors(s.dc, 15, 15, 5, 5, 0x00FF00, 0x0000FF, 0xFF0000);
  struct Case {
    int x, y;
    COLORREF expected;
  } cases[] = {
      {5, 14, 0x0000FF}, {5, 5, 0x0000FF},  {13, 5, 0x0000FF},   // light: left edge up, top edge right
      {14, 6, 0xFF0000}, {14, 14, 0xFF0000}, {6, 14, 0xFF0000},  // dark: right edge down, bottom edge left
      {10, 10, 0x00FF00}, {15, 10, 0xFFFFFF}, {10, 15, 0xFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(s.At(c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), oldPen);

  Surface fillOnly(10, 10, 0xFFFFFF);
  DrawFrame3DColors(fillOnly.dc, 0, 0, 10, 10, 0x123456, kNoColor, kNoColor);
  EXPECT_EQ(fillOnly.At(0, 0), 0x123456u);
  EXPECT_EQ(fillOnly.At(9, 9), 0x123456u);
}

TEST(DrawHelpers, TextHeight) {
  Surface s(10, 10, 0xFFFFFF);
  EXPECT_EQ(GetTextHeight(s.dc, nullptr), 0);
  EXPECT_GT(GetTextHeight(s.dc, u"Схема"), 0);
}

TEST(DrawHelpers, SoftShadowFadesOutward) {
  Surface s(100, 100, 0xFFFFFF);
  const RECT card = {10, 10, 60, 60};
  DrawSoftShadow(s.dc, card);
  EXPECT_EQ(s.At(30, 30), 0xFFFFFFu);                 // inside: untouched
  const int nearEdge = GetRValue(s.At(60, 40));       // first pixel right of the card
  const int farther = GetRValue(s.At(64, 40));
  EXPECT_EQ(nearEdge, 255 * 206 / 256);
  EXPECT_LT(nearEdge, farther);
  EXPECT_EQ(s.At(67, 40), 0xFFFFFFu);                 // the outermost pixels stay
  EXPECT_EQ(s.At(60, 12), 0xFFFFFFu);                 // above the band's start
  EXPECT_LT(GetRValue(s.At(40, 60)), 255);            // the band below
  EXPECT_LT(GetRValue(s.At(61, 61)), 255);            // the corner
  EXPECT_EQ(s.At(12, 62), 0xFFFFFFu);                 // left of the lower band's start
}

}  // namespace

TEST(Colours, BlendColor) {
  EXPECT_EQ(BlendColor(0x102030, 0xF0E0D0, 0), 0x102030u);
  EXPECT_EQ(BlendColor(0x102030, 0xF0E0D0, 256), 0xF0E0D0u);
  EXPECT_EQ(BlendColor(0xFF000000 | 0x0000FF, 0x00FF00, 128), 0x007F7Fu) << "top byte is 0";
}
