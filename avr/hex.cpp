// Intel HEX reader: data records into program memory, extended addresses applied.
#include "avr/hex.h"

#include <string>

#include "avr/avr.h"
#include "avr/file_text.h"

namespace avr {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits; false at the end of the text or on another character.
bool ReadHex(const char*& p, const char* end, int digits, uint32_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    if (p >= end) return false;
    int digit = HexDigit(*p);
    if (digit < 0) return false;
    value = (value << 4) | static_cast<uint32_t>(digit);
    ++p;
  }
  return true;
}

// Passes over up to `digits` hexadecimal digits.
void SkipHexDigits(const char*& p, const char* end, uint32_t digits) {
  for (; digits > 0 && p < end && HexDigit(*p) >= 0; --digits) ++p;
}

bool IsHexSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

constexpr uint32_t kRecordData = 0x00;
constexpr uint32_t kRecordSegment = 0x02;
constexpr uint32_t kRecordLinear = 0x04;

}  // namespace

bool LoadHexText(AVR& avr, const char* text, size_t length) {
  avr.symbols.Clear();
  return LoadHexImage(avr.flash, avr.flashWords <= limits::kFlashWords ? avr.flashWords : limits::kFlashWords, text, length);
}

bool LoadHexImage(uint16_t* flash, uint32_t flashWords, const char* text, size_t length) {
  if (!text) return false;
  const char* p = text;
  const char* end = text + length;
  uint32_t flashBytes = 2 * flashWords;
  uint32_t base = 0;  // from the last extended address record
  for (;;) {
    while (p < end && IsHexSpace(*p)) ++p;
    if (p >= end) return true;
    if (*p++ != ':') return false;
    uint32_t count, address, type;
    if (!ReadHex(p, end, 2, count) || !ReadHex(p, end, 4, address) || !ReadHex(p, end, 2, type)) return false;
    if (type == kRecordData) {
      uint32_t at = base + address;
      for (uint32_t i = 0; i < count; ++i, ++at) {
        uint32_t byte;
        if (!ReadHex(p, end, 2, byte)) return false;
        if (at < flashBytes) {
          uint16_t& word = flash[at >> 1];
          word = (at & 1) ? static_cast<uint16_t>((word & 0x00FF) | (byte << 8)) : static_cast<uint16_t>((word & 0xFF00) | byte);
        }
      }
    } else if ((type == kRecordSegment || type == kRecordLinear) && count == 2) {
      uint32_t value;
      if (!ReadHex(p, end, 4, value)) return false;
      // A base at or beyond the end of program memory drops the data that follows; clamping it
      // there keeps base + address + count within 32 bits.
      uint32_t offset = type == kRecordSegment ? value << 4 : value << 16;
      base = offset < flashBytes ? offset : flashBytes;
    } else {
      SkipHexDigits(p, end, 2 * count);  // the data of a record that is passed over
    }
    // The checksum is not checked. A record after it on the same line is read; anything else up
    // to the line's break (LF, CR LF or a CR alone) is passed over, unless it hides a record.
    SkipHexDigits(p, end, 2);
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == ':') continue;
    for (; p < end && *p != '\n' && *p != '\r'; ++p)
      if (*p == ':') return false;
  }
}

bool LoadHexFile(AVR& avr, const char16_t* path) {
  std::string text;
  if (!ReadFileText(path, limits::kMaxHexFileSize, text)) return false;
  return LoadHexText(avr, text.data(), text.size());
}

}  // namespace avr
