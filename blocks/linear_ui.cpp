// The linear links' pictures: their transfer functions written with the blue s.
#include <windows.h>

#include <algorithm>

#include "blocks/block_pictures_ui.h"
#include "blocks/linear.h"
#include "blocks/linear_picture.h"
#include "ui/painter.h"

namespace blk {

namespace {

// COLORREF holds blue in its high byte and red in its low one, so this is a pale yellow: red and
// green full, blue at CC.
constexpr COLORREF kLinearFill = 0xCCFFFF;
// Numerator tops and denominator tops relative to the block's middle, where the fraction line is.
constexpr int kNumeratorRise = 18;
constexpr int kDenominatorDrop = 2;
// The oscillatory link's denominator is laid out 4 pixels wider than its text.
constexpr int kOscillatoryExtra = 4;

// The fraction line at the block's middle over m pixels, centred.
void DrawFractionLine(CQelPainter* painter, const Block& block, int m) {
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  const int level = block.y + block.height / 2;
  // For a box at x = 0 of width 60 and m = 40 the ends are 10 and 51.
  DrawLine(painter->dc, block.x + (block.width - m) / 2, level, block.x + (block.width + m) / 2 + 1, level);
}

}  // namespace

void Proportional::Draw(CQelPainter* painter) {
  DrawBox(painter, kLinearFill);
  // The temporary list lives until the end of the full expression, so the pointer from c_str()
  // stays valid throughout the call.
  DrawCaption(painter, LinearPictureLines(*this)[0].c_str(), kInkBlack);
}

void Integral::Draw(CQelPainter* painter) {
  DrawBox(painter, kLinearFill);
  HDC dc = painter->dc;
  const int cx = x + width / 2, cy = y + height / 2;
  DrawTextCentred(dc, cx, cy - 16, BlockNumberText(k), kInkBlack);
  DrawTextCentred(dc, cx, cy + 1, u"s", kInkBlue);
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  // The line has a fixed length, the one DrawFractionLine would give for m = 20 in a box of even
  // width. It isn't fitted to the gain, so a long number reaches past its ends.
  DrawLine(dc, cx - 10, cy, cx + 11, cy);
}

void Differential::Draw(CQelPainter* painter) {
  DrawBox(painter, kLinearFill);
  HDC dc = painter->dc;
  const std::u16string gain = BlockNumberText(k);
  // The whole line is measured first to centre it, then drawn in two runs because the colour
  // changes before the s. The second run starts where the first ended, by the width DrawTextAt
  // returns.
  const int left = x + width / 2 - MeasureLine(dc, LinearPictureLines(*this)[0]).cx / 2;
  const int top = y + height / 2 - 8;
  const int gainWidth = DrawTextAt(dc, left, top, gain, kInkBlack);
  DrawTextAt(dc, left + gainWidth, top, u" s", kInkBlue);
}

void Aperiodic::Draw(CQelPainter* painter) {
  DrawBox(painter, kLinearFill);
  HDC dc = painter->dc;
  const int cx = x + width / 2, cy = y + height / 2;
  const std::u16string numerator = BlockNumberText(k, kLongNumberText);
  const std::u16string timeConstant = BlockNumberText(T, kLongNumberText);
  DrawTextCentred(dc, cx, cy - kNumeratorRise, numerator, kInkBlack);
  // The measured text is the time constant followed by " s + 1", exactly the two runs drawn below,
  // so centring by it centres both together.
  const int denominatorWidth = MeasureLine(dc, LinearPictureLines(*this)[1]).cx;
  const int left = x + (width - denominatorWidth) / 2;
  const int top = cy + kDenominatorDrop;
  const int tWidth = DrawTextAt(dc, left, top, timeConstant, kInkBlack);
  DrawTextAt(dc, left + tWidth, top, u" s + 1", kInkBlue);
  // The line spans the wider of the two parts: a numerator of 30 over a denominator of 50 gives
  // 50. The explicit <int> is needed because cx is a LONG, and std::max can't deduce one type from
  // LONG and int.
  DrawFractionLine(painter, *this, std::max<int>(MeasureLine(dc, numerator).cx, denominatorWidth));
}

void Forcing::Draw(CQelPainter* painter) {
  DrawBox(painter, kLinearFill);
  HDC dc = painter->dc;
  // Head, s and tail must join up to the single line that LinearPictureLines gives, blanks
  // included, since the centring below relies on that line's size.
  const std::u16string head = BlockNumberText(k) + u" (" + BlockNumberText(T) + u" ";
  const SIZE whole = MeasureLine(dc, LinearPictureLines(*this)[0]);
  int left = x + (width - whole.cx) / 2;
  const int top = y + (height - whole.cy) / 2;
  left += DrawTextAt(dc, left, top, head, kInkBlack);
  left += DrawTextAt(dc, left, top, u"s", kInkBlue);
  DrawTextAt(dc, left, top, u" + 1)", kInkBlack);
}

void Oscillatory::Draw(CQelPainter* painter) {
  DrawBox(painter, kLinearFill);
  HDC dc = painter->dc;
  const int cx = x + width / 2, cy = y + height / 2;
  const std::u16string numerator = BlockNumberText(k, kLongNumberText);
  const std::u16string t = BlockNumberText(T, kLongNumberText);
  const std::u16string damping = BlockNumberText(z, kLongNumberText);
  DrawTextCentred(dc, cx, cy - kNumeratorRise, numerator, kInkBlack);
  // T²s² + 2·T·s·z + 1, its s in blue.
  const std::u16string pieces[] = {t + u"²", u"s", u"² + 2·" + t + u"·", u"s", u"·" + damping + u" + 1"};
  const int denominatorWidth = MeasureLine(dc, LinearPictureLines(*this)[1]).cx;
  // Half of the extra width falls on each side: with a text of 80 in a box of 100 the text starts
  // at 8, not 10. The fraction line below uses the same widened figure, so the two stay aligned.
  int left = x + (width - (denominatorWidth + kOscillatoryExtra)) / 2;
  const int top = cy + kDenominatorDrop;
  // The odd pieces are the two s, hence blue for odd i. The bound 5 is the length of pieces and
  // must change with it.
  for (int i = 0; i < 5; ++i) left += DrawTextAt(dc, left, top, pieces[i], i % 2 ? kInkBlue : kInkBlack);
  DrawFractionLine(painter, *this,
                   std::max<int>(MeasureLine(dc, numerator).cx, denominatorWidth + kOscillatoryExtra));
}

void Delay::Draw(CQelPainter* painter) {
  DrawBox(painter, kLinearFill);
  HDC dc = painter->dc;
  const std::u16string gain = BlockNumberText(k, kLongNumberText);
  const std::u16string delay = BlockNumberText(tau, kLongNumberText);
  const SIZE whole = MeasureLine(dc, LinearPictureLines(*this)[0]);
  // The 6 pixels are the gaps added by hand below: 2 after the gain and 4 before the delay.
  const int left = x + (width - whole.cx - 6) / 2;
  // The picture is 8 pixels taller than one line, because the gain and the e sit 8 below the
  // exponent. With a text height of 16 in a box of 40, the exponent starts at 8 and the base at
  // 16.
  const int top = y + (height - whole.cy - 8) / 2;
  // k e, then the exponent -sτ raised to the top.
  int at = left + DrawTextAt(dc, left, top + 8, gain, kInkBlack) + 2;
  at += DrawTextAt(dc, at, top + 8, u"e", kInkBlack);
  const int minusWidth = DrawTextAt(dc, at, top, u"-", kInkBlack);
  DrawTextAt(dc, at + minusWidth, top, u"s", kInkBlue);
  // The s is not measured; its room is taken as the width of the minus plus 4. With a minus 5
  // wide, the s starts at at + 5 and the delay at at + 14.
  DrawTextAt(dc, at + 2 * minusWidth + 4, top, delay, kInkBlack);
}

}  // namespace blk
