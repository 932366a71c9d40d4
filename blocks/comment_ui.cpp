// The comment's picture: its text in grey, word-wrapped and centred, without a box.
#include <windows.h>

#include "blocks/comment.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kCommentInk = 0xCCCCCC;

}  // namespace

void Comment::Draw(CQelPainter* painter) {
  HDC dc = painter->dc;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kCommentInk);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  const char16_t* shown = ShownText();
  RECT area = {x, y, x + width, y + height};
  DrawTextW(dc, AsWide(shown), static_cast<int>(StringLength(shown)), &area, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
}

}  // namespace blk
