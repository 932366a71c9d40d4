// CQelPainter: a device context with the pen, brush and font the drawing code selects; the
// painter puts the DC's own objects back and frees its own when it is destroyed.
#pragma once
#include <windows.h>

class CQelFont;

class CQelPainter {
 public:
  explicit CQelPainter(HDC deviceContext) : dc(deviceContext) {}
  virtual ~CQelPainter();
  CQelPainter(const CQelPainter&) = delete;
  CQelPainter& operator=(const CQelPainter&) = delete;

  void SetBrush(COLORREF color);
  void SetNullBrush();
  void SetPen(int style, int width, COLORREF color);
  void SetPenColor(COLORREF color) { SetPen(PS_SOLID, 0, color); }
  void SetFont(CQelFont* newFont);

  bool brushOwned = false;
  HGDIOBJ savedBrush = nullptr;
  bool penOwned = false;
  HGDIOBJ savedPen = nullptr;
  HGDIOBJ savedFont = nullptr;
  CQelFont* font = nullptr;
  HDC dc;

 private:
  // Puts the DC's own object back and frees the painter's previous one, then selects `object`.
  void Select(HGDIOBJ object, bool owned, HGDIOBJ& saved, bool& currentOwned);
};
