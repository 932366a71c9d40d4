// Small drawing helpers (see draw_helpers.h).
#include "ui/draw_helpers.h"

#include <algorithm>

#include "model/text.h"
#include "platform/layout_math.h"
#include "platform/wide.h"

// Paints onto a device context the caller supplies, reads and moves window scroll bars, and mixes
// colours; nothing is kept between calls, and GDI objects made for a drawing are released before
// it returns. The colour version of the frame only makes the brush and pens and hands them to the
// handle version. The shadow is two bands, each copied from the context into a bitmap, scaled
// pixel by pixel by a weight and copied back. The background must therefore be painted before the
// shadow, and shading the same place twice darkens it twice.
void FillRectWithBrush(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, brush);
}

int GetTextHeight(HDC dc, const char16_t* text) {
  if (!text) return 0;
  // Zeroed first, so a failed measurement gives height 0.
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, AsWide(text), static_cast<int>(StringLength(text)), &size);
  return size.cy;
}

void DrawFrame3D(HDC dc, int x1, int y1, int x2, int y2, HBRUSH fill, HPEN light, HPEN dark) {
  // The corners may come in either order; the edges below rely on left <= right and top <= bottom.
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (fill) {
    // The fill gives up one pixel on each side that gets a line: 0,0,10,5 with both pens fills
    // 1,1,9,4.
    RECT inside = {left + (light ? 1 : 0), top + (light ? 1 : 0), right - (dark ? 1 : 0), bottom - (dark ? 1 : 0)};
    FillRect(dc, &inside, fill);
  }
  HGDIOBJ oldPen = GetCurrentObject(dc, OBJ_PEN);
  if (light) {
    SelectObject(dc, light);
    MoveToEx(dc, left, bottom - 1, nullptr);
    // LineTo leaves out its end point, so the top line stops at right - 2 and the right-hand
    // column is left to the dark pen.
    LineTo(dc, left, top);
    LineTo(dc, right - 1, top);
  }
  if (dark) {
    SelectObject(dc, dark);
    MoveToEx(dc, right - 1, top - 1, nullptr);
    LineTo(dc, right - 1, bottom - 1);
    LineTo(dc, left, bottom - 1);
  }
  // The caller's pen goes back in before returning, which also lets DrawFrame3DColors delete its
  // pens: GDI does not delete a pen still selected into a DC.
  SelectObject(dc, oldPen);
}

void DrawFrame3DColors(HDC dc, int x1, int y1, int x2, int y2, int fill, int light, int dark) {
  HBRUSH brush = fill != kNoColor ? CreateSolidBrush(static_cast<COLORREF>(fill)) : nullptr;
  HPEN lightPen = light != kNoColor ? CreatePen(PS_SOLID, 1, static_cast<COLORREF>(light)) : nullptr;
  HPEN darkPen = dark != kNoColor ? CreatePen(PS_SOLID, 1, static_cast<COLORREF>(dark)) : nullptr;
  DrawFrame3D(dc, x1, y1, x2, y2, brush, lightPen, darkPen);
  if (brush) DeleteObject(brush);
  if (lightPen) DeleteObject(lightPen);
  if (darkPen) DeleteObject(darkPen);
}

void FillVerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  TRIVERTEX v[2] = {};
  v[0].x = rect.left;
  v[0].y = rect.top;
  // TRIVERTEX channels are 16 bits wide, so the 8-bit value goes into the high byte: 0x80 becomes
  // 0x8000.
  v[0].Red = static_cast<COLOR16>(GetRValue(top) << 8);
  v[0].Green = static_cast<COLOR16>(GetGValue(top) << 8);
  v[0].Blue = static_cast<COLOR16>(GetBValue(top) << 8);
  v[1].x = rect.right;
  v[1].y = rect.bottom;
  v[1].Red = static_cast<COLOR16>(GetRValue(bottom) << 8);
  v[1].Green = static_cast<COLOR16>(GetGValue(bottom) << 8);
  v[1].Blue = static_cast<COLOR16>(GetBValue(bottom) << 8);
  GRADIENT_RECT g = {0, 1};
  GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

