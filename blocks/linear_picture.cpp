// The linear links' picture texts and the width that holds them.
#include "blocks/linear_picture.h"

#include <algorithm>

#include "blocks/linear.h"
#include "model/notifier.h"

namespace blk {

namespace {

// Room left and right of the widest line, as a caption keeps from the box's edges.
constexpr int32_t kPictureMargin = 8;

}  // namespace

// Several Draw methods index this list directly, [0] for the one-line pictures and [1] for the
// denominators of the lag and the oscillatory link, so the order and number of lines for each type
// must hold. An unknown type falls through to an empty list.
std::vector<std::u16string> LinearPictureLines(const Block& block) {
  if (auto* p = dynamic_cast<const Proportional*>(&block)) return {BlockNumberText(p->k)};
  if (auto* i = dynamic_cast<const Integral*>(&block)) return {BlockNumberText(i->k), u"s"};
  if (auto* d = dynamic_cast<const Differential*>(&block)) return {BlockNumberText(d->k) + u" s"};
  if (auto* a = dynamic_cast<const Aperiodic*>(&block))
    return {BlockNumberText(a->k, kLongNumberText), BlockNumberText(a->T, kLongNumberText) + u" s + 1"};
  if (auto* f = dynamic_cast<const Forcing*>(&block))
    return {BlockNumberText(f->k) + u" (" + BlockNumberText(f->T) + u" s + 1)"};
  if (auto* o = dynamic_cast<const Oscillatory*>(&block)) {
    const std::u16string t = BlockNumberText(o->T, kLongNumberText);
    // Oscillatory::Draw paints this same text in five coloured pieces but measures it here, so a
    // change to one must be made in the other.
    return {BlockNumberText(o->k, kLongNumberText),
            t + u"²s² + 2·" + t + u"·s·" + BlockNumberText(o->z, kLongNumberText) + u" + 1"};
  }
  if (auto* d = dynamic_cast<const Delay*>(&block))
    return {BlockNumberText(d->k, kLongNumberText) + u" e-s" + BlockNumberText(d->tau, kLongNumberText)};
  return {};
}

void FitLinearLinkToPicture(Block* block) {
  Notifier& notifier = GetNotifier();
  if (!block || !notifier.CanMeasureText()) return;
  int32_t widest = 0;
  for (const std::u16string& line : LinearPictureLines(*block))
    widest = std::max(widest, notifier.MeasureText(line.c_str(), kBlockFontFace, kBlockFontHeight, 0).width);
  // A block without lines leaves widest at 0 and is skipped; otherwise it would be stretched to
  // the bare margins of 16. The width only grows: with a widest line of 70, a box of 60 becomes 86
  // and one of 100 stays.
  if (widest > 0) block->width = std::max(block->width, widest + 2 * kPictureMargin);
}

}  // namespace blk
