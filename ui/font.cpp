// Reference-counted fonts and the process-wide fonts of menus and tooltips.
#include "ui/font.h"

#include "platform/wide.h"

// Wraps GDI fonts in counted objects, each owning one handle that its destructor deletes.
// Measuring only borrows a font's handle and leaves its count alone.
CQelFont::CQelFont(const char16_t* faceName, int height, int weight, int, bool underline, int, int, int escapement,
                   int orientation) {
  handle = CreateFontW(height, 0, escapement, orientation, weight, FALSE, underline ? TRUE : FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       AsWide(faceName));
}

CQelFont::~CQelFont() {
  if (handle) DeleteObject(handle);
  // Otherwise GetHintFont would hand out a deleted font.
  if (g_hintFont == this) g_hintFont = nullptr;
}

void CQelFont::Release(CQelFont* font) {
  // A font never given a reference goes from 0 to -1 and is deleted too.
  if (font && --font->refCount <= 0) delete font;
}

// GDI works before any window exists, so the menu fonts are made by static initialisation.
CQelFont* g_menuFont = new CQelFont(u"MS Shell Dlg", -12, FW_NORMAL);
CQelFont* g_menuBoldFont = new CQelFont(u"MS Shell Dlg", -12, FW_BOLD);
CQelFont* g_hintFont = nullptr;

CQelFont* GetHintFont() {
  if (!g_hintFont) {
    g_hintFont = new CQelFont(u"MS Sans Serif", -8, FW_NORMAL);
    // With the cache's reference, a user's AddRef and Release go 1, 2, 1 and the font survives.
    g_hintFont->AddRef();
  }
  return g_hintFont;
}

CQelFont* CreateDefaultFont() { return new CQelFont(u"MS Shell Dlg", -12, FW_NORMAL); }

SIZE MeasureText(const CQelFont* font, const char16_t* text, int wrapWidth) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ saved = font ? SelectObject(screen, font->handle) : nullptr;
  // At wrapWidth 200 the text breaks within 200 pixels and the height grows; at 0 the single line
  // widens the rectangle.
  RECT r = {0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
  const UINT format = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextW(screen, text ? AsWide(text) : L"", -1, &r, format);
  // The font is taken out of the screen DC before the DC is released.
  if (saved) SelectObject(screen, saved);
  ReleaseDC(nullptr, screen);
  return {r.right - r.left, r.bottom - r.top};
}
