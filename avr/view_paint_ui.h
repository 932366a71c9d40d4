// Painting shared by the AVR debugger's custom-drawn views: the whole client drawn off screen and
// copied at once (a view repainted after every step does not flicker), and their fixed-pitch font.
#pragma once
#include <windows.h>

#include <map>

#include "ui/font.h"

template <typename Draw>
void PaintBuffered(HWND window, Draw draw) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right > 0 ? client.right : 1, h = client.bottom > 0 ? client.bottom : 1;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory);
  BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(window, &paint);
}

// "Courier New" of the height, normal weight: made at its first use, held for the process (each
// view adds its own reference).
inline CQelFont* CourierFont(int height) {
  static std::map<int, CQelFont*> fonts;
  CQelFont*& font = fonts[height];
  if (!font) {
    font = new CQelFont(u"Courier New", height, FW_NORMAL);
    font->AddRef();
  }
  return font;
}
