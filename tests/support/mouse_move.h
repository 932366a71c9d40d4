// The real mouse moved to a point of the screen through SendInput, no button pressed, as a user's
// hand moves it. Shared by the in-process and the out-of-process drivers.
#pragma once
#include <windows.h>

inline void SendMouseMove(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dx = (screen.x * 65535) / (GetSystemMetrics(SM_CXSCREEN) - 1);
  move.mi.dy = (screen.y * 65535) / (GetSystemMetrics(SM_CYSCREEN) - 1);
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &move, sizeof(INPUT));
}
