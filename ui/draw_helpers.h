// Small drawing helpers shared by controls, blocks and plots: filled rectangles, 3-D frames,
// vertical gradients, the soft drop shadow, text height, blended colours and scroll-bar codes.
#pragma once
#include <windows.h>

#include <cstdint>

// Colours (0x00BBGGRR): per channel (c1 * (256 - weight) + c2 * weight) / 256.
uint32_t BlendColor(uint32_t c1, uint32_t c2, int weight);

void FillRectWithBrush(HDC dc, int left, int top, int right, int bottom, HBRUSH brush);
// Height of the text's extent in the DC's font; 0 for a null text.
int GetTextHeight(HDC dc, const char16_t* text);
// A frame with a light top-left and a dark bottom-right edge around an optional fill; any of
// brush and pens may be null. The DC's pen is restored.
void DrawFrame3D(HDC dc, int x1, int y1, int x2, int y2, HBRUSH fill, HPEN light, HPEN dark);
// The same with colours; kNoColor (-1) leaves that part out.
constexpr int kNoColor = -1;
void DrawFrame3DColors(HDC dc, int x1, int y1, int x2, int y2, int fill, int light, int dark);
// Vertical two-colour gradient over a rectangle (top colour to bottom colour).
void FillVerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
// A soft shadow 8 pixels wide right of and below the rectangle, darkening the pixels already there.
constexpr int kShadowWidth = 8;
void DrawSoftShadow(HDC dc, const RECT& rect);
// A top-down 32-bit DIB section of the size; its pixels in *bits. Null when it cannot be made.
HBITMAP CreateTopDownDib(HDC dc, int width, int height, void** bits);
// Applies a scroll code (SB_*) to a window's scroll bar, sets and returns the new position.
int ApplyScrollCode(int bar, int code, HWND window);
