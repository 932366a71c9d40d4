// The plotting windows' picture copies to the clipboard.
#include "analysis/plot_clipboard.h"

#include <algorithm>
#include <string>

#include "platform/wide.h"
#include "ui/clipboard.h"

namespace {

// Renders a caller's drawing into a screen-compatible bitmap or an enhanced metafile and offers
// the finished handle to the clipboard. In both paths the handle belongs to the clipboard once
// PlaceOnClipboard succeeds; until then this code owns it and deletes it on refusal.
constexpr int kHundredthsPerMillimetre = 100;

}  // namespace

void CopyPictureAsBitmap(HWND owner, int width, int height, const PictureDrawer& draw) {
  if (width <= 0 || height <= 0) return;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!bitmap || !dc) {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  draw(dc, width, height);
  // The bitmap must leave the memory context before it is handed over, and a context must not be
  // deleted with it still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  if (!PlaceOnClipboard(owner, CF_BITMAP, bitmap)) DeleteObject(bitmap);
}

void CopyPictureAsMetafile(HWND owner, int width, int height, const char16_t* description, const PictureDrawer& draw) {
  HDC screen = GetDC(nullptr);
  // Multiplying before dividing keeps the integer result precise: 500 pixels on a screen 400 mm
  // and 2000 pixels wide give 500 * 400 * 100 / 2000 = 10000, that is 100 mm.
  RECT frame = {0, 0,
                width * GetDeviceCaps(screen, HORZSIZE) * kHundredthsPerMillimetre /
                    std::max(GetDeviceCaps(screen, HORZRES), 1),
                height * GetDeviceCaps(screen, VERTSIZE) * kHundredthsPerMillimetre /
                    std::max(GetDeviceCaps(screen, VERTRES), 1)};
  // The description ends with two terminators.
  std::u16string text = description ? description : u"";
  // This is the first terminator; c_str() supplies the second.
  text.push_back(u'\0');
  HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, AsWide(text.c_str()));
  ReleaseDC(nullptr, screen);
  if (!dc) return;
  draw(dc, width, height);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 0, 0);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (metafile && !PlaceOnClipboard(owner, CF_ENHMETAFILE, metafile)) DeleteEnhMetaFile(metafile);
}
