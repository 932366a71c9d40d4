// The rules panel's text: the band that marks a paused run's rule, and the undo keys left to the
// dialog.
#include "fuzzy/rule_text_memo_ui.h"

#include "ui/font.h"

namespace {

// The band is laid over the edit's own painting by inverting it with this colour: the white
// background becomes a light yellow and the black text stays dark.
constexpr COLORREF kMarkInversion = RGB(0, 0, 96);
// Ctrl+Z and Ctrl+Y as the characters the keyboard makes of them.
constexpr WPARAM kCtrlZ = 0x1A, kCtrlY = 0x19;

}  // namespace

LRESULT RuleTextMemo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      // The keys act as the menu's shortcuts; the edit's own Ctrl+Z would undo the undo again.
      if (wParam == kCtrlZ || wParam == kCtrlY) return 0;
      break;
    case WM_PAINT: {
      if (markedLine < 0 || wParam) break;
      // The edit paints the whole of what is invalid: the band is inverted there, once.
      HRGN update = CreateRectRgn(0, 0, 0, 0);
      const int kind = GetUpdateRgn(hwnd, update, FALSE);
      const LRESULT result = CQelMemo::WndProc(message, wParam, lParam);
      if (kind != NULLREGION && kind != ERROR) PaintMark(update);
      DeleteObject(update);
      return result;
    }
    default:
      break;
  }
  return CQelMemo::WndProc(message, wParam, lParam);
}

void RuleTextMemo::MarkLine(int line) {
  if (line == markedLine || !hwnd) return;
  RECT band = MarkedBand();
  if (!IsRectEmpty(&band)) InvalidateRect(hwnd, &band, TRUE);
  markedLine = line;
  band = MarkedBand();
  if (!IsRectEmpty(&band)) InvalidateRect(hwnd, &band, TRUE);
}

RECT RuleTextMemo::MarkedBand() {
  RECT band = {0, 0, 0, 0};
  const LRESULT lines = Send(EM_GETLINECOUNT);
  if (markedLine < 0 || markedLine >= lines) return band;
  HDC dc = GetDC(hwnd);
  HGDIOBJ oldFont = font ? SelectObject(dc, font->handle) : nullptr;
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(hwnd, dc);
  RECT text = {0, 0, 0, 0};
  Send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
  const int first = static_cast<int>(Send(EM_GETFIRSTVISIBLELINE));
  RECT client;
  ::GetClientRect(hwnd, &client);
  const RECT line = {client.left, text.top + (markedLine - first) * metrics.tmHeight, client.right,
                     text.top + (markedLine - first + 1) * metrics.tmHeight};
  RECT shown = {client.left, text.top, client.right, text.bottom};
  IntersectRect(&band, &line, &shown);
  return band;
}

void RuleTextMemo::PaintMark(HRGN update) {
  const RECT band = MarkedBand();
  if (IsRectEmpty(&band)) return;
  HDC dc = GetDC(hwnd);
  SelectClipRgn(dc, update);
  HBRUSH brush = CreateSolidBrush(kMarkInversion);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  PatBlt(dc, band.left, band.top, band.right - band.left, band.bottom - band.top, PATINVERT);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  ReleaseDC(hwnd, dc);
}
