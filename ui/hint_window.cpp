// Tooltips: size from the text (wrapped when long), placement beside the cursor within the virtual
// screen, own timer.
#include "ui/hint_window.h"

#include <cstdlib>

#include "model/text.h"
#include "platform/wide.h"
#include "ui/font.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"
#include "ui/screen_size.h"

// Opens a small popup near the cursor, draws one text in it and destroys itself when its time is
// up. The constructor does all the setup in order: it registers the object in g_hintWindow, copies
// and measures the text, then places, creates and shows the window. From there messages drive it:
// WM_CREATE starts the timer, WM_PAINT draws and WM_TIMER deletes the object.
constexpr int kNullTextWidth = 10;
constexpr int kNullTextHeight = 18;
constexpr int kTextMarginWidth = 5;
constexpr int kTextMarginHeight = 4;
// A longer text wraps into lines of at most this width (a word longer than a line is broken).
constexpr int kMaxTextWidth = 600;
// Measuring and painting share these flags, so the lines break in the same places.
constexpr UINT kTextFormat = DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL;

POINT PlaceHint(int w, int h, int cx, int cy, int screenWidth, int screenHeight) {
  POINT p;
  p.x = cx - w / 3;
  // With w 90 and cx 1000 on a screen 1024 wide, x goes from 970 to 934. The left edge is checked
  // last and wins for a tooltip wider than the screen.
  if (p.x + w > screenWidth) p.x = screenWidth - w;
  if (p.x < 0) p.x = 0;
  p.y = cy + CHintWindow::kCursorGap;
  if (cy + CHintWindow::kCursorGap > screenHeight) p.y = cy - h;
  return p;
}

CHintWindow::CHintWindow(const char16_t* hintText) {
  g_hintWindow = this;
  text = CopyString(hintText);
  SetFont(GetHintFont());
  backColor = kBackColor;

  SIZE size = {kNullTextWidth, kNullTextHeight};
  if (text) {
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font->handle);
    RECT bounds = {0, 0, kMaxTextWidth, 0};
    // DT_CALCRECT draws nothing; it sets bounds to the size the wrapped text needs.
    DrawTextW(screen, AsWide(text), -1, &bounds, kTextFormat | DT_CALCRECT);
    size = {bounds.right, bounds.bottom};
    SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
  }
  const int w = size.cx + kTextMarginWidth, h = size.cy + kTextMarginHeight;
  POINT cursorAt;
  GetCursorPos(&cursorAt);
  const SIZE screen = ScreenMetrics(SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN);
  const POINT at = PlaceHint(w, h, cursorAt.x, cursorAt.y, screen.cx, screen.cy);
  Create(WS_EX_NOACTIVATE | WS_EX_TOPMOST, nullptr, nullptr, WS_POPUP | WS_BORDER, MakePosition(at.x, at.y), w, h,
         g_mainForm);
  if (hwnd) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

CHintWindow::~CHintWindow() {
  std::free(text);
  text = nullptr;
  // Code that deletes the tooltip, such as HoverTick, tests g_hintWindow afterwards and relies on
  // this reset. Another tooltip registered since is left alone.
  if (g_hintWindow == this) g_hintWindow = nullptr;
  if (hwnd) KillTimer(hwnd, kCloseTimer);
}

LRESULT CHintWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetTimer(hwnd, kCloseTimer, kLifetime, nullptr);
      break;
    case WM_PAINT:
      if (text) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        HGDIOBJ old = SelectObject(dc, font->handle);
        SetBkColor(dc, kBackColor);
        ::SetTextColor(dc, textColor);
        RECT area;
        ::GetClientRect(hwnd, &area);
        area.left = area.top = 1;
        DrawTextW(dc, AsWide(text), -1, &area, kTextFormat);
        SelectObject(dc, old);
        EndPaint(hwnd, &paint);
        return 0;
      }
      break;
    case WM_TIMER:
      // The object is gone after this, so the case must return without touching a member or
      // reaching the base call.
      delete this;
      return 0;
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}
