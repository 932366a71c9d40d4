// Painting, measuring and stacking of labels; painting of information boxes.
#include "ui/labels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/wide.h"
#include "ui/caption_fit.h"
#include "ui/container.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/qel_messages.h"

// Both controls keep their text in the window itself and copy it out on each paint, into a buffer
// that holds at least the terminator, so text[0] can be read even when there is no text. The
// constructors settle colours and size before Create makes the child window. Painting measures the
// wrapped text first, then draws it with the same format flags, centred vertically.
static std::vector<wchar_t> WindowText(HWND window) {
  std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return text;
}

CQelLabel::CQelLabel(CQelContainer* parent, const char16_t* text, uint32_t positionCode, bool stackNext, int width,
                     int height, signed char align)
    : alignment(align) {
  const bool onGradient = parent && parent->gradient;
  // WM_PAINT fills nothing for this colour, so the parent's gradient stays visible behind the
  // text.
  if (onGradient) backColor = kTransparentColor;
  if ((width == kMeasureFromText || height == kMeasureFromText)) {
    int measuredWidth = kDefaultWidth, measuredHeight = kDefaultHeight;
    if (text) {
      // The parent's font is used because measuring happens before the label's window exists. A
      // null text keeps the 10 by 18 default, and only a side passed as kMeasureFromText is
      // replaced.
      const HFONT parentFont = parent && parent->font ? parent->font->handle : nullptr;
      measuredWidth = TextWidthInFont(parentFont, AsWide(text));
      measuredHeight = LineHeightOfFont(parentFont) + 2;
    }
    if (width == kMeasureFromText) width = measuredWidth;
    if (height == kMeasureFromText) height = measuredHeight;
  }
  // With an explicit position code stackNext has no effect.
  if (stackNext && positionCode == QEL_POS_AUTO && parent) parent->GetFlowCursor()->stackHeight = 0;
  Create(onGradient ? WS_EX_TRANSPARENT : 0, nullptr, text, WS_CHILD | WS_VISIBLE, positionCode, width, height,
         parent);
}

// The flag covers the two alignment conventions: value 2 is right for a label but left for an
// information box, where only 1 is right. DT_NOPREFIX draws an ampersand as typed.
static UINT AlignmentFormat(int alignment, bool rightWhenOne) {
  const UINT base = DT_END_ELLIPSIS | DT_NOPREFIX | DT_WORDBREAK;
  if (alignment == 0) return base | DT_CENTER;
  if (rightWhenOne ? alignment == 1 : alignment > 0) return base | DT_RIGHT;
  return base;
}

LRESULT CQelLabel::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Reports the background as erased, since WM_PAINT fills it or deliberately leaves it
      // showing through.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      std::vector<wchar_t> text = WindowText(hwnd);
      RECT r;
      GetClientRect(&r);
      SetBkMode(dc, TRANSPARENT);
      if (backColor != kTransparentColor) {
        if (gradient) {
          FillVerticalGradient(dc, r, backColor, gradientColor);
        } else {
          HBRUSH brush = CreateSolidBrush(backColor);
          FillRect(dc, &r, brush);
          DeleteObject(brush);
        }
      }
      if (text[0]) {
        HGDIOBJ saved = SelectObject(dc, font->handle);
        ::SetTextColor(dc, textColor);
        const UINT format = AlignmentFormat(alignment, false);
        // DT_CALCRECT rewrites the rectangle it is given, so a copy is measured and r keeps the
        // full width that centring and right alignment need.
        RECT measure = r;
        const int h = DrawTextW(dc, text.data(), -1, &measure, format | DT_CALCRECT);
        r.top = (r.top + r.bottom - h) / 2;
        DrawTextW(dc, text.data(), -1, &r, format);
        SelectObject(dc, saved);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_MOVE:
    case WM_SIZE:
      Repaint(true);
      break;
    case WM_SETTEXT: {
      // The base handler goes first so that the repaint reads the new text.
      LRESULT result = CQelControl::WndProc(message, wParam, lParam);
      Repaint(false);
      return result;
    }
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}

CQelInfoBox::CQelInfoBox(CQelContainer* parent, const char16_t* text, uint32_t positionCode, int width, int height,
                         uint8_t align)
    : alignment(align) {
  backColor = kBackColor;
  Create(0, nullptr, text, WS_CHILD | WS_VISIBLE, positionCode, width, height, parent);
}

// Unlike the label, this box leaves WM_ERASEBKGND to the base class and paints only its frame and
// text.
LRESULT CQelInfoBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      RECT r;
      GetClientRect(&r);
      if (frameColor != kTransparentColor) {
        HBRUSH frame = CreateSolidBrush(frameColor);
        FrameRect(dc, &r, frame);
        DeleteObject(frame);
      }
      std::vector<wchar_t> text = WindowText(hwnd);
      if (text[0]) {
        InflateRect(&r, -kMargin, -kMargin);
        HGDIOBJ saved = SelectObject(dc, font->handle);
        SetBkColor(dc, backColor);
        ::SetTextColor(dc, textColor);
        const UINT format = AlignmentFormat(alignment, true);
        RECT measure = r;
        const int h = DrawTextW(dc, text.data(), -1, &measure, format | DT_CALCRECT);
        // In a box 30 high the margins leave 4 to 26, a height of 22: text 15 high starts at 4 + 7
        // / 2 = 7, text 40 high stays at 4.
        const int height = r.bottom - r.top;
        r.top += (height - std::min(height, h)) / 2;  // a text taller than the box starts at its top
        DrawTextW(dc, text.data(), -1, &r, format);
        SelectObject(dc, saved);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_MOVE:
    case WM_SIZE:
      Repaint(true);
      break;
    case WM_SETTEXT: {
      LRESULT result = CQelControl::WndProc(message, wParam, lParam);
      Repaint(true);
      return result;
    }
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}
