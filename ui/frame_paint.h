// Painting helpers of the framework's own look (caption bar, ribbon, menus): gradients, outlines
// and rounded frames. Each uses a 1-pixel solid pen and frees the GDI objects it creates.
#pragma once
#include <windows.h>

constexpr int kGradientHorizontal = 0;  // GRADIENT_FILL_RECT_H
constexpr int kGradientVertical = 1;    // GRADIENT_FILL_RECT_V

// A solid rectangle (right and bottom excluded) and a 1-pixel line (its end excluded).
void FillSolidRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
void DrawLineColour(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// Equal colours fill solid; else a two-colour gradient from (left, top) to (right, bottom).
void FillGradientRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour1, COLORREF colour2, int mode);
// A vertical gradient through count stops at positions 0..1 (a repeated position makes a hard
// edge). The band edges are computed in single precision and truncated, as the look was tuned so.
// Fewer than two stops or all colours equal fill with colours[0].
void FillGradientStops(HDC dc, int left, int top, int right, int bottom, const COLORREF* colours,
                       const float* positions, int count);
// The outline only (the inside is left as it is).
void FrameRectColor(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
// A rounded outline through the corner pixels (left, top) and (right, bottom): colourA draws the
// left and top sides, colourB the right and bottom ones; shadow (when not kNoShadow) adds a line one
// pixel outside the right and bottom sides.
constexpr int kNoShadow = -1;
void DrawRoundFrame(HDC dc, int left, int top, int right, int bottom, int radius, COLORREF colourA, COLORREF colourB,
                    int shadow);
// The same outline open at the bottom, as a tab that opens into the body below it.
void DrawRoundTabFrame(HDC dc, int left, int top, int right, int bottom, int radius, COLORREF colourA,
                       COLORREF colourB);
