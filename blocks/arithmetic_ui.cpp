// The arithmetic blocks' pictures: Σ, Π and x / y on a white box.
#include <windows.h>

#include "blocks/arithmetic.h"
#include "blocks/block_pictures_ui.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kArithmeticFill = 0xFFFFFF;

// The Σ in the block's top right corner, shared by the summator and the subtractor.
void DrawSumPicture(Block* block, CQelPainter* painter) {
  block->DrawBox(painter, kArithmeticFill);
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  const int r = block->x + block->width, t = block->y;
  DrawPolyline(painter->dc, {{r - 10, t + 4}, {r - 20, t + 4}, {r - 14, t + 14}, {r - 20, t + 24}, {r - 9, t + 24}});
}

}  // namespace

void Summator::Draw(CQelPainter* painter) { DrawSumPicture(this, painter); }

void Substractor::Draw(CQelPainter* painter) { DrawSumPicture(this, painter); }

void Multiplier::Draw(CQelPainter* painter) {
  DrawBox(painter, kArithmeticFill);
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  const int r = x + width, t = y;
  DrawPolyline(painter->dc, {{r - 10, t + 28}, {r - 10, t + 8}, {r - 20, t + 8}, {r - 20, t + 28}});
}

void Divider::Draw(CQelPainter* painter) {
  DrawBox(painter, kArithmeticFill);
  DrawCaption(painter, u"x / y", kInkBlack);
}

}  // namespace blk
