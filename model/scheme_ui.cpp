// Drawing of a scheme (program build only): its blocks, their ports, selection frames and links.
#include <windows.h>

#include <cstdint>

#include "model/block.h"
#include "model/scheme.h"
#include "ui/font.h"
#include "ui/painter.h"

namespace {

constexpr COLORREF kLinkColour = 0x000000;
constexpr COLORREF kHighlightedLinkColour = 0x33FF33;
constexpr COLORREF kFrameColour = 0x000000;
// A block is drawn when its rectangle widened by the connector triangles meets the painted area;
// the selection frame stands this far outside the block.
constexpr int32_t kConnectorReach = 4;
constexpr int32_t kFrameGap = 3;

// The block text font, made once and held for the process.
CQelFont* SchemeFont() {
  static CQelFont* font = [] {
    auto* made = new CQelFont(blk::kBlockFontFace, blk::kBlockFontHeight, FW_NORMAL);
    made->AddRef();
    return made;
  }();
  return font;
}

bool Meets(const RECT& area, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return left < area.right && area.left < right && top < area.bottom && area.top < bottom;
}

}  // namespace

void Scheme::Draw(CQelPainter* painter, bool selectedOnly) {
  painter->SetFont(SchemeFont());
  RECT area;
  if (GetClipBox(painter->dc, &area) == ERROR) area = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  for (blk::Block* block = firstBlock; block; block = block->next) {
    const bool selected = (block->flags & blk::BLOCK_SELECTED) != 0;
    if (selectedOnly && !selected) continue;
    const int32_t x = block->x, y = block->y, right = block->x + block->width, bottom = block->y + block->height;
    if (Meets(area, x - kConnectorReach, y, right + kConnectorReach, bottom)) {
      block->Draw(painter);
      block->DrawPorts(painter);
      if (!selectedOnly && selected) {
        painter->SetPen(PS_DOT, 1, kFrameColour);
        painter->SetNullBrush();
        Rectangle(painter->dc, x - kFrameGap, y - kFrameGap, right + kFrameGap, bottom + kFrameGap);
      }
    }
    for (blk::Input* input : block->inputs) {
      if (!input->connected) continue;
      if (!input->IsLinkVisible(painter)) continue;
      painter->SetPen(PS_SOLID, 0, input->highlighted ? kHighlightedLinkColour : kLinkColour);
      blk::DrawLinkRoute(painter, input->connected->GetConnector(), input->GetConnector(), input->routeX1,
                         input->routeX2, input->routeY);
    }
  }
}
