// The screen's pixels of a rectangle, for the GUI and program tests' pictures and looks. Header
// only: the support library also builds natively, where there is no screen.
#pragma once
#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

// The screen's pixels of the rectangle (0x00RRGGBB), top row first; empty for an empty rectangle.
inline std::vector<uint32_t> ScreenPixels(const RECT& r) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  std::vector<uint32_t> pixels;
  if (width <= 0 || height <= 0) return pixels;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    pixels.assign(p, p + static_cast<size_t>(width) * height);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The rectangle's pixels once the screen has shown them unchanged for a moment, or as they are
// after `mostMs` for an area that never rests: the program may still be painting, and a busy
// display shows a window painted a moment ago a little later.
inline std::vector<uint32_t> StillScreenPixels(const RECT& r, DWORD mostMs) {
  constexpr DWORD kStillMs = 150;
  // A wait for no message at all rather than Sleep: Wine hands this thread's painted windows to the
  // display when the thread waits that way, and a picture taken inside a step of a nested loop
  // (an open menu's) would otherwise never show what the step painted. Nothing is dispatched.
  auto pause = [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 25, 0); };
  pause();
  std::vector<uint32_t> last = ScreenPixels(r);
  for (DWORD start = GetTickCount(), since = start; GetTickCount() - start < mostMs; pause()) {
    std::vector<uint32_t> now = ScreenPixels(r);
    if (now != last) {
      last = std::move(now);
      since = GetTickCount();
    } else if (GetTickCount() - since >= kStillMs) {
      break;
    }
  }
  return last;
}

// The share of two pictures' pixels that are alike: 0 for pictures of two sizes or none.
inline double ShareOfPixelsAlike(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.empty() || a.size() != b.size()) return 0;
  size_t alike = 0;
  for (size_t i = 0; i < a.size(); ++i) alike += a[i] == b[i];
  return static_cast<double>(alike) / static_cast<double>(a.size());
}
