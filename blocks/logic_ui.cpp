// The logic gates' pictures: the gate's symbol on a white box.
#include <windows.h>

#include "blocks/block_pictures_ui.h"
#include "blocks/logic.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kGateFill = 0xFFFFFF;
constexpr int kSymbolTop = 5;
// The symbol stands this far left of the right edge; further for an inverting gate, whose output
// carries the name "НЕ".
constexpr int kSymbolFromRight = 25;
constexpr int kInvertedSymbolFromRight = 35;
constexpr int kXorSymbolLeft = 35;

}  // namespace

void MultiInputGate::Draw(CQelPainter* painter) {
  DrawBox(painter, kGateFill);
  // NAND (an AND deciding high) and NOR (an OR deciding low) invert.
  const bool inverting = andGate_ == decidedHigh_;
  DrawTextAt(painter->dc, x + width - (inverting ? kInvertedSymbolFromRight : kSymbolFromRight), y + kSymbolTop,
             andGate_ ? u"&" : u"1", kInkBlack);
}

void NotBlock::Draw(CQelPainter* painter) {
  DrawBox(painter, kGateFill);
  DrawCaption(painter, u"НЕ", kInkBlack);
}

void XorBlock::Draw(CQelPainter* painter) {
  DrawBox(painter, kGateFill);
  DrawTextAt(painter->dc, x + kXorSymbolLeft, y + kSymbolTop, u"=1", kInkBlack);
}

}  // namespace blk
