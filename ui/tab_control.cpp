// Tab control: tabs and pages, the slanted tab painting, and tab choice by mouse.
#include "ui/tab_control.h"

#include <cstdlib>
#include <string>

#include "model/text.h"
#include "platform/wide.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

// Keeps a row of slanted tabs and, when withPages is set, one child container per tab, of which it
// shows the active one. tabCount governs the size of the parallel arrays, so it is changed first
// and ResizeTabArrays brings them into line. Paint measures the captions and records each tab's
// right edge; HitTest relies on those edges, so a new tab can be hit only after a painting. A
// press on another tab runs through HitTest and SetActiveTab, and then the owner form is told.
CQelTabControl::CQelTabControl(CQelContainer* parent, int width, int height, uint32_t positionCode) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  activeTabColor = BlendColor(face, 0xFFFFFF, 200);
  inactiveTabColor = BlendColor(face, 0xFFFFFF, 80);
  stripColor = face;
  lineColor = RGB(GetRValue(face) / 2, GetGValue(face) / 2, GetBValue(face) / 2);
  backColor = activeTabColor;
  padding = {1, 1, 1, 1};
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, positionCode, width, height, parent);
}

CQelTabControl::~CQelTabControl() {
  // The captions belong to this object as C allocations; a tab without a caption holds null, which
  // free accepts.
  for (char16_t* caption : captions) std::free(caption);
  // Must be zero before the call below, which takes the array sizes from it.
  tabCount = 0;
  ResizeTabArrays();
}

void CQelTabControl::GetClientRect(RECT* rect) {
  CQelContainer::GetClientRect(rect);
  // The tabs take tabHeight pixels below a gap of 3, so the default height of 20 moves the top
  // down by 23. The row taken off the bottom leaves room for the line Paint draws there.
  rect->top += tabHeight + 3;
  rect->bottom -= 1;
}

void CQelTabControl::ResizeTabArrays() {
  const size_t count = static_cast<size_t>(tabCount);
  captions.resize(count, nullptr);
  // Without pages this array stays empty. SetActiveTab indexes it whenever withPages is set, so
  // settle that flag before adding the first tab.
  if (withPages) pages.resize(count, nullptr);
  tabRightEdges.resize(count, 0);
  if (count == 0) {
    // Swapping with an empty vector also gives up the storage, which resizing to 0 would keep.
    std::vector<char16_t*>().swap(captions);
    std::vector<CQelContainer*>().swap(pages);
    std::vector<int32_t>().swap(tabRightEdges);
  }
}

int CQelTabControl::AddTab(const char16_t* caption) {
  const int index = tabCount++;
  ResizeTabArrays();
  if (withPages) {
    auto* page = new CQelContainer;
    page->backColor = backColor;
    RECT area;
    GetClientRect(&area);
    // Made without WS_VISIBLE, so the page stays hidden until SetActiveTab shows it.
    page->Create(0, nullptr, nullptr, WS_CHILD | WS_CLIPCHILDREN, QEL_POS_FILL, area.right - area.left,
                 area.bottom - area.top, this);
    pages[static_cast<size_t>(index)] = page;
  }
  if (caption) captions[static_cast<size_t>(index)] = CopyString(caption);
  // With no tab active yet, tab 0 is chosen; SetActiveTab repaints by itself, so only the other
  // branch has to.
  if (activeTab < 0) {
    SetActiveTab(0);
  } else {
    Repaint(true);
  }
  return index;
}

void CQelTabControl::RemoveLastTab() {
  if (tabCount <= 0) return;
  const size_t last = static_cast<size_t>(tabCount - 1);
  std::free(captions[last]);
  captions[last] = nullptr;
  if (withPages && pages[last]) delete pages[last];  // destroys its window
  --tabCount;
  ResizeTabArrays();
  if (activeTab >= tabCount) {
    // Clearing the index first lets the next AddTab activate its tab when none is left. With three
    // tabs and the last active, the count falls to 2, index 2 is out of range, and tab 1 is
    // activated.
    activeTab = -1;
    if (tabCount > 0) SetActiveTab(tabCount - 1);
  }
  Repaint(true);
}

