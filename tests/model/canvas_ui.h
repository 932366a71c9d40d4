// GUI test helper: a white 32-bit bitmap with a painter on it, for drawing blocks and schemes and
// reading back a few pixels; and the box around the pixels of a region that are not background.
#pragma once
#include <windows.h>

#include "ui/image.h"
#include "ui/painter.h"

constexpr COLORREF kCanvasWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// Named apart from the toolkit tests' simpler Canvas, which shares the test program (and, compiled
// in batches, a file): two classes of one name break the one-definition rule.
namespace drawing_test {

class PainterCanvas {
 public:
  PainterCanvas(int width, int height) {
    image.Create(width, height, 32);
    dc = image.GetDC();
    RECT all = {0, 0, width, height};
    HBRUSH white = CreateSolidBrush(kCanvasWhite);
    FillRect(dc, &all, white);
    DeleteObject(white);
    painter = new CQelPainter(dc);
  }
  ~PainterCanvas() {
    delete painter;
    image.ReleaseDC();
  }
  PainterCanvas(const PainterCanvas&) = delete;
  PainterCanvas& operator=(const PainterCanvas&) = delete;

  COLORREF At(int x, int y) const {
    GdiFlush();
    return image.GetPixel(x, y);
  }
  // Pixels of the rectangle [left, right) × [top, bottom) that are not white.
  int CountInk(int left, int top, int right, int bottom) const {
    GdiFlush();
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += image.GetPixel(x, y) != kCanvasWhite;
    return count;
  }
  // The box around the non-white pixels of the rectangle (right and bottom exclusive); empty
  // (left >= right) when there are none.
  RECT InkBox(int left, int top, int right, int bottom) const {
    GdiFlush();
    RECT box = {right, bottom, left, top};
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (image.GetPixel(x, y) != kCanvasWhite) {
          if (x < box.left) box.left = x;
          if (y < box.top) box.top = y;
          if (x + 1 > box.right) box.right = x + 1;
          if (y + 1 > box.bottom) box.bottom = y + 1;
        }
    return box;
  }

  // Whether any pixel of the box has exactly this colour (solid parts of text have the text's own).
  bool HasColour(const RECT& box, COLORREF colour) const {
    GdiFlush();
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (image.GetPixel(x, y) == colour) return true;
    return false;
  }

  CImage image;
  HDC dc = nullptr;
  CQelPainter* painter = nullptr;
};

}  // namespace drawing_test

using drawing_test::PainterCanvas;
