// The switches' pictures: a change-over switch from the program's resources on a grey box.
#include <windows.h>

#include "blocks/block_pictures_ui.h"
#include "blocks/mux.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kSwitchFill = 0xCCCCCC;
constexpr int kDemultiplexerPicture = 230;
constexpr int kMultiplexerPicture = 231;
constexpr int kPictureLeft = 20;
constexpr int kPictureTop = 9;

}  // namespace

void Multiplexer::Draw(CQelPainter* painter) {
  DrawBox(painter, kSwitchFill);
  DrawKeptPicture(painter->dc, kMultiplexerPicture, x + kPictureLeft, y + kPictureTop);
}

void Demultiplexer::Draw(CQelPainter* painter) {
  DrawBox(painter, kSwitchFill);
  DrawKeptPicture(painter->dc, kDemultiplexerPicture, x + kPictureLeft, y + kPictureTop);
}

}  // namespace blk
