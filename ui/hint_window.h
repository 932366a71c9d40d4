// CHintWindow: the tooltip the hover timer opens over a control with a hint text. At most one
// exists (g_hintWindow); it never takes activation or focus and closes itself after 5 seconds.
#pragma once
#include "ui/control.h"

class CHintWindow : public CQelControl {
 public:
  explicit CHintWindow(const char16_t* text);
  ~CHintWindow() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  char16_t* text = nullptr;

  static constexpr COLORREF kBackColor = 0xCCFFFF;
  static constexpr UINT_PTR kCloseTimer = 1000;
  static constexpr UINT kLifetime = 5000;
  static constexpr int kCursorGap = 22;  // the tooltip's top below the cursor
};

// Where a tooltip of size (w, h) goes for a cursor at (cx, cy) on a virtual screen of the given size.
POINT PlaceHint(int w, int h, int cx, int cy, int screenWidth, int screenHeight);
