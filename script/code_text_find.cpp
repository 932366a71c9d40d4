// CodeText's search: Find downward or upward, by whole words and with or without case, and
// ReplaceAll with its count message.
#include <algorithm>

#include "model/format.h"
#include "model/text.h"
#include "script/code_text.h"

namespace {

// Whether the pattern (already folded when case does not matter) stands at `at` of the line;
// `before` is the character before it (null at the start of a line).
bool MatchesAt(const CodeString& s, size_t at, const std::u16string& pattern, int options, const char16_t* before) {
  const bool matchCase = (options & kFindMatchCase) != 0;
  for (size_t k = 0; k < pattern.size(); ++k) {
    const char16_t c = matchCase ? s[at + k] : ToUpperCyrillicChar(s[at + k]);
    if (c != pattern[k]) return false;
  }
  if (options & kFindWholeWord) {
    if (before && !IsCodeDelimiter(*before)) return false;
    const size_t after = at + pattern.size();
    if (after < s.size() && !IsCodeDelimiter(s[after])) return false;
  }
  return true;
}

bool MatchesAt(const CodeString& s, size_t at, const std::u16string& pattern, int options) {
  return MatchesAt(s, at, pattern, options, at > 0 ? &s[at - 1] : nullptr);
}

std::u16string FoldedPattern(const char16_t* text, int options) {
  std::u16string pattern(text);
  if (!(options & kFindMatchCase))
    for (char16_t& c : pattern) c = ToUpperCyrillicChar(c);
  return pattern;
}

}  // namespace

bool CodeText::Find(const char16_t* text, int options, int32_t& column, int32_t& line) const {
  if (!text || !*text) return false;
  const std::u16string pattern = FoldedPattern(text, options);
  const int64_t m = static_cast<int64_t>(pattern.size());
  if (options & kFindDown) {
    int32_t l = std::max(line, 0);
    if (l >= lineCount) return false;
    int64_t start = std::max<int64_t>(int64_t(column) + 1, 0);
    for (; l < lineCount; ++l, start = 0) {
      const CodeString& s = Line(l);
      for (int64_t p = start; static_cast<int64_t>(s.size()) - p >= m; ++p) {
        if (MatchesAt(s, static_cast<size_t>(p), pattern, options)) {
          column = static_cast<int32_t>(p);
          line = l;
          return true;
        }
      }
    }
    return false;
  }
  if (line < 0) return false;
  int32_t l = std::min(line, lineCount - 1);
  int64_t start = int64_t(column) - 1;
  for (bool first = true; l >= 0; --l, first = false) {
    const CodeString& s = Line(l);
    const int64_t lastStart = static_cast<int64_t>(s.size()) - m;
    start = first ? std::min(start, lastStart) : lastStart;
    for (int64_t p = start; p >= 0; --p) {
      if (MatchesAt(s, static_cast<size_t>(p), pattern, options)) {
        column = static_cast<int32_t>(p);
        line = l;
        return true;
      }
    }
  }
  return false;
}

int32_t CodeText::ReplaceAllCount(const char16_t* text, const char16_t* replacement, int options) {
  if (readOnly) return -1;
  ClearSelection();
  caretColumn = 0;
  int32_t count = 0;
  if (text && *text) {
    const std::u16string pattern = FoldedPattern(text, options);
    const size_t m = pattern.size();
    // A replacement with line breaks splits its line, as inserted text does.
    std::vector<CodeString, CodeAllocator<CodeString>> pieces;
    SplitLines(replacement ? replacement : u"", pieces);
    // Each line's new text is built in one pass and replaces the line in one edit. The search goes
    // on after each inserted text, so a whole word's left edge is what the replacement left there.
    std::vector<CodeString, CodeAllocator<CodeString>> made;
    for (int32_t line = 0; line < lineCount; ++line) {
      const CodeString& s = Line(line);
      if (s.size() < m) continue;
      made.clear();
      made.emplace_back();
      // The line's marks go with its statement: to the piece its first character lands in (or
      // where the text that replaced it starts).
      const int32_t statement = StatementStart(line);
      size_t statementPiece = 0;
      const auto passes = [&](size_t from, size_t to) {
        if (statement >= 0 && static_cast<size_t>(statement) >= from && static_cast<size_t>(statement) < to)
          statementPiece = made.size() - 1;
      };
      if (pieces.size() == 1 && pieces.front().size() > m) {
        // Room for the line grown by every hit (whole words aside): one allocation, not a
        // doubling string that copies and touches fresh memory at every step.
        size_t hits = 0;
        for (size_t p = 0; s.size() - p >= m;) p += MatchesAt(s, p, pattern, options & ~kFindWholeWord) ? (++hits, m) : 1;
        if (hits == 0) continue;
        made.back().reserve(s.size() + hits * (pieces.front().size() - m));
      }
      int32_t found = 0;
      size_t copied = 0;  // s before this is already in `made`
      for (size_t p = 0; s.size() - p >= m;) {
        const CodeString& current = made.back();
        const char16_t* before = p > copied ? &s[p - 1] : current.empty() ? nullptr : &current.back();
        if (!MatchesAt(s, p, pattern, options, before)) {
          ++p;
          continue;
        }
        if (found == 0 && count == 0) SaveUndoSnapshot();
        passes(copied, p + m);
        made.back().append(s, copied, p - copied);
        made.back().append(pieces.front());
        for (size_t i = 1; i < pieces.size(); ++i) made.push_back(pieces[i]);
        p += m;
        copied = p;
        ++found;
      }
      if (found == 0) continue;
      passes(copied, s.size());
      made.back().append(s, copied, CodeString::npos);
      line = ReplaceLine(line, made, statementPiece);
      count += found;
    }
  }
  caretLine = std::min(caretLine, lineCount - 1);
  InvalidateAll();
  UpdateScrollBars();
  if (count > 0) {
    modified = true;
    Notify(kCodeChangeNotification);
  }
  return count;
}

std::u16string CodeText::ReplaceAllMessage(int32_t count) {
  if (count <= 0) return u"Искомый текст больше не найден!";
  const int32_t m = count % 100;
  const char16_t* verb = u"Произведено";
  const char16_t* noun = u"замен";
  if (m < 10 || m > 19) {
    if (m == 1) verb = u"Произведена", noun = u"замена";
    else if (m >= 2 && m <= 4) noun = u"замены";
  }
  char16_t buffer[128];
  FormatText128(buffer, u"%s %d %s", verb, count, noun);
  return buffer;
}
