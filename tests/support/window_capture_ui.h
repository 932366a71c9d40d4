// Test screenshots, for people to look at: a window as it shows on the screen, saved as a PNG in the
// test program's screenshot folder (DALV_SCREENSHOT_DIR). Header only: the support library also
// builds natively, where there are no windows.
#pragma once
#include <windows.h>

#include <string>

#include "platform/wide.h"
#include "ui/image.h"

// Copies the window from the screen as the screen shows it now (what the program's own painting
// left there) into `shot` and saves it as `fileName` in the screenshot folder; false when either
// step fails.
inline bool CaptureShownWindowPng(HWND window, const char16_t* fileName, CImage* shot) {
  RECT r;
  GetWindowRect(window, &r);
  if (!shot->Create(r.right - r.left, r.bottom - r.top, 32)) return false;
  HDC screen = GetDC(nullptr);
  HDC dc = shot->GetDC();
  BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
  shot->ReleaseDC();
  ReleaseDC(nullptr, screen);
  GdiFlush();
  CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
  const std::u16string path = std::u16string(u"" DALV_SCREENSHOT_DIR "/") + fileName;
  return shot->SavePng(path.c_str());
}

// Paints the window and every child, then copies and saves it as CaptureShownWindowPng does.
inline bool CaptureWindowPng(HWND window, const char16_t* fileName, CImage* shot) {
  // The copy reads the screen, so controls whose WM_PAINT is still queued would come out as empty
  // background. The paints go through the queue in the order the system gives them (a synchronous
  // update lets a parent paint over its children under Wine), and only paints: a capture taken
  // inside a modal loop must not run the loop's timers.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  MSG paint;
  while (PeekMessageW(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&paint);
  return CaptureShownWindowPng(window, fileName, shot);
}
