// The track bar: metrics, painting, keys and thumb dragging.
#include "ui/track_bar.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ui/container.h"
#include "ui/draw_helpers.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

// Shows a value as a thumb on a horizontal or vertical track and lets keys and dragging change it.
// Key presses and mouse moves are turned into a target value, which goes through SetValue; that
// clamps it, repaints the thumb and posts WM_COMMAND to the owner form. UpdateRange follows each
// such change and extends a marked range while Shift is down. Painting and mouse handling share
// the track geometry kept by UpdateMetrics, which needs the window's size and therefore runs after
// Create and again on WM_SIZE.
CQelTrackBar::CQelTrackBar(CQelContainer* parent, int, int, int, int, int, double minimumValue, double maximumValue,
                           double initialValue, int)
    : value(initialValue),
      minimum(minimumValue),
      maximum(maximumValue),
      step((maximumValue - minimumValue) / layout::kTrackStepsPerRange),
      tickOrigin(minimumValue) {
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, QEL_POS_AUTO, kWidth, kHeight, parent);
  UpdateMetrics();
}

void CQelTrackBar::UpdateMetrics() {
  RECT r = {};
  if (hwnd) ::GetClientRect(hwnd, &r);
  const layout::TrackGeometry g = layout::TrackBarGeometry({r.left, r.top, r.right, r.bottom}, vertical);
  trackStart = g.trackStart;
  trackEnd = g.trackEnd;
  axis = g.axis;
}

int CQelTrackBar::ValueToPixel(double v) const { return layout::TrackValueToPixel(Geometry(), minimum, maximum, v); }

// SetValue invalidates just this box, so it must enclose all that Paint draws of the thumb.
// Enlarging the thumb without kTrackThumbHalf and kTrackThumbReach would leave traces behind when
// it moves.
RECT CQelTrackBar::GetThumbRect() const {
  const int p = ValueToPixel(value);
  const int along = layout::kTrackThumbHalf, across = layout::kTrackThumbReach;
  if (vertical) return {axis - across, p - along, axis + across, p + along};
  return {p - along, axis - across, p + along, axis + across};
}

void CQelTrackBar::SetValue(double x) {
  x = std::min(std::max(x, minimum), maximum);
  // A NaN passes through the min and max above unchanged, because its comparisons are false, and
  // is dropped here. A value equal to the present one ends here too: in a range of 0 to 10 with
  // the thumb at 10, a target of 12 causes no repaint and no message.
  if (std::isnan(x) || x == value) return;
  // Taken before the value changes, since GetThumbRect works from the current value; both the old
  // and the new place need painting.
  RECT old = GetThumbRect();
  if (hwnd) InvalidateRect(hwnd, &old, TRUE);
  value = x;
  RECT now = GetThumbRect();
  if (!hwnd) return;
  InvalidateRect(hwnd, &now, TRUE);
  // Posted, not sent, so the owner hears of the change after the current input message is done and
  // should read the value then.
  PostMessageW(GetOwnerForm(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), reinterpret_cast<LPARAM>(hwnd));
}

void CQelTrackBar::UpdateRange() {
  // A negative key state means Shift is down. Call this after SetValue, as it copies the value
  // just set.
  if (!rangeMarking || GetKeyState(VK_SHIFT) >= 0 || rangeEnd == value) return;
  rangeEnd = value;
  // The marked band can reach well beyond the thumb boxes that SetValue invalidates, so the whole
  // bar is repainted.
  Repaint(true);
}

namespace {

// A point of the horizontal drawing, mirrored across the diagonal for a vertical bar.
POINT At(bool vertical, int along, int across) {
  return vertical ? POINT{across, along} : POINT{along, across};
}

}  // namespace

