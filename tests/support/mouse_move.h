// The real mouse moved to a point of the screen through SendInput, no button pressed, as a user's
// hand moves it. Shared by the in-process and the out-of-process drivers.
#pragma once
#include <windows.h>

#include <algorithm>

// The screen's size. While another program starts, Wine rereads its list of monitors and may
// answer an empty screen for a moment: the size is asked again until it is whole, and the desktop
// window's tells it if the list stays empty.
inline SIZE ScreenSize() {
  for (int i = 0; i < 40; ++i) {
    const SIZE size = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (size.cx > 0 && size.cy > 0) return size;
    Sleep(50);
  }
  RECT desktop = {};
  GetWindowRect(GetDesktopWindow(), &desktop);
  return SIZE{std::max(1L, desktop.right - desktop.left), std::max(1L, desktop.bottom - desktop.top)};
}

// A mouse input at the screen point, with these flags besides the absolute move. The system maps
// 0..65535 onto the screen's width by multiplying and dropping the fraction: rounded up here, the
// input lands on the point itself, not a pixel before it.
inline INPUT AbsoluteMouseInput(POINT screen, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  const SIZE size = ScreenSize();
  const LONG width = size.cx, height = size.cy;
  input.mi.dx = (screen.x * 65536 + width - 1) / width;
  input.mi.dy = (screen.y * 65536 + height - 1) / height;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  return input;
}

inline void SendMouseMove(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  INPUT move = AbsoluteMouseInput(screen, 0);
  SendInput(1, &move, sizeof(INPUT));
}
