// The real mouse moved to a point of the screen through SendInput, no button pressed, as a user's
// hand moves it. Shared by the in-process and the out-of-process drivers.
#pragma once
#include <windows.h>

// A mouse input at the screen point, with these flags besides the absolute move. The system maps
// 0..65535 onto the screen's width by multiplying and dropping the fraction: rounded up here, the
// input lands on the point itself, not a pixel before it.
inline INPUT AbsoluteMouseInput(POINT screen, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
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
