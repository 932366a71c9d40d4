// ConsoleText: the text the script console holds, taken a print at a time. It keeps the latest
// lines (the oldest 128 go once more than 256 are held) and the latest characters (never more than
// the console's limit, so a line longer than the limit keeps its end); a printed line longer than
// kMaxLineLength goes on on the next line. A print costs the same whatever the length of the line
// it extends, and so does showing it: the window is told what to drop at its start and what to
// append, never to take a long line anew.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class ConsoleText {
 public:
  static constexpr size_t kLimit = 65535;    // characters held: the console window's text limit
  // Characters one drop frees at least, beyond the limit: like the trim by lines, the start of the
  // text goes in large steps, not a little at every print (each drop costs the window a change).
  static constexpr size_t kLimitDrop = 16384;
  static constexpr size_t kTrimAbove = 256;  // lines held before a trim
  static constexpr size_t kTrimLines = 128;  // oldest lines one trim drops
  // Characters of one line. The window's edit wraps a line anew on every change of it, at a cost
  // that grows with the square of its length (seconds for a line near the limit under Wine): a
  // printed line goes on on the next line after this many.
  static constexpr size_t kMaxLineLength = 256;

  // Takes 8-bit script text (Windows-1251, converted without loss) up to a zero byte; lines end at
  // LF, as printed, or where a line reaches kMaxLineLength (a CR LF is put in). Then the oldest
  // lines are trimmed once, as they were after every append, and the oldest whole lines beyond the
  // limit dropped.
  void Append(const char* bytes, size_t length);

  // The held text (zero-terminated) and its length and line count.
  const char16_t* Data() const { return text_.c_str() + (start_ - base_); }
  size_t Size() const { return static_cast<size_t>(End() - start_); }
  size_t LineCount() const { return lineStarts_.size() + 1; }
  // Characters in memory: the held text and the dropped characters not yet freed.
  size_t Kept() const { return text_.size(); }

  // What changed since the text was last marked shown: the characters at the start of the shown
  // text that are no longer held, and where in the held text the characters not yet shown begin.
  size_t DroppedFromShown() const { return static_cast<size_t>(std::min(start_, shownEnd_) - shownStart_); }
  size_t UnshownFrom() const { return static_cast<size_t>(std::max(start_, shownEnd_) - start_); }
  bool HasChanged() const { return shownStart_ != start_ || shownEnd_ != End(); }
  void MarkShown();

  // Characters [from, to) of the shown text as they were printed: the line breaks the console put
  // in where a line reached kMaxLineLength are left out (what a copy from the window gives).
  // `shown` is the text last marked shown, as the window holds it.
  std::u16string AsPrinted(const std::u16string& shown, size_t from, size_t to) const;

 private:
  uint64_t End() const { return base_ + text_.size(); }
  void Take(char16_t c);
  // Drops the held text before the absolute position `at`.
  void DropBefore(uint64_t at);
  // Forgets the console's own breaks that neither the held nor the shown text holds any more.
  void ForgetGoneBreaks();

  // Positions count every character ever taken. text_ holds the characters from base_ on; the held
  // text begins at start_. Dropped characters stay in front until they are as many as the limit,
  // so that dropping costs a print nothing however long its line is.
  std::u16string text_;
  uint64_t base_ = 0;
  uint64_t start_ = 0;
  std::deque<uint64_t> lineStarts_;  // where lines 1, 2, ... of the held text begin
  std::deque<uint64_t> breaks_;      // where each CR LF the console put in begins
  size_t lineLength_ = 0;            // characters of the last line
  uint64_t shownStart_ = 0;          // the text last marked shown
  uint64_t shownEnd_ = 0;
};
