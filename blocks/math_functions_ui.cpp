// The mathematical-function blocks' pictures (a pale green box with the function's name) and the
// vector length's placing and input-count dialog.
#include <windows.h>

#include "blocks/block_dialogs_ui.h"
#include "blocks/block_pictures_ui.h"
#include "blocks/math_functions.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kMathFill = 0x99CC99;
constexpr COLORREF kExponentInk = 0xFF0099;
// A vector needs one component at least; a placed vector-length block starts with two.
constexpr int kMinVectorComponents = 1;
constexpr int kPlacedVectorComponents = 2;
// The named blocks' text stands with its top this far above the middle.
constexpr int kNameRise = 8;

void DrawNamedBox(Block* block, CQelPainter* painter, const char16_t* name) {
  block->DrawBox(painter, kMathFill);
  DrawTextCentred(painter->dc, block->x + block->width / 2, block->y + block->height / 2 - kNameRise, name,
                  kInkBlue);
}

}  // namespace

void MathBlock::Draw(CQelPainter* painter) {
  DrawBox(painter, kMathFill);
  DrawCaption(painter, GetCaption(), kInkBlue);
}

void Math_sqrt::Draw(CQelPainter* painter) {
  DrawBox(painter, kMathFill);
  const int cx = x + width / 2, cy = y + height / 2;
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  DrawPolyline(painter->dc, {{cx - 10, cy + 1}, {cx - 7, cy + 7}, {cx - 4, cy - 9}, {cx + 10, cy - 9}});
  DrawTextAt(painter->dc, cx, cy - 7, u"x", kInkBlue);
}

void Math_len::Draw(CQelPainter* painter) { DrawNamedBox(this, painter, u"Длина"); }

void Math_len::OnInsert() { SetInputCount(kPlacedVectorComponents); }

int Math_len::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return ChangeInputCount(this, kMinVectorComponents, onChange, userValue, [this](int n) { SetInputCount(n); });
}

void Math_rot::Draw(CQelPainter* painter) { DrawNamedBox(this, painter, u"rot"); }

void Math_atan2::Draw(CQelPainter* painter) { DrawNamedBox(this, painter, u"arctg2"); }

void Math_pow::Draw(CQelPainter* painter) {
  DrawBox(painter, kMathFill);
  const int cx = x + width / 2, cy = y + height / 2;
  DrawTextAt(painter->dc, cx - 6, cy - 6, u"X", kInkBlue);
  DrawTextAt(painter->dc, cx + 2, cy - 12, u"y", kExponentInk);
}

}  // namespace blk