void CQelTrackBar::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  const COLORREF light = layout::ScaleChannels(backColor, 128, 32640);
  const COLORREF dark = layout::ScaleChannels(backColor, 128, 0);
  // The fill shows the keyboard focus, which is why WndProc repaints on both focus messages.
  const COLORREF fill = HasFocus() ? layout::ScaleChannels(backColor, 192, 0) : backColor;

  std::vector<layout::TrackTick> ticks(layout::kTrackMaxTicks);
  const int count = layout::TrackBarTicks(tickOrigin, step, minimum, maximum, ticks.data(), layout::kTrackMaxTicks);
  for (int i = 0; i < count; ++i) {
    const int p = ValueToPixel(ticks[i].value);
    // Ticks start 8 pixels from the axis, level with the thumb's tip, and run 2 pixels outwards,
    // or 5 for those flagged first.
    const POINT from = At(vertical, p, axis - 8), to = At(vertical, p, axis - (ticks[i].first ? 13 : 10));
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
  }

  if (vertical) {
    // A vertical track has its end at the top and its start at the bottom, hence the swapped
    // order.
    DrawFrame3DColors(dc, axis - 2, trackEnd, axis + 3, trackStart, 0, static_cast<int>(dark), static_cast<int>(light));
  } else {
    DrawFrame3DColors(dc, trackStart, axis - 2, trackEnd, axis + 3, 0, static_cast<int>(dark), static_cast<int>(light));
  }

  if (rangeStart != rangeEnd) {
    const POINT a = At(vertical, ValueToPixel(rangeStart), axis - 1), b = At(vertical, ValueToPixel(rangeEnd), axis + 2);
    // The range may have been extended in either direction and the vertical axis runs upwards, so
    // the corners are sorted to give FillRect a proper rectangle.
    RECT range = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    FillRect(dc, &range, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }

  const int p = ValueToPixel(value);
  // The outline starts at the tip on the tick side and runs down one flank, across the base and up
  // the other. The first three points are drawn light, the rest dark, and the closing stroke
  // returns to the tip.
  POINT thumb[5] = {At(vertical, p, axis - 8), At(vertical, p - 4, axis - 4), At(vertical, p - 4, axis + 8),
                    At(vertical, p + 4, axis + 8), At(vertical, p + 4, axis - 4)};
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ savedBrush = SelectObject(dc, brush);
  HGDIOBJ savedPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, thumb, 5);
  HPEN lightPen = CreatePen(PS_SOLID, 2, light);
  SelectObject(dc, lightPen);
  Polyline(dc, thumb, 3);
  HPEN darkPen = CreatePen(PS_SOLID, 2, dark);
  SelectObject(dc, darkPen);
  Polyline(dc, thumb + 2, 3);
  const POINT closing[2] = {thumb[4], thumb[0]};
  Polyline(dc, closing, 2);
  SelectObject(dc, savedPen);
  SelectObject(dc, savedBrush);
  DeleteObject(lightPen);
  DeleteObject(darkPen);
  DeleteObject(brush);
  EndPaint(hwnd, &paint);
}

namespace {

// Writes out only when it returns true, so the caller must not use the key otherwise.
bool KeyFor(WPARAM key, layout::TrackKey* out) {
  switch (key) {
    case VK_PRIOR: *out = layout::kTrackPageUp; return true;
    case VK_NEXT: *out = layout::kTrackPageDown; return true;
    case VK_END: *out = layout::kTrackEnd; return true;
    case VK_HOME: *out = layout::kTrackHome; return true;
    case VK_LEFT: *out = layout::kTrackLeft; return true;
    case VK_RIGHT: *out = layout::kTrackRight; return true;
    case VK_UP: *out = layout::kTrackUp; return true;
    case VK_DOWN: *out = layout::kTrackDown; return true;
    default: return false;
  }
}

bool IsShiftKey(WPARAM key) { return key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT; }

}  // namespace

LRESULT CQelTrackBar::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  const int q = vertical ? y : x, across = vertical ? x : y;
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      UpdateMetrics();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Repaint(true);
      break;
    case WM_KEYDOWN: {
      layout::TrackKey key;
      double target;
      if (IsShiftKey(wParam)) {
        // A held Shift repeats its key-down message. Only the first one sets the range's anchor;
        // without shiftHeld a repeat would collapse the range to the current value.
        if (!shiftHeld && rangeMarking) rangeStart = rangeEnd = value;
        shiftHeld = true;
      } else if (KeyFor(wParam, &key) && layout::TrackKeyTarget(key, vertical, value, minimum, maximum, step, &target)) {
        SetValue(target);
        UpdateRange();
      }
      break;
    }
    case WM_KEYUP:
      if (IsShiftKey(wParam)) shiftHeld = false;
      break;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      if (std::abs(across - axis) <= layout::kTrackPressReach) {
        // Remembers how far from the thumb's centre the press landed: 103 against a thumb at 100
        // gives 3. TrackDragValue receives it with every later pointer position.
        dragOffset = q - ValueToPixel(value);
        // A press on the track but too far from the thumb takes the focus and moves nothing.
        dragging = std::abs(dragOffset) <= layout::kTrackDragGrab;
      }
      break;
    case WM_MOUSEMOVE:
      if (dragging) {
        SetValue(layout::TrackDragValue(Geometry(), minimum, maximum, q, dragOffset));
        UpdateRange();
      }
      break;
    case WM_LBUTTONUP:
      dragging = false;
      break;
    case WM_CAPTURECHANGED:
      dragging = false;  // the release may never come: a later hover must not drag the thumb
      break;
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}
