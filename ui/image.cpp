// CImage: DIB-section images, GDI+ decoding and PNG encoding, and the drawing rules.
#include "ui/image.h"

#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/wide.h"

namespace gp = Gdiplus::DllExports;

// Holds a bitmap with direct access to its pixels, fills it from files or streams through GDI+,
// and draws it with alpha, a key colour or a plain copy. Create and Attach both end in ReadLayout,
// which sets the size, topRow and pitch that the pixel methods work from; Load decodes into a
// bitmap made by Create. Drawing and palette calls borrow one counted memory DC, so each GetDC
// needs its ReleaseDC. GDI+ is started on first need, and a failed start is remembered and not
// tried again.
bool EnsureGdiplus() {
  static bool started = false;
  static bool failed = false;
  if (started || failed) return started;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;  // lives until the process ends
  failed = !started;
  return started;
}

CImage::~CImage() { Destroy(); }

// DIB rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which round up to 4
// units or 16 bytes.
static int StrideOf(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

// The old image is dropped first, so a refused size or a failed creation leaves the object empty.
bool CImage::Create(int w, int h, int bitsPerPixel, bool withAlpha) {
  Destroy();
  if (w <= 0 || h <= 0) return false;
  // BITMAPINFO declares room for a single colour; this layout has space for the full table of an
  // 8-bit image.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info = {};
  info.header.biSize = sizeof(info.header);
  info.header.biWidth = w;
  info.header.biHeight = h;  // bottom-up
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
  info.header.biCompression = BI_RGB;
  if (bitsPerPixel <= 8) {
    const int entries = 1 << bitsPerPixel;
    info.header.biClrUsed = static_cast<DWORD>(entries);
    for (int i = 0; i < entries; ++i) {  // a grey ramp until the caller sets its palette
      // With 16 entries the steps are 17 apart, from 0 to 255; with 2 they are black and white.
      const BYTE v = static_cast<BYTE>(entries > 1 ? i * 255 / (entries - 1) : 0);
      info.colors[i] = {v, v, v, 0};
    }
  }
  void* bits = nullptr;
  HBITMAP handle = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!handle) return false;
  Attach(handle);
  // Set after Attach, whose Destroy resets the flag to false.
  alpha = withAlpha;
  return true;
}

// The DC goes before the bitmap, because GDI does not delete a bitmap that is still selected into
// one. This ends every outstanding GetDC, so a DC handed out earlier is no longer valid.
void CImage::Destroy() {
  delete shrunk;
  shrunk = nullptr;
  while (dcCount > 0) ReleaseDC();
  if (bitmap) DeleteObject(bitmap);
  bitmap = nullptr;
  width = height = bpp = pitch = 0;
  topRow = nullptr;
  alpha = false;
  transparentIndex = -1;
  transparentRgb = CLR_INVALID;
  prepared = false;
}

// Takes ownership of the handle: Destroy deletes it unless Detach gives it away first.
void CImage::Attach(HBITMAP handle) {
  Destroy();
  bitmap = handle;
  ReadLayout();
}

void CImage::ReadLayout() {
  DIBSECTION section = {};
  // GetObjectW fills a whole DIBSECTION only for a DIB section. Any other bitmap gets its size and
  // depth below but no topRow, so GetPixelAddress returns null for it.
  if (GetObjectW(bitmap, sizeof(section), &section) == sizeof(section) && section.dsBm.bmBits) {
    width = section.dsBm.bmWidth;
    height = section.dsBm.bmHeight;
    bpp = section.dsBm.bmBitsPixel;
    const int stride = StrideOf(width, bpp);
    auto* bits = static_cast<uint8_t*>(section.dsBm.bmBits);
    if (section.dsBmih.biHeight > 0) {
      // A bottom-up image stores its last row first. With 10 rows of 16 bytes the top row lies at
      // offset 144 and the pitch is -16, so adding the pitch moves one row down in either layout.
      topRow = bits + static_cast<size_t>(stride) * (height - 1);
      pitch = -stride;
    } else {
      topRow = bits;
      pitch = stride;
    }
    return;
  }
  BITMAP plain = {};
  if (GetObjectW(bitmap, sizeof(plain), &plain)) {
    width = plain.bmWidth;
    height = plain.bmHeight;
    bpp = plain.bmBitsPixel;
  }
}

