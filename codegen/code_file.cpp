// The code window's text, filter and saved file.
#include "codegen/code_file.h"

#include <algorithm>
#include <cstdlib>

#include "model/format.h"
#include "model/text.h"
#include "model/typed_characters.h"
#include "platform/file.h"
#include "platform/safe_write.h"
#include "platform/system.h"

namespace codegen {

std::u16string ToCrLfLineEnds(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A CR LF pair is taken whole, or its LF would count as a second line end. LF CR is no pair:
    // "a\n\rb" comes out with two CR LF.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out += u"\r\n";
      ++i;
    } else if (c == u'\r' || c == u'\n') {
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string CodeViewerText(const char* program) {
  // The converted buffer is freed here once its text has been copied; a null result shows as empty
  // text.
  char16_t* wide = Cp1251ToWide(program ? program : "");
  std::u16string text = ToCrLfLineEnds(wide ? wide : u"");
  std::free(wide);
  return text;
}

std::u16string CodeFileFilter(const char16_t* extension) {
  const char16_t* ext = extension ? extension : u"";
  std::u16string filter = FormatString(u"%s-файлы|*.%s|Все файлы (*.*)|*.*|", ext, ext);
  // The zeros go in after formatting, because a zero inside the format text would end it early.
  // The last '|' closes the final entry, and the string's own terminator ends the list.
  for (char16_t& c : filter)
    if (c == u'|') c = 0;
  return filter;
}

std::u16string CodeFileRefusal(const char16_t* text, size_t length) {
  if (!text) return {};
  for (size_t at = 0; at < length; ++at) {
    if (CodePage1251Byte(text[at]) >= 0) continue;
    const int line = 1 + static_cast<int>(std::count(text, text + at, u'\n'));
    return FormatString(u"Код не сохранён: %s (строка %d)", UnwritableCharacterRefusal(text, at).c_str(), line);
  }
  return {};
}

bool SaveCodeFile(const char16_t* path, const char16_t* text, size_t length, std::u16string* keptAt) {
  size_t ansiLength = 0;
  // Empty text skips the conversion and is written as an empty file, so null is an error just for
  // a non-empty one. The size goes in as bytes: 3 characters are 6.
  char* ansi = length ? UnicodeBytesToAnsi(text, length * sizeof(char16_t), &ansiLength) : nullptr;
  if (length && !ansi) return false;
  const bool saved =
      WriteFileSafely(path, ansi, static_cast<int64_t>(ansiLength), nullptr, keptAt) == SafeWriteResult::Ok;
  std::free(ansi);
  return saved;
}

}  // namespace codegen
