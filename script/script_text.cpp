// The lossless Windows-1251 conversion of script text.
#include "script/script_text.h"

#include <cstring>

namespace {

// Bytes 0x80 to 0xBF; the rest of the page is ASCII below and А..я (U+0410..U+044F) above.
constexpr char16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98: undefined, kept as itself
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};
constexpr unsigned kUpperHalfStart = 0x80;
constexpr unsigned kLettersStart = 0xC0;
constexpr char16_t kFirstLetter = 0x0410;
constexpr char16_t kLastLetter = 0x044F;

}  // namespace

char16_t ScriptByteToChar(unsigned char byte) {
  if (byte < kUpperHalfStart) return byte;
  if (byte >= kLettersStart) return static_cast<char16_t>(kFirstLetter + (byte - kLettersStart));
  return kUpperHalf[byte - kUpperHalfStart];
}

int ScriptCharToByte(char16_t c) {
  if (c == 0) return -1;
  if (c < kUpperHalfStart) return c;
  if (c >= kFirstLetter && c <= kLastLetter) return static_cast<int>(kLettersStart + (c - kFirstLetter));
  for (unsigned i = 0; i < sizeof kUpperHalf / sizeof kUpperHalf[0]; ++i)
    if (kUpperHalf[i] == c) return static_cast<int>(kUpperHalfStart + i);
  return -1;
}

std::u16string ScriptTextToWide(const char* text, size_t length) {
  std::u16string wide;
  wide.reserve(length);
  for (size_t i = 0; i < length && text[i]; ++i) wide.push_back(ScriptByteToChar(static_cast<unsigned char>(text[i])));
  return wide;
}

std::u16string ScriptTextToWide(const char* text) { return text ? ScriptTextToWide(text, std::strlen(text)) : u""; }

std::string WideToScriptText(const char16_t* text, size_t length) {
  std::string bytes;
  bytes.reserve(length);
  for (size_t i = 0; i < length && text[i]; ++i) {
    const int byte = ScriptCharToByte(text[i]);
    if (byte >= 0) bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

std::string WideToScriptText(const char16_t* text) {
  return text ? WideToScriptText(text, std::char_traits<char16_t>::length(text)) : std::string();
}
