// The painter's selection rule: the DC holds either its own earlier object or exactly one painter
// object of each kind.
#include "ui/painter.h"

#include "ui/font.h"

void CQelPainter::Select(HGDIOBJ object, bool owned, HGDIOBJ& saved, bool& currentOwned) {
  if (!saved) {
    saved = SelectObject(dc, object);
  } else {
    HGDIOBJ previous = SelectObject(dc, saved);
    if (currentOwned) DeleteObject(previous);
    SelectObject(dc, object);
  }
  currentOwned = owned;
}

void CQelPainter::SetBrush(COLORREF color) { Select(CreateSolidBrush(color), true, savedBrush, brushOwned); }

void CQelPainter::SetNullBrush() { Select(GetStockObject(NULL_BRUSH), false, savedBrush, brushOwned); }

void CQelPainter::SetPen(int style, int width, COLORREF color) {
  Select(CreatePen(style, width, color), true, savedPen, penOwned);
}

void CQelPainter::SetFont(CQelFont* newFont) {
  if (!newFont) return;
  newFont->AddRef();  // before releasing the previous one: the same font set twice survives
  if (!savedFont) {
    savedFont = SelectObject(dc, newFont->handle);
  } else {
    SelectObject(dc, savedFont);
    SelectObject(dc, newFont->handle);
  }
  CQelFont::Release(font);
  font = newFont;
}

CQelPainter::~CQelPainter() {
  if (savedBrush) {
    HGDIOBJ mine = SelectObject(dc, savedBrush);
    if (brushOwned) DeleteObject(mine);
  }
  if (savedPen) {
    HGDIOBJ mine = SelectObject(dc, savedPen);
    if (penOwned) DeleteObject(mine);
  }
  if (savedFont) SelectObject(dc, savedFont);
  CQelFont::Release(font);
}
