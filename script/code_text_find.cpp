// CodeText's search: Find downward or upward, by whole words and with or without case, and
// ReplaceAll with its count message.
#include <algorithm>

#include "model/format.h"
#include "model/text.h"
#include "script/code_text.h"

namespace {

// Whether the pattern (already folded when case does not matter) stands at `at` of the line.
bool MatchesAt(const CodeString& s, size_t at, const std::u16string& pattern, int options) {
  const bool matchCase = (options & kFindMatchCase) != 0;
  for (size_t k = 0; k < pattern.size(); ++k) {
    const char16_t c = matchCase ? s[at + k] : ToUpperCyrillicChar(s[at + k]);
    if (c != pattern[k]) return false;
  }
  if (options & kFindWholeWord) {
    if (at > 0 && !IsCodeDelimiter(s[at - 1])) return false;
    const size_t after = at + pattern.size();
    if (after < s.size() && !IsCodeDelimiter(s[after])) return false;
  }
  return true;
}

}  // namespace

bool CodeText::Find(const char16_t* text, int options, int32_t& column, int32_t& line) const {
  if (!text || !*text) return false;
  std::u16string pattern(text);
  if (!(options & kFindMatchCase))
    for (char16_t& c : pattern) c = ToUpperCyrillicChar(c);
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
  const int32_t length = static_cast<int32_t>(text ? std::char_traits<char16_t>::length(text) : 0);
  const size_t replacementLength = replacement ? std::char_traits<char16_t>::length(replacement) : 0;
  int32_t count = 0;
  int32_t column = -1, line = 0;
  while (Find(text, options | kFindDown, column, line)) {
    if (count == 0) SaveUndoSnapshot();
    int32_t endColumn, endLine;
    // A replacement with line breaks splits the line, as inserted text does.
    ReplaceInLine(line, column, length, replacement ? replacement : u"", replacementLength, endColumn, endLine);
    ++count;
    column = endColumn - 1;  // the search goes on right after the inserted text
    line = endLine;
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
