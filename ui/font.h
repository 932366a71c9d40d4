// CQelFont: a reference-counted GDI font shared by controls, painters and forms, and the
// process-wide menu and tooltip fonts.
#pragma once
#include <windows.h>

class CQelFont {
 public:
  // Unused arguments keep the shape of the calls that create fonts all over the program.
  CQelFont(const char16_t* faceName, int height, int weight, int unused1 = 0, bool underline = false, int unused2 = 0,
           int unused3 = 0, int escapement = 0, int orientation = 0);
  virtual ~CQelFont();
  CQelFont(const CQelFont&) = delete;
  CQelFont& operator=(const CQelFont&) = delete;

  // Holder protocol: a new font starts at 0; whoever drops the count to 0 or below deletes it.
  void AddRef() { ++refCount; }
  static void Release(CQelFont* font);

  HFONT handle;
  int refCount = 0;
};

extern CQelFont* g_menuFont;      // "MS Shell Dlg" -12, weight 400; lives as long as the process
extern CQelFont* g_menuBoldFont;  // weight 700
extern CQelFont* g_hintFont;      // "MS Sans Serif" -8, created by the first tooltip
// The tooltip font, created at its first use with one reference held by the cache.
CQelFont* GetHintFont();
// A new "MS Shell Dlg" -12 normal font, the default of controls and document windows.
CQelFont* CreateDefaultFont();
// The extent of a text drawn in the font (the system font when null): one line when wrapWidth is
// 0 or less, else wrapped between words at that width, as a word-wrapping label draws it.
SIZE MeasureText(const CQelFont* font, const char16_t* text, int wrapWidth);
