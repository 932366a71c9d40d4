// The range bar's painting and mouse handling; the geometry lives in platform/layout_math.
#include "ui/length_bar.h"

#include <initializer_list>

#include "ui/draw_helpers.h"
#include "ui/framework.h"

// Draws a bar whose thumb spans a chosen range, and turns mouse presses and drags into new low and
// high values. The layout functions work on a RangeState copied from the fields; Store writes the
// result back, and Notify then repaints and tells the owner. A press sets dragPart and grabOffset,
// moves use them, and release returns dragPart to -1, which means no drag.
CQelLengthBar::CQelLengthBar() : color(GetSysColor(COLOR_BTNFACE)) {}

// The values go in by position, so their order must match RangeState's.
layout::RangeState CQelLengthBar::State() const { return {minimum, maximum, low, high, vertical, inverted}; }

void CQelLengthBar::Store(const layout::RangeState& s) {
  low = s.low;
  high = s.high;
}

int CQelLengthBar::GetTrackLength() {
  RECT r;
  GetClientRect(&r);
  return vertical ? r.bottom - r.top : r.right - r.left;
}

// Stores the adjusted values without Notify, so even a repaint can change low and high with no
// message to the owner.
layout::ThumbSpan CQelLengthBar::GetThumb() {
  layout::RangeState s = State();
  const layout::ThumbSpan thumb = layout::RangeThumb(s, GetTrackLength());
  Store(s);
  return thumb;
}

// SendMessageW returns only after the owner has handled the command, so callers must Store first.
void CQelLengthBar::Notify() {
  InvalidateRect(hwnd, nullptr, FALSE);
  SendMessageW(GetOwnerForm(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), reinterpret_cast<LPARAM>(hwnd));
}

static COLORREF Shade(COLORREF c, int (*channel)(int)) {
  return RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c)));
}

void CQelLengthBar::Paint(HDC dc) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  const int length = vertical ? client.bottom : client.right;
  const int thickness = vertical ? client.right : client.bottom;
  // Each formula keeps a channel within 0..255. A channel of 240 gives dark 96, mid 168, light 245
  // and highlight 251.
  const COLORREF dark = Shade(color, [](int c) { return c * 103 / 256; });
  const COLORREF mid = Shade(color, [](int c) { return c * 180 / 256; });
  const COLORREF light = Shade(color, [](int c) { return (c * 160 + 24480) / 256; });
  const COLORREF highlight = Shade(color, [](int c) { return (c + 765) / 4; });
  const layout::ThumbSpan t = GetThumb();
  // Rectangles along the bar (a from..to) and across it (b from..to), for either direction.
  auto box = [&](int a1, int a2, int b1, int b2) {
    // For example, box(10, 30, 1, 15) is x 10..30, y 1..15 on a horizontal bar and x 1..15, y
    // 10..30 on a vertical one.
    return vertical ? RECT{b1, a1, b2, a2} : RECT{a1, b1, a2, b2};
  };

  DrawFrame3DColors(dc, 0, 0, client.right, client.bottom, kNoColor, static_cast<int>(dark), static_cast<int>(highlight));

  HDC patternDC = CreateCompatibleDC(dc);
  HBITMAP pattern = CreateCompatibleBitmap(dc, 2, 2);
  HGDIOBJ oldPattern = SelectObject(patternDC, pattern);
  ::SetPixel(patternDC, 0, 0, 0xCCCCCC);
  ::SetPixel(patternDC, 1, 0, 0xFFFFFF);
  ::SetPixel(patternDC, 0, 1, 0xFFFFFF);
  ::SetPixel(patternDC, 1, 1, 0xFFFFFF);
  // The bitmap must leave the memory DC before it can be used freely and deleted.
  SelectObject(patternDC, oldPattern);
  DeleteDC(patternDC);
  HBRUSH track = CreatePatternBrush(pattern);
  RECT before = box(1, t.t1, 1, thickness - 1);
  RECT after = box(t.t2, length - 1, 1, thickness - 1);
  FillRect(dc, &before, track);
  FillRect(dc, &after, track);
  DeleteObject(track);
  // Deleting a pattern brush does not delete its bitmap, so both need their own call.
  DeleteObject(pattern);

  const RECT outer = box(t.t1, t.t2, 1, thickness - 1);
  // Highlight and dark trade places compared with the bar's outer frame, so thumb and track get
  // opposite relief.
  DrawFrame3DColors(dc, outer.left, outer.top, outer.right, outer.bottom, kNoColor, static_cast<int>(highlight),
                    static_cast<int>(dark));
  DrawFrame3DColors(dc, outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1, static_cast<int>(color),
                    static_cast<int>(light), static_cast<int>(mid));

  // The brush and bitmap are already released, so leaving here leaks nothing.
  if (t.t2 - t.t1 < layout::kRangeGripMinimum) return;
  const int centre = thickness / 2;
  auto pixel = [&](int along, int across, COLORREF c) {
    if (vertical) {
      ::SetPixel(dc, across, along, c);
    } else {
      ::SetPixel(dc, along, across, c);
    }
  };
  // A chevron: apex and two arms of two pixels, pointing outward (direction -1 near, +1 far).
  auto chevron = [&](int apex, int direction, int shift, COLORREF c) {
    // The shift moves the mark one pixel in x for either direction, putting the dark copy just
    // right of the highlight.
    const int a = apex + (vertical ? 0 : shift), b = centre + (vertical ? shift : 0);
    pixel(a, b, c);
    for (int i = 1; i <= 2; ++i) {
      // With apex 20 and direction -1 the arms lie at 21 and 22, so the tip points to the near
      // end.
      pixel(a - direction * i, b - i, c);
      pixel(a - direction * i, b + i, c);
    }
  };
  // A thumb from 40 to 140 gets near tips at 46, 51 and 56, and far ones at 134, 129 and 124.
  for (int distance : {6, 11, 16}) {
    for (int shift = 0; shift <= 1; ++shift) {
      const COLORREF c = shift ? dark : highlight;
      chevron(t.t1 + distance, -1, shift, c);
      chevron(t.t2 - distance, 1, shift, c);
    }
  }
}

LRESULT CQelLengthBar::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast to short keeps negative coordinates: a word of 0xFFFB becomes -5, not 65531.
  const int p = vertical ? static_cast<short>(HIWORD(lParam)) : static_cast<short>(LOWORD(lParam));
  switch (message) {
    case WM_ERASEBKGND:
      // Paint covers the bar itself, so erasing first would only add flicker.
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const layout::RangeHit hit = layout::RangeHitTest(GetThumb(), GetTrackLength(), vertical, p);
      dragPart = hit.part;
      grabOffset = hit.offset;
      if (hit.part == 0 || hit.part == 1 || hit.part == 8 || hit.part == 9) {
        layout::RangeState s = State();
        if (layout::RangeClickTrack(s, hit.part)) {
          Store(s);
          Notify();
        }
        // These parts act once per press; without this reset the next move would be taken as a
        // drag.
        dragPart = -1;
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (dragPart == -1) {
        // Set before the message reaches the base class at the end.
        cursor = layout::RangeCursorIndex(layout::RangeHitTest(GetThumb(), GetTrackLength(), vertical, p).part);
      } else {
        layout::RangeState s = State();
        if (layout::RangeDrag(s, GetTrackLength(), dragPart, grabOffset, p)) {
          Store(s);
          Notify();
        }
      }
      break;
    case WM_LBUTTONUP:
      dragPart = -1;
      break;
    case WM_SIZE:
      // The thumb's place depends on the bar's length, so a new size makes the whole picture
      // stale.
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}
