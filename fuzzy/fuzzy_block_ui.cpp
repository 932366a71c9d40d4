// The fuzzy block in the program: a new block gets its default content; its picture is a white
// box with a green caption. Its dialog is FuzzyDialog (fuzzy/fuzzy_dialog_ui.cpp).
#include "fuzzy/fuzzy_block.h"

namespace blk {

namespace {

constexpr uint32_t kBoxFill = 0xFFFFFF;
constexpr uint32_t kCaptionInk = 0x00CC00;

}  // namespace

void Fuzzy::OnInsert() { SetDefaultContent(); }

void Fuzzy::Draw(CQelPainter* painter) {
  DrawBox(painter, kBoxFill);
  DrawCaption(painter, u"Fuzzy", kCaptionInk);
}

}  // namespace blk
