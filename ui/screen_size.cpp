// The screen's size for placing a window (see screen_size.h).
#include "ui/screen_size.h"

SIZE ScreenMetrics(int widthIndex, int heightIndex) {
  const SIZE size = {GetSystemMetrics(widthIndex), GetSystemMetrics(heightIndex)};
  if (size.cx > 0 && size.cy > 0) return size;
  RECT desktop = {};
  GetWindowRect(GetDesktopWindow(), &desktop);
  return SIZE{desktop.right - desktop.left, desktop.bottom - desktop.top};
}
