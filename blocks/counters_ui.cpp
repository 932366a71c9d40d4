// The counter's, coder's and decoder's pictures: a label between the input and output columns.
#include <windows.h>

#include "blocks/block_pictures_ui.h"
#include "blocks/counters.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kFill = 0xFFFFFF;
constexpr int kLabelLeft = 32;
constexpr int kLabelTop = 3;
constexpr int kInputColumn = 28;
constexpr int kOutputColumn = 32;
constexpr int kCounterResetInput = 2;

void DrawLabelledColumns(Block* block, CQelPainter* painter, const char16_t* label) {
  block->DrawBox(painter, kFill);
  HDC dc = painter->dc;
  const int x = block->x, y = block->y;
  DrawTextAt(dc, x + kLabelLeft, y + kLabelTop, label, kInkBlack);
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  DrawLine(dc, x + kInputColumn, y, x + kInputColumn, y + block->height);
  DrawLine(dc, x + block->width - kOutputColumn, y, x + block->width - kOutputColumn, y + block->height);
}

}  // namespace

void Counter::Draw(CQelPainter* painter) {
  DrawLabelledColumns(this, painter, u"CT2");
  if (InputCount() > kCounterResetInput) {  // the reset input set apart
    const int level = y + inputs[kCounterResetInput]->connectorY - 10;
    DrawLine(painter->dc, x, level, x + kInputColumn, level);
  }
}

void Coder::Draw(CQelPainter* painter) { DrawLabelledColumns(this, painter, u"CD"); }

void Decoder::Draw(CQelPainter* painter) { DrawLabelledColumns(this, painter, u"DC"); }

}  // namespace blk
