// Recording notifier for tests (see recording_notifier.h).
#include "support/recording_notifier.h"

#include "model/text.h"

namespace {
// Building a std::u16string from a null pointer is undefined, so null is recorded as empty text.
std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
}  // namespace

// previous_ is declared last, so calls and the preset answers are already initialised when this
// object becomes the notifier. Nested recorders have to end in reverse order, since each puts back
// the one it replaced.
RecordingNotifier::RecordingNotifier() : previous_(SetNotifier(this)) {}
RecordingNotifier::~RecordingNotifier() { SetNotifier(previous_); }

void RecordingNotifier::ShowMessage(const char16_t* text, const char16_t* caption, NoticeIcon icon) {
  calls.push_back({"message", Text(text), Text(caption), icon, nullptr});
}

bool RecordingNotifier::AskQuestion(const char16_t* text, const char16_t* caption) {
  calls.push_back({"question", Text(text), Text(caption), NoticeIcon::Question, nullptr});
  return answer;
}

int RecordingNotifier::AskQuestionWithCancel(const char16_t* text, const char16_t* caption) {
  calls.push_back({"question", Text(text), Text(caption), NoticeIcon::Question, nullptr});
  // cancelAnswer wins over answer: -1 for cancel, otherwise 1 for yes and 0 for no.
  return cancelAnswer ? -1 : answer ? 1 : 0;
}

void RecordingNotifier::BlockChanging(blk::Block* block) {
  calls.push_back({"changing", u"", u"", NoticeIcon::None, block});
}

void RecordingNotifier::ShowTimedNotice(const char16_t* text, const char16_t* caption, NoticeIcon icon, int32_t) {
  calls.push_back({"notice", Text(text), Text(caption), icon, nullptr});
}

void RecordingNotifier::ShowBlock(blk::Block* block) { calls.push_back({"block", u"", u"", NoticeIcon::None, block}); }

TextExtent RecordingNotifier::MeasureText(const char16_t* text, const char16_t* face, int32_t, int32_t) {
  // The caption field holds the font face here; the height and the wrap width are not recorded.
  calls.push_back({"measure", Text(text), Text(face), NoticeIcon::None, nullptr});
  // With the default sizes a text of three characters measures 21 by 15.
  return {characterWidth * static_cast<int32_t>(StringLength(text)), lineHeight};
}

std::vector<std::u16string> RecordingNotifier::Messages() const {
  std::vector<std::u16string> texts;
  for (const Call& c : calls)
    if (c.kind == "message") texts.push_back(c.text);
  return texts;
}
