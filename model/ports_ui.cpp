// Drawing of links and their visibility in the painted area (program build only).
#include <windows.h>

#include "model/ports.h"
#include "ui/painter.h"

namespace blk {

void DrawLinkRoute(CQelPainter* painter, SchemePoint from, SchemePoint to, int32_t x1, int32_t x2, int32_t y) {
  SchemePoint corners[6];
  const int count = LinkRouteCorners(from, to, x1, x2, y, corners);
  MoveToEx(painter->dc, corners[0].x, corners[0].y, nullptr);
  for (int i = 1; i < count; ++i) LineTo(painter->dc, corners[i].x, corners[i].y);
}

bool Input::IsLinkVisible(CQelPainter* painter) const {
  RECT box;
  if (GetClipBox(painter->dc, &box) == ERROR) return true;  // unknown area: draw rather than lose a link
  return IsLinkVisible(SchemeRect{box.left, box.top, box.right, box.bottom});
}

}  // namespace blk
