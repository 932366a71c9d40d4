// The flip-flops' and the standby multivibrator's pictures.
#include <windows.h>

#include "blocks/block_pictures_ui.h"
#include "blocks/triggers.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kFill = 0xFFFFFF;
constexpr COLORREF kMultivibratorInk = 0x00CC00;
// The input and output columns of the symbol stand this far inside the box.
constexpr int kColumn = 20;
constexpr int kLabelLeft = 32;
constexpr int kLabelTop = 3;

}  // namespace

void Trigger::Draw(CQelPainter* painter) {
  DrawBox(painter, kFill);
  HDC dc = painter->dc;
  DrawTextAt(dc, x + kLabelLeft, y + kLabelTop, u"T", kInkBlack);
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  DrawLine(dc, x + kColumn, y, x + kColumn, y + height);
  DrawLine(dc, x + width - kColumn, y, x + width - kColumn, y + height);
  // Clocked flip-flops set R (first input) and S (last input) apart from the clocked inputs.
  if (InputCount() > 2) {
    DrawLine(dc, x, y + inputs.front()->connectorY + 10, x + kColumn, y + inputs.front()->connectorY + 10);
    DrawLine(dc, x, y + inputs.back()->connectorY - 10, x + kColumn, y + inputs.back()->connectorY - 10);
  }
  if (OutputCount() > 1) {  // the overbar of the inverse output's name
    const int bar = y + outputs[1]->connectorY - 6;
    DrawLine(dc, x + width - 15, bar, x + width - 5, bar);
  }
}

void StandbyMultivibrator::Draw(CQelPainter* painter) {
  DrawBox(painter, kFill);
  DrawCaption(painter, u"ЖМ", kMultivibratorInk);
}

}  // namespace blk
