// The lossless Windows-1251 conversion of script text.
#include "script/script_text.h"

#include <cstring>

#include "model/text.h"

// Converts script text between Windows-1251 bytes and UTF-16 one character at a time, with both
// directions resting on the same code page helpers and stopping at a zero unit.
char16_t ScriptByteToChar(unsigned char byte) { return CodePage1251Char(byte); }

// Zero is refused here because it ends a text, so callers need just one test, a negative result.
int ScriptCharToByte(char16_t c) { return c == 0 ? -1 : CodePage1251Byte(c); }

size_t FindUnwritableScriptChar(const char16_t* text) {
  if (!text) return kCp1251AllWritable;
  for (size_t i = 0; text[i]; ++i)
    if (ScriptCharToByte(text[i]) < 0) return i;
  return kCp1251AllWritable;
}

std::u16string ScriptTextToWide(const char* text, size_t length) {
  std::u16string wide;
  wide.reserve(length);
  // Stops at `length` or at the first zero, whichever comes first.
  for (size_t i = 0; i < length && text[i]; ++i) wide.push_back(ScriptByteToChar(static_cast<unsigned char>(text[i])));
  return wide;
}

std::u16string ScriptTextToWide(const char* text) { return text ? ScriptTextToWide(text, std::strlen(text)) : u""; }

std::string WideToScriptText(const char16_t* text, size_t length) {
  std::string bytes;
  bytes.reserve(length);
  for (size_t i = 0; i < length && text[i]; ++i) {
    const int byte = ScriptCharToByte(text[i]);
    // Dropped characters make the result shorter, so positions in it need not match those in
    // `text`.
    if (byte >= 0) bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

std::string WideToScriptText(const char16_t* text) {
  return text ? WideToScriptText(text, std::char_traits<char16_t>::length(text)) : std::string();
}
