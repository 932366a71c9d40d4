// What the linear links' pictures write: their lines of text (numbers as FormatBlockNumber makes
// them), shared by the drawing and by fitting a link's width to them.
#pragma once
#include <string>
#include <vector>

#include "blocks/block_numbers.h"
#include "model/block.h"

namespace blk {

// The lines a linear link's picture writes, top to bottom with their blanks; none for any other
// block. The oscillatory link's denominator carries its superscripts and dots.
std::vector<std::u16string> LinearPictureLines(const Block& block);

// Widens a linear link whose picture's lines would not fit in its box (a link made with numbers
// no user chose, such as a synthesised structure's), keeping its left edge; a box wide enough and
// any other block stay as they are, and so does everything where no text can be measured.
void FitLinearLinkToPicture(Block* block);

}  // namespace blk
