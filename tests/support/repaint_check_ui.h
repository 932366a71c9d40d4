// Whether a window shows what a whole repaint of it shows: a control moved, shown or hidden for a
// choice must leave no pixels of what stood there before. Header only, for the in-process GUI tests.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/screen_pixels_ui.h"

// Every test program that uses this has its own: dispatches every waiting message.
void PumpPending();

// The screen's pixels of the window's client area, and that area on the screen.
inline std::vector<uint32_t> ScreenPixelsOfClient(HWND window, RECT& area) {
  GetClientRect(window, &area);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return ScreenPixels(area);
}

// Where the window's client area as the screen shows it differs from a whole repaint of it: empty
// where nothing does, else the count and the rectangle (in client coordinates) of the pixels that do.
// What is shown is taken once the paints already asked for are done, as a user sees it a moment
// later.
inline std::string DifferenceFromARepaint(HWND window) {
  MSG paint;
  while (PeekMessageW(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&paint);
  RECT area;
  ScreenPixelsOfClient(window, area);
  const std::vector<uint32_t> shown = StillScreenPixels(area, 1000);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpPending();
  const std::vector<uint32_t> repainted = ScreenPixelsOfClient(window, area);
  if (shown.size() != repainted.size()) return "another size";
  int differing = 0;
  const LONG width = area.right - area.left, height = area.bottom - area.top;
  RECT where = {width, height, 0, 0};
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == repainted[i]) continue;
    ++differing;
    const LONG x = static_cast<LONG>(i % width), y = static_cast<LONG>(i / width);
    where = {std::min(where.left, x), std::min(where.top, y), std::max(where.right, x + 1),
             std::max(where.bottom, y + 1)};
  }
  if (differing == 0) return std::string();
  return std::to_string(differing) + " pixels from (" + std::to_string(where.left) + ", " + std::to_string(where.top) +
         ") to (" + std::to_string(where.right) + ", " + std::to_string(where.bottom) + ")";
}
