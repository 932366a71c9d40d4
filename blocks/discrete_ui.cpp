// The discrete-time links' pictures: their transfer functions in the sampling step Δt, marked
// "цифр." in red.
#include <windows.h>

#include <algorithm>

#include "blocks/block_pictures_ui.h"
#include "blocks/discrete.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kDigitalFill = 0xCCFFCC;
constexpr COLORREF kMarkInk = 0x0000CC;
constexpr char16_t kMark[] = u"цифр.";
// Rows from the block's top: the numerator, the fraction line, the denominator; the mark below a
// one-line picture or below a fraction.
constexpr int kNumeratorTop = 5;
constexpr int kLineLevel = 21;
constexpr int kDenominatorTop = 23;
constexpr int kMarkTopOneLine = 25;
constexpr int kMarkTopFraction = 40;

// The numerator k over the fraction line, the denominator's pieces (black and blue by turns)
// below it, and the mark.
void DrawDigitalFraction(Block* block, CQelPainter* painter, double k, const std::u16string (&pieces)[3]) {
  block->DrawBox(painter, kDigitalFill);
  HDC dc = painter->dc;
  const int mid = block->x + block->width / 2;
  const std::u16string numerator = BlockNumberText(k, kLongNumberText);
  DrawTextCentred(dc, mid, block->y + kNumeratorTop, numerator, kInkBlack);
  const int denominatorWidth = MeasureLine(dc, pieces[0] + pieces[1] + pieces[2]).cx;
  const int half = std::max<int>(MeasureLine(dc, numerator).cx, denominatorWidth) / 2;
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  DrawLine(dc, mid - half, block->y + kLineLevel, mid + half, block->y + kLineLevel);
  int left = mid - denominatorWidth / 2;
  for (int i = 0; i < 3; ++i) left += DrawTextAt(dc, left, block->y + kDenominatorTop, pieces[i], i == 1 ? kInkBlue : kInkBlack);
  DrawTextCentred(dc, mid, block->y + kMarkTopFraction, kMark, kMarkInk);
}

}  // namespace

void DigitalProportional::Draw(CQelPainter* painter) {
  DrawBox(painter, kDigitalFill);
  const int mid = x + width / 2;
  DrawTextCentred(painter->dc, mid, y + kNumeratorTop, BlockNumberText(k), kInkBlack);
  DrawTextCentred(painter->dc, mid, y + kMarkTopOneLine, kMark, kMarkInk);
}

void DigitalIntegral::Draw(CQelPainter* painter) {
  const std::u16string pieces[3] = {u"Δt·", u"s", u""};
  DrawDigitalFraction(this, painter, k, pieces);
}

void DigitalDifferential::Draw(CQelPainter* painter) {
  DrawBox(painter, kDigitalFill);
  HDC dc = painter->dc;
  const std::u16string head = BlockNumberText(k, kLongNumberText) + u"·Δt·";
  int left = x + width / 2 - MeasureLine(dc, head + u"s").cx / 2;
  left += DrawTextAt(dc, left, y + kNumeratorTop, head, kInkBlack);
  DrawTextAt(dc, left, y + kNumeratorTop, u"s", kInkBlue);
  DrawTextCentred(dc, x + width / 2, y + kMarkTopOneLine, kMark, kMarkInk);
}

void DigitalAperiodic::Draw(CQelPainter* painter) {
  const std::u16string pieces[3] = {BlockNumberText(stepsN, kLongNumberText) + u"·Δt·", u"s", u" + 1"};
  DrawDigitalFraction(this, painter, k, pieces);
}

}  // namespace blk