void CQelTabControl::SetActiveTab(int index) {
  if (withPages) {
    bool keyboardOnPage = false;
    if (activeTab >= 0 && activeTab < tabCount && pages[static_cast<size_t>(activeTab)]) {
      HWND page = pages[static_cast<size_t>(activeTab)]->hwnd;
      HWND focus = GetFocus();
      // Asked before the page is hidden, so that hiding it cannot affect the answer.
      keyboardOnPage = focus && IsChild(page, focus);
      ShowWindow(page, SW_HIDE);
    }
    activeTab = index;
    HWND shown = nullptr;
    // An index outside the tabs, such as -1, shows no page: the old one is hidden all the same,
    // and focus that was on it goes to the tab control.
    if (index >= 0 && index < tabCount && pages[static_cast<size_t>(index)]) {
      // The layout passes over hidden pages: one never shown still stands where it was made, and
      // shown there first its fields would leave their frames behind when it moves into place.
      HWND page = pages[static_cast<size_t>(index)]->hwnd;
      shown = page;
      RECT area;
      GetClientRect(&area);
      MoveWindow(page, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
      ShowWindow(page, SW_SHOW);
    }
    Realign();
    // The keyboard follows the page shown: left on the hidden one, its arrows changed a setting the
    // user could no longer see.
    if (keyboardOnPage) {
      HWND first = shown ? FindTabStop(shown, kTabForward) : nullptr;
      SetFocus(first ? first : hwnd);
    }
  } else {
    activeTab = index;
  }
  Repaint(true);
}

int CQelTabControl::HitTest(int x, int y) const {
  if (y < 3 || y > tabHeight + 3 || x < 0) return -1;
  for (int i = 0; i < tabCount; ++i) {
    // The edges ascend, so the first one beyond x names the tab. A tab not yet painted has edge 0,
    // which no accepted x lies below. Where the active tab's slant reaches over its left
    // neighbour, the neighbour is hit.
    if (tabRightEdges[static_cast<size_t>(i)] > x) return i;
  }
  return -1;
}

void CQelTabControl::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  try {
    RECT client;
    ::GetClientRect(hwnd, &client);
    // half and rise add up to H for odd heights too: 21 splits into 10 and 11.
    const int H = tabHeight, T = client.top, half = H / 2, rise = H - H / 2;
    HGDIOBJ savedFont = SelectObject(dc, font->handle);
    if (stripColor != kTransparentColor) {
      HBRUSH strip = CreateSolidBrush(stripColor);
      RECT band = {client.left, T, client.right, T + H + 3};
      FillRect(dc, &band, strip);
      DeleteObject(strip);
    }
    HBRUSH activeBrush = CreateSolidBrush(activeTabColor), inactiveBrush = CreateSolidBrush(inactiveTabColor);
    HPEN linePen = CreatePen(PS_SOLID, 1, lineColor);
    HGDIOBJ savedPen = SelectObject(dc, linePen), savedBrush = SelectObject(dc, inactiveBrush);
    SetBkMode(dc, TRANSPARENT);
    int x = client.left + half;
    for (int i = 0; i < tabCount; ++i) {
      const char16_t* caption = captions[static_cast<size_t>(i)];
      const std::wstring text = caption ? AsWide(caption) : L"";
      SIZE extent = {0, 0};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      // The text gets H / 3 pixels of extra room. At the default height a first caption 40 wide
      // gives w = 46 and c = 66 from x = 10, so the tab ends at c + 8 = 74, the very x at which
      // the next one starts.
      const int w = extent.cx + H / 3;
      const int c = x + rise + w;
      const bool active = i == activeTab;
      POINT points[7];
      int n = 0;
      if (i == 0 || active) {
        points[n++] = {x - half, T + H + 3};
      } else {
        // Cut off vertically where the previous tab ends, so this one does not cover it.
        points[n++] = {x, T + H + 3};
        points[n++] = {x, T + 3 + half};
      }
      points[n++] = {x + rise - 2, T + 5};
      points[n++] = {x + rise + 1, T + 3};
      points[n++] = {c + 6, T + 3};
      points[n++] = {c + 8, T + 5};
      points[n++] = {c + 8, T + H + 3};
      if (active) {
        SelectObject(dc, activeBrush);
        // Filled without an outline, then outlined with an open Polyline, because Polygon would
        // close the shape with a line along the bottom.
        SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, points, n);
        SelectObject(dc, linePen);
        Polyline(dc, points, n);
        // The tab opens into its page.
        RECT opening = {points[0].x + 1, T + H + 3, points[n - 1].x, T + H + 4};
        FillRect(dc, &opening, activeBrush);
      } else {
        SelectObject(dc, inactiveBrush);
        Polygon(dc, points, n);
      }
      ::SetTextColor(dc, active ? activeTextColor : inactiveTextColor);
      TextOutW(dc, x + half + 4, T + 3 + (H - extent.cy) / 2, text.c_str(), static_cast<int>(text.size()));
      x += rise + 8 + w;
      tabRightEdges[static_cast<size_t>(i)] = x;
    }
    MoveToEx(dc, x, H + 3, nullptr);
    LineTo(dc, client.right - 1, H + 3);
    MoveToEx(dc, 0, client.bottom - 1, nullptr);
    LineTo(dc, client.right - 1, client.bottom - 1);
    // The original objects go back into the device context first, since a pen or brush still
    // selected there must not be deleted.
    SelectObject(dc, savedPen);
    SelectObject(dc, savedBrush);
    SelectObject(dc, savedFont);
    DeleteObject(activeBrush);
    DeleteObject(inactiveBrush);
    DeleteObject(linePen);
    PaintDecorations(dc);
  } catch (...) {
    // The paint always ends.
  }
  EndPaint(hwnd, &paint);
}

LRESULT CQelTabControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint();
    return 0;
  }
  if (message == WM_LBUTTONDOWN) {
    const int hit = HitTest(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    if (hit >= 0 && hit != activeTab) {
      SetActiveTab(hit);
      // Sent after the switch, so the owner's handler already finds the new activeTab. Pressing
      // the active tab sends nothing.
      SendMessageW(GetOwnerForm(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                   reinterpret_cast<LPARAM>(hwnd));
    }
  }
  return CQelContainer::WndProc(message, wParam, lParam);
}
