// Splitter dragging (the neighbour's new size with its clamps) and the grip dots.
#include "ui/splitter.h"

#include "model/text.h"
#include "ui/draw_helpers.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

// Turns mouse drags on a thin docked bar into a new size for the nearest visible sibling docked on
// the same side. While the button is down, WndProc hands each mouse move to DragTo, which resizes
// that neighbour and then calls Realign on the parent container. DragTo never positions the bar
// itself, so the bar follows only through that layout. The two constructors differ in axis, cursor
// and which dimension is thin.
CQelVSplitter::CQelVSplitter(CQelContainer* parent, uint32_t positionCode) : CQelSplitterBase(true) {
  cursor = kVSplitterCursor;
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, positionCode, kSplitterThickness, kSplitterLength, parent);
}

CQelHSplitter::CQelHSplitter(CQelContainer* parent, uint32_t positionCode) : CQelSplitterBase(false) {
  cursor = kHSplitterCursor;
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, positionCode, kSplitterLength, kSplitterThickness, parent);
}

// One drag step to the mouse coordinate (in the splitter, along its axis).
void CQelSplitterBase::DragTo(int mouse) {
  int sign;
  // A neighbour docked left or top grows as the bar moves to larger coordinates, one docked right
  // or bottom shrinks.
  if (position == (vertical ? QEL_POS_LEFT : QEL_POS_TOP)) {
    sign = 1;
  } else if (position == (vertical ? QEL_POS_RIGHT : QEL_POS_BOTTOM)) {
    sign = -1;
  } else {
    return;
  }
  HWND neighbour = GetWindow(hwnd, GW_HWNDPREV);
  for (; neighbour; neighbour = GetWindow(neighbour, GW_HWNDPREV)) {
    CQelControl* object = GetQelObject(neighbour);
    if (IsWindowVisible(neighbour) && object && object->position == position) break;
  }
  if (!neighbour) return;
  HWND parent = GetParent(hwnd);
  const POINT at = GetPosition();
  const int p = vertical ? at.x : at.y;
  // The pointer is measured from the bar's present edge, so this is a step, not a position. With
  // the mouse at 12 the step is 10: a left neighbour 200 wide becomes 210, a right one 190.
  int delta = mouse - 2;
  if (p + mouse - 2 < minimumPosition) delta = minimumPosition - p;
  RECT client;
  ::GetClientRect(parent, &client);
  const int limit = (vertical ? client.right : client.bottom) - endReserve;
  // Applied after minimumPosition, so the end limit wins where both cannot be met.
  if (p + delta > limit) delta = limit - p;
  RECT box;
  GetWindowRect(neighbour, &box);
  const int width = box.right - box.left, height = box.bottom - box.top;
  int size = sign * delta + (vertical ? width : height);
  // Comes last and so overrides both position limits.
  if (size < minimumSize) size = minimumSize;
  SetWindowPos(neighbour, nullptr, 0, 0, vertical ? size : width, vertical ? height : size,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (auto* container = dynamic_cast<CQelContainer*>(GetQelObject(parent))) container->Realign();
}

void CQelSplitterBase::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT r;
  ::GetClientRect(hwnd, &r);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const COLORREF dark = BlendColor(backColor, 0x000000, 128);
  const COLORREF light = BlendColor(backColor, 0xFFFFFF, 128);
  for (int k = 0; k < 7; ++k) {
    // A 3 x 3 dot centred at (x, y): dark top-left corner, light right column and bottom row.
    const int x = (vertical ? cx : cx - 18 + 6 * k) - 1;
    const int y = (vertical ? cy - 18 + 6 * k : cy) - 1;
    SetPixelV(dc, x, y, dark);
    SetPixelV(dc, x + 1, y, dark);
    SetPixelV(dc, x, y + 1, dark);
    for (int i = 0; i < 3; ++i) {
      SetPixelV(dc, x + 2, y + i, light);
      SetPixelV(dc, x + i, y + 2, light);
    }
  }
  EndPaint(hwnd, &paint);
}

LRESULT CQelSplitterBase::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      dragging = true;
      break;
    case WM_LBUTTONUP:
      dragging = false;
      break;
    case WM_MOUSEMOVE:
      // The casts keep the sign: a pointer left of or above the bar has a negative coordinate.
      if (dragging) DragTo(vertical ? static_cast<short>(LOWORD(lParam)) : static_cast<short>(HIWORD(lParam)));
      break;
    case WM_PAINT:
      Paint();
      return 0;
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}
