// The comment block (see comment.h).
#include "blocks/comment.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "model/notifier.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/text.h"

namespace blk {

namespace {

// Keeps a note's text and fits the block's height to it. The block owns its text buffer, which may
// be null, and ShownText substitutes the default for a blank one. The height depends on both text
// and width, so FitHeightToText has to run after either changes: Load does this itself where text
// can be measured, while SetText leaves it to the caller.
constexpr char16_t kDefaultText[] = u"Комментарий";
constexpr int32_t kNewCommentWidth = 150;
constexpr int32_t kMinHeight = 20;
constexpr char16_t kFontFace[] = u"Arial";
constexpr int32_t kFontHeight = -12;

}  // namespace

Block* Comment::Create(Scheme* scheme) { return new (std::nothrow) Comment(scheme); }

Comment::Comment(Scheme* scheme) : Block(scheme), text(CopyString(kDefaultText)) {
  width = kNewCommentWidth;
  height = kMinHeight;
}

Comment::~Comment() { std::free(text); }

// The copy is made before the old buffer is freed, so newText may point into text itself.
void Comment::SetText(const char16_t* newText) {
  char16_t* copy = newText && *newText ? CopyString(newText) : nullptr;
  std::free(text);
  text = copy;
}

const char16_t* Comment::ShownText() const { return IsBlankText(text) ? kDefaultText : text; }

void Comment::FitHeightToText() {
  TextExtent extent = GetNotifier().MeasureText(ShownText(), kFontFace, kFontHeight, width);
  // Without a positive measured height the previous height stays.
  if (extent.height <= 0) return;
  height = ClampSize(std::max(kMinHeight, extent.height));
}

bool Comment::Save(CStream* stream) {
  return SaveCommon(stream) && stream->WriteInt32(width) && stream->WriteWString(text);
}

bool Comment::Load(CStream* stream) {
  if (!LoadCommon(stream)) return false;
  int32_t storedWidth = 0;
  char16_t* loaded = nullptr;
  // Reading into locals keeps width and text unchanged when either read fails.
  if (!stream->ReadInt32(storedWidth) || !stream->ReadWString(loaded)) return false;
  width = ClampSize(storedWidth);
  std::free(text);
  // Takes over the loaded buffer, which the destructor later frees.
  text = loaded;
  // The program fits the height to the text it shows; the engine library keeps the stored height.
  if (GetNotifier().CanMeasureText()) FitHeightToText();
  return true;
}

}  // namespace blk

void RegisterCommentBlock() { RegisterBlockCreator("Comment", &blk::Comment::Create); }
