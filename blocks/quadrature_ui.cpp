// The quadrature encoder's and decoder's pictures from the program's resources.
#include <windows.h>

#include "blocks/block_pictures_ui.h"
#include "blocks/quadrature.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kFill = 0xCCFFCC;
constexpr int kEncoderPicture = 238;
constexpr int kDecoderPicture = 239;

}  // namespace

void QuadroEncoder::Draw(CQelPainter* painter) {
  DrawBox(painter, kFill);
  DrawKeptPicture(painter->dc, kEncoderPicture, x + 5, y + 5);
}

void QuadroDecoder::Draw(CQelPainter* painter) {
  DrawBox(painter, kFill);
  DrawKeptPicture(painter->dc, kDecoderPicture, x + 25, y + 5);
}

}  // namespace blk
