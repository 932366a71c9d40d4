// CImage: the toolkit's bitmap image (a DIB section with width, height, depth, palette, alpha flag
// and transparent colour), loaded from PNG/JPG through GDI+ and drawn with the GDI blits.
#pragma once
#include <windows.h>
#include <objidl.h>

class CImage {
 public:
  CImage() = default;
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // ---- Life. Create makes a bottom-up DIB section (as the platform's image class does): walk
  // rows through GetPixelAddress or GetPitch, never assume top-down memory.
  bool Create(int width, int height, int bitsPerPixel, bool alpha = false);
  void Destroy();
  bool IsNull() const { return bitmap == nullptr; }
  // Takes ownership of a bitmap; a DIB section gives pixel access, a device bitmap only drawing.
  void Attach(HBITMAP handle);
  HBITMAP Detach();
  operator HBITMAP() const { return bitmap; }

  // ---- Pixels.
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetBPP() const { return bpp; }
  // Bytes from one row to the next going down the picture (negative for bottom-up memory).
  int GetPitch() const { return pitch; }
  // Address of pixel (0, 0), the top-left one; null without pixel access.
  void* GetBits() const { return topRow; }
  void* GetPixelAddress(int x, int y) const;
  COLORREF GetPixel(int x, int y) const;  // palette lookup for indexed images; 0 outside
  void SetPixel(int x, int y, COLORREF color);
  bool IsIndexed() const { return bpp <= 8 && bpp > 0; }
  int GetMaxColorTableEntries() const { return IsIndexed() ? 1 << bpp : 0; }
  void GetColorTable(UINT first, UINT count, RGBQUAD* colors) const;
  void SetColorTable(UINT first, UINT count, const RGBQUAD* colors);

  // ---- Transparency. An alpha image blends per pixel; a transparent colour keys one colour out.
  bool HasAlphaChannel() const { return alpha; }
  void SetHasAlphaChannel(bool value) { alpha = value; }
  // A palette index of an indexed image; -1 clears. Returns the previous index.
  int SetTransparentColor(int index);
  int GetTransparentColor() const { return transparentIndex; }
  // Transparent colour as RGB for any depth; CLR_INVALID clears.
  void SetTransparentRGB(COLORREF color) { transparentRgb = color; }
  COLORREF GetTransparentRGB() const { return transparentRgb; }
  // Set once the image was premultiplied for drawing, so that it is never done twice.
  bool prepared = false;

  // ---- Loading and saving through GDI+: indexed formats keep depth and palette, formats with
  // alpha become 32 bpp with the alpha flag (straight, not premultiplied), others 24 bpp.
  bool Load(IStream* stream);
  bool Load(const char16_t* path);
  bool SavePng(const char16_t* path) const;

  // ---- Drawing: an alpha image blends, a transparent colour keys, else a copy. Nothing is drawn
  // for a null image.
  bool Draw(HDC dc, int x, int y) const;
  bool Draw(HDC dc, int x, int y, int w, int h) const;
  bool Draw(HDC dc, const RECT& destination, const RECT& source) const;
  bool AlphaBlend(HDC dc, int x, int y, BYTE constantAlpha) const;
  bool AlphaBlend(HDC dc, int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, BYTE constantAlpha) const;
  // As AlphaBlend at (x, y), within a side x side square: a larger picture is drawn shrunk to fit
  // (each pixel the average of those it covers, kept for the next time), a smaller one as it is.
  bool AlphaBlendWithin(HDC dc, int x, int y, int side, BYTE constantAlpha) const;
  bool TransparentBlt(HDC dc, int x, int y, int w, int h, COLORREF key) const;
  bool BitBlt(HDC dc, int x, int y, DWORD rop = SRCCOPY) const;

  // A memory DC with the bitmap selected, counted: every GetDC needs a ReleaseDC.
  HDC GetDC() const;
  void ReleaseDC() const;

 private:
  bool FromGdiplusBitmap(void* gdiplusBitmap);
  void ReadLayout();

  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  int bpp = 0;
  int pitch = 0;
  void* topRow = nullptr;
  bool alpha = false;
  int transparentIndex = -1;
  COLORREF transparentRgb = CLR_INVALID;
  mutable CImage* shrunk = nullptr;  // the last AlphaBlendWithin copy, owned
  mutable HDC memoryDC = nullptr;
  mutable HGDIOBJ savedBitmap = nullptr;
  mutable int dcCount = 0;
};

// Starts GDI+ once per process (never from a DLL entry point).
bool EnsureGdiplus();
