// Scroll box: content extent from the children, both bars, scrolling by bars, wheel and ScrollTo.
#include "ui/scroll_box.h"

#include <algorithm>

#include "ui/draw_helpers.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

// Shows child windows on a surface that may be larger than the box: the bar ranges hold the size
// of that surface, and scrollX and scrollY the offset at which it is seen. When a layout ends, the
// visible children are measured and the result becomes ranges, pages and a clamped offset; a
// resize repeats only the second step, from the stored ranges. Bars, wheel and ScrollTo all move
// the children by old offset minus new, so the offset fields must change together with that move.
CQelScrollBox::CQelScrollBox(CQelContainer* parent, uint32_t positionCode, int width, int height) {
  padding = {kPadding, kPadding, kPadding, kPadding};
  Create(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, positionCode, width, height,
         parent);
}

// SetScrollExtent sets the minimum to 0, so this gives back the content size stored there. A box
// without a window, or a failed query, counts as 0.
int CQelScrollBox::GetExtent(int bar) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE;
  if (!hwnd || !GetScrollInfo(hwnd, bar, &info)) return 0;
  return info.nMax - info.nMin;
}

// The padding is not taken off here: it is the margin added to the content extent.
void CQelScrollBox::GetClientRect(RECT* rect) {
  CQelControl::GetClientRect(rect);
  RECT content = {0, 0, GetExtent(SB_HORZ), GetExtent(SB_VERT)};
  // UnionRect ignores an empty rectangle, so while either extent is 0 the result is the visible
  // area alone.
  UnionRect(rect, rect, &content);
}

void CQelScrollBox::UpdateScrollRange() {
  if (!hwnd) return;
  int right = 0, bottom = 0;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // The child's own style, not IsWindowVisible: a box filled while its page or dialog is hidden
    // would count no child and keep no range when shown.
    if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    // The mapped position is already scrolled, so the offset is added back: a right edge seen at
    // 300 with scrollX 50 lies at 350, and the padding of 8 makes the width 358. Without this the
    // range would shrink as the user scrolls.
    right = std::max<int>(right, r.right + scrollX);
    bottom = std::max<int>(bottom, r.bottom + scrollY);
  }
  SetScrollExtent(right + padding.left, bottom + padding.top);
}

// Starts from the outer size because the client area already lacks the room of the bars now shown.
void CQelScrollBox::SetScrollExtent(int contentWidth, int contentHeight) {
  if (!hwnd) return;
  RECT outer;
  GetWindowRect(hwnd, &outer);
  int w = outer.right - outer.left, h = outer.bottom - outer.top;
  bool vertical = false, horizontal = false;
  // A shown bar takes room from the other direction, which may make that bar needed too.
  for (int pass = 0; pass < 2; ++pass) {
    if (h < contentHeight && !vertical) {
      w -= GetSystemMetrics(SM_CXVSCROLL);
      vertical = true;
    }
    // With bars 17 pixels thick, a 200x100 box with 250x90 content first needs only this bar; the
    // height left is 83, so the second pass adds the vertical one.
    if (w < contentWidth && !horizontal) {
      h -= GetSystemMetrics(SM_CYHSCROLL);
      horizontal = true;
    }
  }
  // Pulls the offset back when the box grows or the content shrinks: offset 80 with content 150
  // and height 100 becomes 50. Content that fits gives 0.
  const int newY = std::max(0, std::min(scrollY, contentHeight - h));
  const int newX = std::max(0, std::min(scrollX, contentWidth - w));
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = contentHeight;
  // The page is the visible size; the system hides a bar whose page is larger than its range.
  info.nPage = static_cast<UINT>(std::max(h, 0));
  info.nPos = info.nTrackPos = newY;
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  info.nMax = contentWidth;
  info.nPage = static_cast<UINT>(std::max(w, 0));
  info.nPos = info.nTrackPos = newX;
  SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
  ScrollWindow(hwnd, scrollX - newX, scrollY - newY, nullptr, nullptr);
  scrollX = newX;
  scrollY = newY;
}

void CQelScrollBox::ScrollTo(int x, int y) {
  if (!hwnd) return;
  auto clampBar = [this](int bar, int value) {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(hwnd, bar, &info);
    // The same upper limit as in SetScrollExtent, content less page, so both agree on where the
    // end is.
    const int high = std::max(0, info.nMax - static_cast<int>(info.nPage));
    value = std::max(0, std::min(value, high));
    info.fMask = SIF_POS | SIF_TRACKPOS;
    info.nPos = info.nTrackPos = value;
    SetScrollInfo(hwnd, bar, &info, TRUE);
    return value;
  };
  const int newY = clampBar(SB_VERT, y);
  const int newX = clampBar(SB_HORZ, x);
  ScrollWindow(hwnd, scrollX - newX, scrollY - newY, nullptr, nullptr);
  scrollX = newX;
  scrollY = newY;
}

LRESULT CQelScrollBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The children are not measured again: the stored extents are applied to the new size.
      if (autoRange) SetScrollExtent(GetExtent(SB_HORZ), GetExtent(SB_VERT));
      break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      SetFocus(hwnd);
      const bool horizontal = message == WM_HSCROLL;
      const int position = ApplyScrollCode(horizontal ? SB_HORZ : SB_VERT, LOWORD(wParam), hwnd);
      if (horizontal) {
        ScrollWindow(hwnd, scrollX - position, 0, nullptr, nullptr);
        scrollX = position;
      } else {
        ScrollWindow(hwnd, 0, scrollY - position, nullptr, nullptr);
        scrollY = position;
      }
      // Sent after the offset is stored, so a handler in the form reads the new position.
      SendMessageW(GetOwnerForm(hwnd), horizontal ? QM_HSCROLL : QM_VSCROLL, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                   reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      break;
    case WM_MOUSEWHEEL: {
      // The form is asked first; a nonzero answer means it used the wheel, and the box stays put.
      if (SendMessageW(GetOwnerForm(hwnd), QM_MOUSEWHEEL, wParam, reinterpret_cast<LPARAM>(hwnd))) return 1;
      // The delta is signed: a notch toward the user is -120 and adds 120 pixels to scrollY.
      const int delta = static_cast<short>(HIWORD(wParam));
      if (delta == 0) return 1;
      const int oldY = scrollY;
      ScrollTo(scrollX, scrollY - delta);
      if (scrollY == oldY) ScrollTo(scrollX - delta, scrollY);  // at the end of the vertical range
      return 1;
    }
    case QM_ENDLAYOUT:
      if (autoRange) UpdateScrollRange();
      break;
    default:
      break;
  }
  return CQelContainer::WndProc(message, wParam, lParam);
}
