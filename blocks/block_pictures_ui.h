// What the standard blocks' pictures share (program build only): texts placed by their top-left
// corner or centred, measured texts, polylines, number texts and the resource pictures that are
// loaded once and kept.
#pragma once
#include <windows.h>

#include <cstddef>
#include <initializer_list>
#include <string>

#include "blocks/block_numbers.h"

class CQelPainter;

namespace blk {

constexpr COLORREF kInkBlack = 0x000000;
constexpr COLORREF kInkBlue = 0xFF0000;

// Size of the text on one line in the DC's selected font.
SIZE MeasureLine(HDC dc, const std::u16string& text);
// Draws the text transparent, left-aligned with its top at (x, y); returns its width.
int DrawTextAt(HDC dc, int x, int y, const std::u16string& text, COLORREF colour);
// Draws the text transparent, centred horizontally on cx, its top at y.
void DrawTextCentred(HDC dc, int cx, int y, const std::u16string& text, COLORREF colour);

// A polyline with the painter's current pen.
void DrawPolyline(HDC dc, std::initializer_list<POINT> points);
void DrawLine(HDC dc, int x1, int y1, int x2, int y2);

// A scheme coordinate from a computed double: NaN gives 0 and the value is clamped to the range
// a picture can reach, so no conversion to int overflows.
int PixelOf(double v);

// Draws the program's picture resource `id` with its top-left corner at (x, y) in its own size.
// Each picture is loaded at its first drawing and kept for the life of the process.
void DrawKeptPicture(HDC dc, int id, int x, int y);
// The kept picture's size; (0, 0) when it does not load.
SIZE KeptPictureSize(int id);

}  // namespace blk
