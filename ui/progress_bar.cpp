// Painting of the progress bar: sunken frame, centred percentage, bar laid over with XOR.
#include "ui/progress_bar.h"

#include "model/text.h"
#include "platform/layout_math.h"
#include "platform/wide.h"
#include "ui/container.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/framework.h"

// Shows a position between two limits as a percentage with a bar over it. Each WM_PAINT reads the
// limits, position and colours afresh from the public fields, so setting a field does not by
// itself repaint the bar. The text is drawn first in the bar's colour, and the bar is then
// combined with it.
CQelProgressBar::CQelProgressBar(CQelContainer* parent, uint32_t positionCode, int width) {
  backColor = GetSysColor(COLOR_WINDOW);
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, positionCode, width, kHeight, parent);
}

LRESULT CQelProgressBar::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return CQelControl::WndProc(message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT r;
  ::GetClientRect(hwnd, &r);
  SetBkColor(dc, backColor);
  CQelControl* parent = GetQelObject(GetParent(hwnd));
  const COLORREF p = parent && parent->backColor != kTransparentColor ? parent->backColor : GetSysColor(COLOR_BTNFACE);
  DrawFrame3DColors(dc, r.left, r.top, r.right, r.bottom, kNoColor, static_cast<int>(layout::ScaleChannels(p, 128, 0)),
                    static_cast<int>(layout::ScaleChannels(p, 128, 32640)));
  InflateRect(&r, -2, -2);
  HGDIOBJ savedFont = SelectObject(dc, font->handle);
  ::SetTextColor(dc, barColor);
  int percent = 0, barRight = 0;
  // Equal limits leave nothing to divide by: the text reads 0% and barRight stays 0, left of the
  // inner edge, so no bar is drawn. With limits 0 and 120, position 30 gives 25%.
  if (maximum != minimum) {
    percent = MulDiv(position, 100, maximum - minimum);
    barRight = r.left + MulDiv(position, r.right - r.left, maximum - minimum);
  }
  char16_t text[16];
  FormatText(text, 16, u"%d%%", percent);
  SetBkMode(dc, OPAQUE);
  DrawTextW(dc, AsWide(text), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (barRight > r.left) {
  SetROP2(dc, R2_XORPEN);
  // XOR with this brush swaps the two colours: on white 0xFFFFFF with bar 0xFF0000 the brush is
  // 0x00FFFF, which turns white into 0xFF0000 and text of 0xFF0000 into white.
  HBRUSH brush = CreateSolidBrush(backColor ^ barColor);
  HGDIOBJ savedBrush = SelectObject(dc, brush);
  HGDIOBJ savedPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // The null pen leaves out the right and bottom edge: one more pixel each covers the bar.
  Rectangle(dc, r.left, r.top, barRight + 1, r.bottom + 1);
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, savedPen);
  SelectObject(dc, savedBrush);
  DeleteObject(brush);
  }
  SelectObject(dc, savedFont);
  EndPaint(hwnd, &paint);
  return 0;
}
