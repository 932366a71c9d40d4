// The console's held text: long lines broken, lines trimmed by count, whole lines dropped by the
// limit, and dropping that costs a print nothing.
#include "script/console_text.h"

#include <algorithm>

#include "script/script_text.h"

void ConsoleText::Take(char16_t c) {
  if (c == u'\n') {
    text_.push_back(c);
    lineStarts_.push_back(End());
    lineLength_ = 0;
    return;
  }
  // A full line goes on on the next line; a CR that may end it (before its LF) still joins it.
  if (lineLength_ >= kMaxLineLength && !(c == u'\r' && lineLength_ == kMaxLineLength)) {
    breaks_.push_back(End());
    text_.append(u"\r\n");
    lineStarts_.push_back(End());
    lineLength_ = 0;
  }
  text_.push_back(c);
  ++lineLength_;
}

void ConsoleText::Append(const char* bytes, size_t length) {
  if (!bytes) return;
  for (size_t i = 0; i < length && bytes[i]; ++i) Take(ScriptByteToChar(static_cast<unsigned char>(bytes[i])));
  if (LineCount() > kTrimAbove) DropBefore(lineStarts_[kTrimLines - 1]);  // where line 128 begins
  if (Size() > kLimit) {
    // Lines are far shorter than the drop: whole lines go until enough is free.
    while (Size() > kLimit - kLimitDrop && !lineStarts_.empty()) DropBefore(lineStarts_.front());
  }
  if (start_ - base_ < kLimit) return;
  // As many characters dropped as the text may hold: moving the held text to the front now costs
  // no more than taking them did.
  text_.erase(0, static_cast<size_t>(start_ - base_));
  base_ = start_;
}

void ConsoleText::DropBefore(uint64_t at) {
  start_ = at;
  while (!lineStarts_.empty() && lineStarts_.front() <= at) lineStarts_.pop_front();
  ForgetGoneBreaks();
}

void ConsoleText::ForgetGoneBreaks() {
  const uint64_t kept = std::min(start_, shownStart_);
  while (!breaks_.empty() && breaks_.front() < kept) breaks_.pop_front();
}

void ConsoleText::MarkShown() {
  shownStart_ = start_;
  shownEnd_ = End();
  ForgetGoneBreaks();
}

std::u16string ConsoleText::AsPrinted(const std::u16string& shown, size_t from, size_t to) const {
  to = std::min({to, shown.size(), static_cast<size_t>(shownEnd_ - shownStart_)});
  std::u16string printed;
  if (from >= to) return printed;
  printed.reserve(to - from);
  // A break's two characters may stand on either side of the range's ends.
  const uint64_t begin = shownStart_ + from;
  auto next = std::lower_bound(breaks_.begin(), breaks_.end(), begin > 0 ? begin - 1 : 0);
  size_t at = from;
  for (; next != breaks_.end() && *next < shownStart_ + to; ++next) {
    const size_t breakAt = static_cast<size_t>(*next - shownStart_);
    if (breakAt > at) printed.append(shown, at, breakAt - at);
    at = std::max(at, breakAt + 2);
  }
  if (at < to) printed.append(shown, at, to - at);
  return printed;
}