HBITMAP CImage::Detach() {
  while (dcCount > 0) ReleaseDC();
  HBITMAP handle = bitmap;
  // Cleared before Destroy so that the bitmap survives; the caller now has to delete it.
  bitmap = nullptr;
  Destroy();
  return handle;
}

void* CImage::GetPixelAddress(int x, int y) const {
  if (!topRow || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  // The signed cast matters because pitch may be negative. Below 8 bits per pixel this is the byte
  // that holds the pixel: x 3 at 4 bits gives byte 1.
  return static_cast<uint8_t*>(topRow) + static_cast<ptrdiff_t>(pitch) * y + x * bpp / 8;
}

// Returns 0, which is also black, for a point outside the image or without pixel access.
COLORREF CImage::GetPixel(int x, int y) const {
  auto* p = static_cast<const uint8_t*>(GetPixelAddress(x, y));
  if (!p) return 0;
  if (bpp == 32 || bpp == 24) return RGB(p[2], p[1], p[0]);
  if (bpp == 16) {
    // Five bits per channel with red highest, each stretched to 0..255: 31 becomes 255 and 16
    // becomes 131.
    const unsigned v = p[0] | p[1] << 8;
    return RGB(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
  }
  if (!IsIndexed()) return 0;
  // The leftmost pixel sits in the highest bits: at 4 bits x 2 gives shift 4 and x 3 gives shift
  // 0.
  const int shift = 8 - bpp - (x * bpp) % 8;
  const UINT index = (*p >> shift) & ((1u << bpp) - 1);
  RGBQUAD entry = {};
  GetColorTable(index, 1, &entry);
  return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

// Writes 24 and 32-bit images only; the fourth byte of a 32-bit pixel stays as it was.
void CImage::SetPixel(int x, int y, COLORREF color) {
  auto* p = static_cast<uint8_t*>(GetPixelAddress(x, y));
  if (!p || (bpp != 32 && bpp != 24)) return;
  p[0] = GetBValue(color);
  p[1] = GetGValue(color);
  p[2] = GetRValue(color);
}

// The table is read through a DC that has the bitmap selected. For an image without a palette
// colors is left untouched, so callers clear it beforehand.
void CImage::GetColorTable(UINT first, UINT count, RGBQUAD* colors) const {
  if (!IsIndexed()) return;
  HDC dc = GetDC();
  GetDIBColorTable(dc, first, count, colors);
  ReleaseDC();
}

void CImage::SetColorTable(UINT first, UINT count, const RGBQUAD* colors) {
  if (!IsIndexed()) return;
  HDC dc = GetDC();
  SetDIBColorTable(dc, first, count, colors);
  ReleaseDC();
  // The key colour is a copy of the palette entry and has to be read again once the entries
  // change.
  if (transparentIndex >= 0) SetTransparentColor(transparentIndex);
}

// An index outside the palette, or an image without one, turns transparency off. Returns the
// previous index, -1 if there was none.
int CImage::SetTransparentColor(int index) {
  const int previous = transparentIndex;
  if (index < 0 || !IsIndexed() || index >= GetMaxColorTableEntries()) {
    transparentIndex = -1;
    transparentRgb = CLR_INVALID;
    return previous;
  }
  transparentIndex = index;
  RGBQUAD entry = {};
  GetColorTable(static_cast<UINT>(index), 1, &entry);
  transparentRgb = RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
  return previous;
}

// Nested calls share one DC: the first creates it and selects the bitmap, later ones only raise
// the count.
HDC CImage::GetDC() const {
  if (dcCount++ == 0) {
    memoryDC = CreateCompatibleDC(nullptr);
    savedBitmap = SelectObject(memoryDC, bitmap);
  }
  return memoryDC;
}

void CImage::ReleaseDC() const {
  if (dcCount <= 0) return;
  if (--dcCount == 0) {
    // The DC's original bitmap goes back in first, which frees ours for deletion or for another
    // DC.
    SelectObject(memoryDC, savedBitmap);
    DeleteDC(memoryDC);
    memoryDC = nullptr;
  }
}

// ---- GDI+.

bool CImage::FromGdiplusBitmap(void* handle) {
  auto* source = static_cast<Gdiplus::GpBitmap*>(handle);
  UINT w = 0, h = 0;
  Gdiplus::PixelFormat format = 0;
  if (gp::GdipGetImageWidth(source, &w) != Gdiplus::Ok || gp::GdipGetImageHeight(source, &h) != Gdiplus::Ok ||
      gp::GdipGetImagePixelFormat(source, &format) != Gdiplus::Ok || w == 0 || h == 0) {
    return false;
  }
  int depth;
  Gdiplus::PixelFormat lockFormat;
  bool withAlpha = false;
  // Indexed images keep their depth and palette. Those with alpha become 32-bit ARGB and the rest
  // 24-bit RGB, with GDI+ converting during the lock.
  if (format & PixelFormatIndexed) {
    depth = static_cast<int>(Gdiplus::GetPixelFormatSize(format));
    lockFormat = format;
  } else if (format & (PixelFormatAlpha | PixelFormatPAlpha)) {
    depth = 32;
    lockFormat = PixelFormat32bppARGB;
    withAlpha = true;
  } else {
    depth = 24;
    lockFormat = PixelFormat24bppRGB;
  }
  if (!Create(static_cast<int>(w), static_cast<int>(h), depth, withAlpha)) return false;
  if (IsIndexed()) {
    INT size = 0;
    if (gp::GdipGetImagePaletteSize(source, &size) == Gdiplus::Ok && size > 0) {
      // A ColorPalette varies in length with its entries, so GDI+ is asked for the byte size
      // first.
      std::vector<uint8_t> buffer(static_cast<size_t>(size));
      auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(buffer.data());
      if (gp::GdipGetImagePalette(source, palette, size) == Gdiplus::Ok) {
        RGBQUAD colors[256] = {};
        const UINT count = palette->Count < 256 ? palette->Count : 256;
        for (UINT i = 0; i < count; ++i) {
          const Gdiplus::ARGB c = palette->Entries[i];
          // ARGB carries blue in its lowest byte, and RGBQUAD starts with blue. The palette's
          // alpha is dropped.
          colors[i] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
        }
        SetColorTable(0, count, colors);
      }
    }
  }
  Gdiplus::GpRect area(0, 0, static_cast<INT>(w), static_cast<INT>(h));
  Gdiplus::BitmapData data = {};
  if (gp::GdipBitmapLockBits(source, &area, Gdiplus::ImageLockModeRead, lockFormat, &data) != Gdiplus::Ok) {
    Destroy();
    return false;
  }
  // Only the bytes that carry pixels are copied: 10 pixels of 1 bit take 2. Going row by row lets
  // the two strides differ in size and sign.
  const size_t rowBytes = (static_cast<size_t>(w) * depth + 7) / 8;
  for (UINT y = 0; y < h; ++y) {
    std::memcpy(GetPixelAddress(0, static_cast<int>(y)), static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(data.Stride) * y,
                rowBytes);
  }
  gp::GdipBitmapUnlockBits(source, &data);
  return true;
}

bool CImage::Load(IStream* stream) {
  Destroy();
  if (!stream || !EnsureGdiplus()) return false;
  Gdiplus::GpBitmap* source = nullptr;
  if (gp::GdipCreateBitmapFromStream(stream, &source) != Gdiplus::Ok || !source) return false;
  const bool loaded = FromGdiplusBitmap(source);
  // The pixels have been copied by now, so the source can go whether or not the load succeeded.
  gp::GdipDisposeImage(source);
  return loaded;
}

bool CImage::Load(const char16_t* path) {
  Destroy();
  if (!path || !EnsureGdiplus()) return false;
  Gdiplus::GpBitmap* source = nullptr;
  if (gp::GdipCreateBitmapFromFile(AsWide(path), &source) != Gdiplus::Ok || !source) return false;
  const bool loaded = FromGdiplusBitmap(source);
  gp::GdipDisposeImage(source);
  return loaded;
}

bool CImage::SavePng(const char16_t* path) const {
  if (IsNull() || !topRow || (bpp != 32 && bpp != 24) || !EnsureGdiplus()) return false;
  static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  const Gdiplus::PixelFormat format =
      bpp == 24 ? PixelFormat24bppRGB : (alpha ? PixelFormat32bppARGB : PixelFormat32bppRGB);
  Gdiplus::GpBitmap* target = nullptr;
  // The GDI+ bitmap borrows these pixels instead of copying them, so it must be disposed of before
  // the image changes. A negative pitch describes the bottom-up layout.
  if (gp::GdipCreateBitmapFromScan0(width, height, pitch, format, static_cast<BYTE*>(topRow), &target) !=
      Gdiplus::Ok) {
    return false;
  }
  const bool saved = gp::GdipSaveImageToFile(target, AsWide(path), &kPngEncoder, nullptr) == Gdiplus::Ok;
  gp::GdipDisposeImage(target);
  return saved;
}

// ---- Drawing.

bool CImage::Draw(HDC dc, int x, int y) const { return Draw(dc, x, y, width, height); }

bool CImage::Draw(HDC dc, int x, int y, int w, int h) const {
  RECT destination = {x, y, x + w, y + h};
  RECT source = {0, 0, width, height};
  return Draw(dc, destination, source);
}

// Alpha takes precedence over the key colour, and the key colour over a plain copy. Stretching is
// used only when the two sizes differ.
bool CImage::Draw(HDC dc, const RECT& d, const RECT& s) const {
  if (IsNull()) return false;
  const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  if (alpha) return AlphaBlend(dc, d.left, d.top, dw, dh, s.left, s.top, sw, sh, 255);
  HDC source = GetDC();
  BOOL done;
  if (transparentRgb != CLR_INVALID) {
    done = ::TransparentBlt(dc, d.left, d.top, dw, dh, source, s.left, s.top, sw, sh, transparentRgb);
  } else if (dw == sw && dh == sh) {
    done = ::BitBlt(dc, d.left, d.top, dw, dh, source, s.left, s.top, SRCCOPY);
  } else {
    done = ::StretchBlt(dc, d.left, d.top, dw, dh, source, s.left, s.top, sw, sh, SRCCOPY);
  }
  ReleaseDC();
  return done != FALSE;
}

bool CImage::AlphaBlend(HDC dc, int x, int y, BYTE constantAlpha) const {
  return AlphaBlend(dc, x, y, width, height, 0, 0, width, height, constantAlpha);
}

bool CImage::AlphaBlend(HDC dc, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH,
                        BYTE constantAlpha) const {
  if (IsNull()) return false;
  // AC_SRC_ALPHA expects colours already multiplied by their alpha. constantAlpha fades the whole
  // image on top of that; 255 adds no fading.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, constantAlpha, static_cast<BYTE>(alpha ? AC_SRC_ALPHA : 0)};
  HDC source = GetDC();
  const BOOL done = ::AlphaBlend(dc, x, y, w, h, source, srcX, srcY, srcW, srcH, blend);
  ReleaseDC();
  return done != FALSE;
}

// A copy of `source` scaled by side / its larger dimension, premultiplied for drawing: 32 bits with
// alpha, each pixel the average of the source pixels it covers; null when the source has no pixel
// access in 24 or 32 bits.
static CImage* ShrunkCopy(const CImage& source, int side) {
  const int w = source.GetWidth(), h = source.GetHeight(), bpp = source.GetBPP();
  if ((bpp != 32 && bpp != 24) || !source.GetBits()) return nullptr;
  const int longer = std::max(w, h);
  // 100 by 40 with side 32 becomes 32 by 12; a very thin image keeps at least one pixel.
  const int dw = std::max(1, w * side / longer), dh = std::max(1, h * side / longer);
  auto* copy = new CImage;
  if (!copy->Create(dw, dh, 32, true)) {
    delete copy;
    return nullptr;
  }
  const bool withAlpha = bpp == 32 && source.HasAlphaChannel();
  const bool straight = withAlpha && !source.prepared;
  for (int y = 0; y < dh; ++y) {
    // The source rows under target row y: shrinking 100 rows to 32, row 0 takes 0 to 2 and row 1
    // takes 3 to 5. At least one row is taken, so n below is never zero.
    const int y0 = y * h / dh, y1 = std::max(y0 + 1, (y + 1) * h / dh);
    for (int x = 0; x < dw; ++x) {
      const int x0 = x * w / dw, x1 = std::max(x0 + 1, (x + 1) * w / dw);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          auto* p = static_cast<const uint8_t*>(source.GetPixelAddress(sx, sy));
          // Multiplying before averaging keeps the colour of transparent pixels from showing at
          // the edges: 200 at alpha 128 counts as 100. Pixels marked as prepared are not
          // multiplied twice.
          for (int c = 0; c < 3; ++c) sum[c] += straight ? p[c] * p[3] / 255u : p[c];
          sum[3] += withAlpha ? p[3] : 255;
        }
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      auto* q = static_cast<uint8_t*>(copy->GetPixelAddress(x, y));
      // Adding n / 2 rounds to nearest: a sum of 32 over 9 pixels gives 4, not 3.
      for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
  copy->prepared = true;
  return copy;
}

bool CImage::AlphaBlendWithin(HDC dc, int x, int y, int side, BYTE constantAlpha) const {
  if (IsNull()) return false;
  if (width <= side && height <= side) return AlphaBlend(dc, x, y, constantAlpha);
  // The copy's larger dimension equals the side it was made for, which tells whether it still
  // fits. A call with another side replaces it, and Destroy deletes it.
  if (!shrunk || std::max(shrunk->width, shrunk->height) != side) {
    delete shrunk;
    shrunk = ShrunkCopy(*this, side);
  }
  if (shrunk) return shrunk->AlphaBlend(dc, x, y, constantAlpha);
  const int longer = std::max(width, height);
  // Without a copy, as for an 8-bit image, GDI scales on each draw: 200 by 100 with side 50 is
  // drawn 50 by 25.
  return AlphaBlend(dc, x, y, width * side / longer, height * side / longer, 0, 0, width, height, constantAlpha);
}

// Stretches the whole image to w by h with the caller's key colour; the image's own transparentRgb
// plays no part.
bool CImage::TransparentBlt(HDC dc, int x, int y, int w, int h, COLORREF key) const {
  if (IsNull()) return false;
  HDC source = GetDC();
  const BOOL done = ::TransparentBlt(dc, x, y, w, h, source, 0, 0, width, height, key);
  ReleaseDC();
  return done != FALSE;
}

// Copies at the image's own size with the given raster operation, ignoring both alpha and key
// colour.
bool CImage::BitBlt(HDC dc, int x, int y, DWORD rop) const {
  if (IsNull()) return false;
  HDC source = GetDC();
  const BOOL done = ::BitBlt(dc, x, y, width, height, source, 0, 0, rop);
  ReleaseDC();
  return done != FALSE;
}