// The caller owns the returned bitmap and must delete it; the pixel memory goes with it.
HBITMAP CreateTopDownDib(HDC dc, int width, int height, void** bits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  if (dib && !*bits) {
    DeleteObject(dib);
    dib = nullptr;
  }
  return dib;
}

// Darkening per pixel of distance from the rectangle: six steps from 206/256 to 248/256, the two
// outermost pixels unchanged.
static const int kShadowLevels[kShadowWidth] = {206, 214, 222, 230, 239, 248, 256, 256};
constexpr int kShadowFade = 5;

// Reads a band of the DC into a DIB, scales each pixel by weight(x, y) / 256 and writes it back.
template <typename Weight>
static void ShadeBand(HDC dc, int x, int y, int width, int height, Weight weight) {
  // A rectangle no taller than the shadow's width leaves nothing for the right band, which ends
  // here.
  if (width <= 0 || height <= 0) return;
  void* bits = nullptr;
  HBITMAP dib = CreateTopDownDib(dc, width, height, &bits);
  if (!dib) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, width, height, dc, x, y, SRCCOPY);
  // GDI may batch the copy; it must be finished before the pixels are read directly.
  GdiFlush();
  auto* pixels = static_cast<uint8_t*>(bits);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const int w = weight(column, row);
      // At 32 bits per pixel rows have no padding, and top-down order makes row 0 the top one, so
      // the offset is a plain product. The fourth byte is left as it is.
      uint8_t* p = pixels + (static_cast<size_t>(row) * width + column) * 4;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * w / 256);
    }
  }
  BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(dib);
}

// Weight of a pixel `distance` away from the rectangle and `along` pixels from the band's start.
static int ShadowWeight(int distance, int along) {
  const int level = kShadowLevels[std::min(std::max(distance, 0), kShadowWidth - 1)];
  if (along >= kShadowFade) return level;
  // Fades the band in over its first five pixels. For level 206, along 0 gives 256 - 50 * 1 / 6 =
  // 248, along 4 gives 215, and from 5 on the full 206 applies.
  return 256 - (256 - level) * (along + 1) / (kShadowFade + 1);
}

void DrawSoftShadow(HDC dc, const RECT& r) {
  // Right band: from 8 pixels below the top down to the bottom.
  ShadeBand(dc, r.right, r.top + kShadowWidth, kShadowWidth, r.bottom - r.top - kShadowWidth,
            [](int column, int row) { return ShadowWeight(column, row); });
  // Bottom band: from 8 pixels right of the left edge to 8 beyond the right edge (the corner).
  const int cornerStart = r.right - r.left - kShadowWidth;
  // For a rectangle 0,0,100,50 the band covers x 8 to 107 and cornerStart is 92, the column at x =
  // 100. From there the larger of the two distances counts, so the corner continues the levels of
  // both bands.
  ShadeBand(dc, r.left + kShadowWidth, r.bottom, r.right - r.left, kShadowWidth, [cornerStart](int column, int row) {
    const int distance = column >= cornerStart ? std::max(row, column - cornerStart) : row;
    return ShadowWeight(distance, column);
  });
}

int ApplyScrollCode(int bar, int code, HWND window) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(window, bar, &info);
  const int position = layout::ScrollPositionFor(code, info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos,
                                                 info.nTrackPos);
  // Only the position is written back; range and page stay as they were.
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(window, bar, &info, TRUE);
  return position;
}

uint32_t BlendColor(uint32_t c1, uint32_t c2, int weight) {
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // Each channel is blended alone so none carries into its neighbour: 16 and 80 at weight 64
    // give (16 * 192 + 80 * 64) / 256 = 32. Weight 0 keeps c1, 256 gives c2, and the top byte of
    // the result stays 0.
    int a = static_cast<int>((c1 >> shift) & 0xFF), b = static_cast<int>((c2 >> shift) & 0xFF);
    result |= static_cast<uint32_t>(((a * (256 - weight) + b * weight) / 256) & 0xFF) << shift;
  }
  return result;
}
