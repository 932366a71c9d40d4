// The pulse modulators' pictures: their abbreviation on a light blue box.
#include "blocks/block_pictures_ui.h"
#include "blocks/modulators.h"

namespace blk {

namespace {

constexpr COLORREF kModulatorFill = 0xFFCC99;

}  // namespace

void PAM::Draw(CQelPainter* painter) {
  DrawBox(painter, kModulatorFill);
  DrawCaption(painter, u"АИМ", kInkBlue);
}

void PWM::Draw(CQelPainter* painter) {
  DrawBox(painter, kModulatorFill);
  DrawCaption(painter, u"ШИМ", kInkBlue);
}

void PFM::Draw(CQelPainter* painter) {
  DrawBox(painter, kModulatorFill);
  DrawCaption(painter, u"ЧИМ", kInkBlue);
}

}  // namespace blk
