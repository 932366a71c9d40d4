// Panel construction and frame, separator placement and line.
#include "ui/panel.h"

#include "model/text.h"
#include "ui/draw_helpers.h"
#include "ui/qel_messages.h"

// Builds a container panel and paints its border, and places and paints the thin line that divides
// a row of controls. The panel's constructor settles padding and colours before it creates the
// window; the erase handler then draws the frame over the background painted by the base class.
// The separator moves its parent's flow cursor before and after creating itself.
CQelPanel::CQelPanel(CQelContainer* parent, signed char style, uint32_t positionCode, int width, int height,
                     bool withGradient)
    : frameStyle(style) {
  const int pad = withGradient && height < kLowGradientHeight ? 1 : 4;
  padding = {pad, pad, pad, pad};
  if (withGradient && parent) {
    // Create would otherwise take over the parent's colour.
    gradient = true;
    backColor = BlendColor(parent->backColor, 0xFFFFFF, 128);
    gradientColor = BlendColor(parent->backColor, 0x000000, 64);
  }
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, positionCode, width, height, parent);
  // A low gradient panel starts its row 8 pixels in with no spacing: height 44 comes here, height
  // 45 has padding 4 and skips this.
  if (pad == 1) {
    CQelFlowCursor* flow = GetFlowCursor();
    flow->spacing = 0;
    flow->x += 8;
  }
}

LRESULT CQelPanel::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_ERASEBKGND) return CQelContainer::WndProc(message, wParam, lParam);
  CQelContainer::WndProc(message, wParam, lParam);  // the solid or gradient background
  if (!flatFrame && frameStyle == 0) return 1;
  HDC dc = reinterpret_cast<HDC>(wParam);
  RECT r;
  ::GetClientRect(hwnd, &r);
  // Only right and bottom are used below: a 100 by 40 client area gives 99 and 39, its last
  // visible column and row.
  InflateRect(&r, -1, -1);
  const COLORREF light = BlendColor(backColor, 0xFFFFFF, 192);
  const COLORREF dark = BlendColor(backColor, 0x000000, 192);
  COLORREF first = light, second = dark;
  if (flatFrame) {
    second = light;
  } else if (frameStyle < 0) {
    first = dark;
    second = light;
  }
  HPEN firstPen = CreatePen(PS_SOLID, 1, first), secondPen = CreatePen(PS_SOLID, 1, second);
  HGDIOBJ saved = SelectObject(dc, firstPen);
  MoveToEx(dc, 0, r.bottom, nullptr);
  LineTo(dc, 0, 0);
  LineTo(dc, r.right, 0);
  // The DC keeps its current point, so the second pen carries on from the top right corner.
  SelectObject(dc, secondPen);
  LineTo(dc, r.right, r.bottom);
  LineTo(dc, 0, r.bottom);
  SelectObject(dc, saved);
  DeleteObject(firstPen);
  DeleteObject(secondPen);
  return 1;
}

CQelSeparator::CQelSeparator(CQelContainer* parent) {
  CQelFlowCursor* flow = parent->GetFlowCursor();
  flow->x += kSideGap;
  RECT client = {};
  if (parent->hwnd) ::GetClientRect(parent->hwnd, &client);
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, QEL_POS_AUTO, 1, client.bottom - parent->padding.top - 2, parent);
  // The second step keeps the same 3 pixels free on the line's far side.
  flow->x += kSideGap;
}

LRESULT CQelSeparator::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return CQelControl::WndProc(message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT r;
  ::GetClientRect(hwnd, &r);
  HPEN pen = CreatePen(PS_SOLID, 1, BlendColor(backColor, 0x000000, 64));
  HGDIOBJ saved = SelectObject(dc, pen);
  MoveToEx(dc, 0, 2, nullptr);
  LineTo(dc, 0, r.bottom);
  SelectObject(dc, saved);
  DeleteObject(pen);
  EndPaint(hwnd, &paint);
  return 0;
}
