// The helpers the standard blocks' pictures share (see block_pictures_ui.h).
#include "blocks/block_pictures_ui.h"

#include <cmath>
#include <map>

#include "model/block.h"
#include "platform/wide.h"
#include "ui/image.h"
#include "ui/image_prepare.h"
#include "ui/resource_image.h"

namespace blk {

namespace {

// Far beyond any scheme, well inside int.
constexpr double kPixelLimit = 1e7;

// The kept pictures by resource id; a picture that fails to load stays null and is not retried.
CImage* KeptPicture(int id) {
  static std::map<int, CImage*> pictures;
  auto found = pictures.find(id);
  if (found != pictures.end()) return found->second;
  CImage* image = CreateImageFromResource(id);
  // Prepared once, before it is kept, so later drawings reuse the finished image.
  if (image) PrepareImage(image);
  pictures[id] = image;
  return image;
}

}  // namespace

SIZE MeasureLine(HDC dc, const std::u16string& text) {
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, AsWide(text.c_str()), static_cast<int>(text.size()), &size);
  return size;
}

// The width is measured in the same selected font, so a caller can place more text right after
// this one.
int DrawTextAt(HDC dc, int x, int y, const std::u16string& text, COLORREF colour) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutW(dc, x, y, AsWide(text.c_str()), static_cast<int>(text.size()));
  return MeasureLine(dc, text).cx;
}

void DrawTextCentred(HDC dc, int cx, int y, const std::u16string& text, COLORREF colour) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  TextOutW(dc, cx, y, AsWide(text.c_str()), static_cast<int>(text.size()));
  // Put back so that later text on this DC is not centred by accident.
  SetTextAlign(dc, TA_LEFT | TA_TOP);
}

void DrawPolyline(HDC dc, std::initializer_list<POINT> points) {
  Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

// GDI's LineTo stops short of its end point, so the pixel at (x2, y2) is not part of the line.
void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

int PixelOf(double v) {
  // NaN has to be caught first: both limit comparisons are false for it, and it would reach the
  // cast. In-range values are cut towards zero, so -2.7 gives -2, while 3e9 gives 10000000.
  if (std::isnan(v)) return 0;
  if (v > kPixelLimit) return static_cast<int>(kPixelLimit);
  if (v < -kPixelLimit) return static_cast<int>(-kPixelLimit);
  return static_cast<int>(v);
}

void DrawKeptPicture(HDC dc, int id, int x, int y) {
  if (CImage* image = KeptPicture(id)) image->Draw(dc, x, y);
}

// Loads the picture if it has not been used yet, so the size may be asked before the first
// drawing.
SIZE KeptPictureSize(int id) {
  CImage* image = KeptPicture(id);
  if (!image) return {0, 0};
  return {image->GetWidth(), image->GetHeight()};
}

}  // namespace blk
