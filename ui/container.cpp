// CQelContainer: docking, fill, anchoring and the flow cursor of a container's child windows.
#include "ui/container.h"

#include <vector>

#include "ui/framework.h"
#include "ui/qel_messages.h"

// Arranges child windows and paints the shadows around them. Realign, run on WM_SIZE and before a
// flow cursor is made, docks the children first and then moves the anchored ones by the change in
// size since its last run. What docking leaves free becomes layoutRect, where CQelFlowCursor
// starts its rows. The cursor is made on demand and dropped at QM_ENDLAYOUT, so a control placed
// after that starts from the layoutRect of that moment.
CQelContainer::CQelContainer() = default;

CQelContainer::~CQelContainer() {
  delete flowCursor;
  flowCursor = nullptr;
}

void CQelContainer::GetClientRect(RECT* rect) {
  CQelControl::GetClientRect(rect);
  rect->left += padding.left;
  rect->top += padding.top;
  rect->right -= padding.right;
  rect->bottom -= padding.bottom;
}

// The rectangle of a child window in its parent's client coordinates.
static layout::Box ChildBox(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // A null source window means screen coordinates; the rectangle is converted as its two corner
  // points.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

static int DockCodeOf(uint32_t position) {
  if (!IsLayoutPosition(position)) return layout::kDockNone;
  // What is left after the layout bits must lie between kDockTop and kDockFill; any other
  // remainder docks nothing.
  const uint32_t code = position - QEL_POS_LAYOUT_BITS;
  return code >= layout::kDockTop && code <= layout::kDockFill ? static_cast<int>(code) : layout::kDockNone;
}

void CQelContainer::Realign() {
  if (!hwnd) return;
  RECT r;
  GetClientRect(&r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // Taken before the remembered size is overwritten: the other way round the new size would be
  // compared with itself and no anchor would move.
  const layout::ResizeDelta delta = layout::MakeResizeDelta(lastClientWidth, lastClientHeight, width, height);
  lastClientWidth = width;
  lastClientHeight = height;

  // Docking and fill, in z-order (= creation order): the first child takes the outermost place.
  std::vector<HWND> windows;
  std::vector<layout::DockItem> items;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    CQelControl* object = GetQelObject(child);
    // Windows without an object are left out of both vectors, which keeps windows[i] and items[i]
    // the same child.
    if (!object) continue;
    const layout::Box box = ChildBox(hwnd, child);
    const bool visible = (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
    windows.push_back(child);
    items.push_back({DockCodeOf(object->position), visible, box.width, box.height, object->dockRightReserve, false, box});
  }
  const layout::Rect left = layout::DockChildren({r.left, r.top, r.right, r.bottom}, items.data(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].placed) continue;
    const layout::Box& b = items[i].box;
    // A changed size sends the child WM_SIZE, so a nested container realigns its own children from
    // here.
    MoveWindow(windows[i], b.x, b.y, b.width, b.height, TRUE);
  }

  if (delta.dW != 0 || delta.dH != 0) {
    for (HWND child : windows) {
      CQelControl* object = GetQelObject(child);
      if (!object) continue;
      // Read again, since docking may just have moved the child; the object too is looked up anew,
      // because the moves ran message handlers.
      layout::Box box = ChildBox(hwnd, child);
      if (layout::ApplyAnchors(object->anchors, delta, box)) {
        SetWindowPos(child, nullptr, box.x, box.y, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
  }
  layoutRect = {left.left, left.top, left.right, left.bottom};
}

LRESULT CQelContainer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Realign();
      break;
    case WM_PAINT: {
      // Left before BeginPaint, which would validate the update region and leave the default
      // painting nothing to draw.
      if (!HasShadowedChildren()) break;
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      PaintDecorations(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case QM_ENDLAYOUT:
      delete flowCursor;
      flowCursor = nullptr;
      for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // A child container handles this the same way, so the message travels down the whole tree
        // and drops each cursor on its way.
        if (GetWindowLongW(child, GWL_STYLE) & WS_CHILD) SendMessageW(child, QM_ENDLAYOUT, 0, 0);
      }
      return 0;
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}

bool CQelContainer::HasShadowedChildren() {
  // Without a window the answer is false but stays unknown, so the children are still counted
  // later. Once counted, it holds until shadowCache is set back to kShadowUnknown.
  if (shadowCache == kShadowUnknown && hwnd) {
    shadowCache = 0;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      CQelControl* object = GetQelObject(child);
      if (object && object->shadow) shadowCache = 1;
    }
  }
  return shadowCache == 1;
}

void CQelContainer::PaintDecorations(HDC dc) {
  if (!HasShadowedChildren()) return;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    CQelControl* object = GetQelObject(child);
    if (!object || !object->shadow || !IsWindowVisible(child)) continue;
    const layout::Box b = ChildBox(hwnd, child);
    object->DrawShadow(dc, {b.x, b.y, b.x + b.width, b.y + b.height});
  }
}

CQelFlowCursor* CQelContainer::GetFlowCursor() {
  if (!flowCursor) {
    // Brings layoutRect up to date first; the cursor copies its start from it and would otherwise
    // begin in the initial 1000 by 1000 rectangle.
    Realign();
    flowCursor = new CQelFlowCursor(this);
  }
  return flowCursor;
}

// ---- Flow cursor.

CQelFlowCursor::CQelFlowCursor(CQelContainer* owner) : container(owner) {
  const RECT& r = owner->layoutRect;
  static_cast<layout::FlowState&>(*this) = layout::FlowStart({r.left, r.top, r.right, r.bottom});
}

POINT CQelFlowCursor::Place(int width, int height) {
  const layout::Point p = layout::FlowPlace(*this, width, height);
  return {p.x, p.y};
}

void CQelFlowCursor::NewLine() { layout::FlowNewLine(*this); }

void CQelFlowCursor::BeginColumn(int width) { layout::FlowBeginColumn(*this, width, container->layoutRect.right); }

void CQelFlowCursor::EndColumns() {
  const RECT& r = container->layoutRect;
  layout::FlowEndColumns(*this, {r.left, r.top, r.right, r.bottom});
}

void CQelFlowCursor::BeginCenteredRows() {
  // A row already begun is ended, so that the controls to be centred do not share it. The marker
  // is then the last child so far, or null when there is none.
  if (x > lineStart) NewLine();
  HWND first = container->hwnd ? GetWindow(container->hwnd, GW_CHILD) : nullptr;
  marker = first ? GetWindow(first, GW_HWNDLAST) : nullptr;
}

void CQelFlowCursor::CenterRows() {
  HWND parent = container->hwnd;
  if (!parent) return;
  // Only windows created after the marker are centred; a null marker means all children.
  HWND start = marker ? GetWindow(marker, GW_HWNDNEXT) : GetWindow(parent, GW_CHILD);
  std::vector<HWND> row;
  auto shiftRow = [&]() {
    if (row.empty()) return;
    RECT first, last;
    GetWindowRect(row.front(), &first);
    GetWindowRect(row.back(), &last);
    // One shift for the whole row, measured from its first and last window, keeps the gaps between
    // its controls.
    const int shift = layout::FlowCenterShift(*this, first.left, last.right);
    for (HWND w : row) {
      const layout::Box b = ChildBox(parent, w);
      SetWindowPos(w, nullptr, b.x + shift, b.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    row.clear();
  };
  int rowTopOnScreen = 0;
  for (HWND w = start; w; w = GetWindow(w, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(w, &r);
    // A different top edge starts a new row: tops of 100, 100 and 130 make a row of two and a row
    // of one. The last row has no successor to end it, hence the call after the loop.
    if (!row.empty() && r.top != rowTopOnScreen) shiftRow();
    if (row.empty()) rowTopOnScreen = r.top;
    row.push_back(w);
  }
  shiftRow();
  if (start) marker = start;
}
