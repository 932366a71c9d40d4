// Text and number helpers (see text.h).
#include "model/text.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "model/format.h"

// ---- Fixed-buffer formatting ----------------------------------------------------------------

int FormatText(char16_t* buffer, size_t size, const char16_t* format, ...) {
  // Without the size test a size of 0 would make the last line return -1.
  if (!buffer || !format || size == 0) return 0;
  va_list args;
  va_start(args, format);
  int n = FormatV(buffer, size, format, args);
  va_end(args);
  // The count is capped at the characters that fit before the terminator: a count of 12 for a
  // buffer of 8 comes back as 7.
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

int FormatTextA(char* buffer, size_t size, const char* format, ...) {
  if (!buffer || !format || size == 0) return 0;
  va_list args;
  va_start(args, format);
  int n = FormatV(buffer, size, format, args);
  va_end(args);
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

// The size is fixed by the formatter's name and cannot be checked against the pointer, so the
// caller's buffer must hold at least that many characters, terminator included.
#define DALV_FIXED_FORMATTER(name, Char, size)                 \
  int name(Char* buffer, const Char* format, ...) {            \
    if (!buffer || !format) return 0;                          \
    va_list args;                                              \
    va_start(args, format);                                    \
    int n = FormatV(buffer, size, format, args);               \
    va_end(args);                                              \
    return n < (size) ? n : (size) - 1;                        \
  }
DALV_FIXED_FORMATTER(FormatText4, char16_t, 4)
DALV_FIXED_FORMATTER(FormatText6, char16_t, 6)
DALV_FIXED_FORMATTER(FormatText8, char16_t, 8)
DALV_FIXED_FORMATTER(FormatText16, char16_t, 16)
DALV_FIXED_FORMATTER(FormatText32, char16_t, 32)
DALV_FIXED_FORMATTER(FormatText48, char16_t, 48)
DALV_FIXED_FORMATTER(FormatText64, char16_t, 64)
DALV_FIXED_FORMATTER(FormatText128, char16_t, 128)
DALV_FIXED_FORMATTER(FormatText256, char16_t, 256)
DALV_FIXED_FORMATTER(FormatText512, char16_t, 512)
DALV_FIXED_FORMATTER(FormatTextA4, char, 4)
DALV_FIXED_FORMATTER(FormatTextA6, char, 6)
DALV_FIXED_FORMATTER(FormatTextA8, char, 8)
DALV_FIXED_FORMATTER(FormatTextA16, char, 16)
DALV_FIXED_FORMATTER(FormatTextA32, char, 32)
DALV_FIXED_FORMATTER(FormatTextA64, char, 64)
DALV_FIXED_FORMATTER(FormatTextA256, char, 256)
DALV_FIXED_FORMATTER(FormatTextA512, char, 512)
#undef DALV_FIXED_FORMATTER

// ---- Numbers as text --------------------------------------------------------------------------

namespace {

// The automatic ladder shared by the three number formatters, in 8-bit characters.
void FormatDoubleAuto(double x, char* out) {
  // The magnitude alone picks the form, so a negative number is written in the same form as its
  // positive twin.
  double magnitude = std::fabs(x);
  if (magnitude < 1e-15) {
    std::strcpy(out, "0");
  } else if (magnitude >= 1e9 || magnitude <= 1e-5) {
    FormatTextA(out, kNumberBufferSize, "%e", x);
  } else {
    // Seven decimals, then the trailing zeros go, and the point too if nothing is left behind it:
    // 0.5 goes from "0.5000000" to "0.5", and 12 from "12.0000000" to "12".
    FormatTextA(out, kNumberBufferSize, "%0.7f", x);
    // Only zeros behind a point may be cut; in a text without one they would be digits of the
    // whole number.
    if (std::strchr(out, '.')) {
      size_t n = std::strlen(out);
      while (n > 0 && out[n - 1] == '0') out[--n] = 0;
      if (n > 0 && out[n - 1] == '.') out[--n] = 0;
    }
  }
}

// "%0.<digits>f", or where that would write more than 17 digits the shortest text that reads back:
// never cut at the buffer's end into another number.
void FormatDoubleFixed(double x, char* out, int digits) {
  // The finished text passes through "%s" so that the copy is bounded by kNumberBufferSize, which
  // `out` must therefore hold.
  FormatTextA(out, kNumberBufferSize, "%s", FormatFixedNumber(x, digits).c_str());
}

// `buffer` needs room for the text and its terminator. It is returned so that the formatters can
// pass it straight on.
char16_t* WidenAscii(const char* text, char16_t* buffer) {
  size_t i = 0;
  for (; text[i]; ++i) buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  buffer[i] = 0;
  return buffer;
}

}  // namespace

// Fixed decimals start at 1 here: 0 or less picks the automatic form, unlike FormatDoubleA, where
// 0 asks for fixed form without decimals.
char16_t* FormatDouble(double x, char16_t* buffer, int digits) {
  char text[kNumberBufferSize];
  if (digits >= 1) FormatDoubleFixed(x, text, digits);
  else FormatDoubleAuto(x, text);
  return WidenAscii(text, buffer);
}

// Starts from the automatic form and falls back to 15 significant digits where that form lost
// some: 1234567890 is first "1.234568e+09", which reads back as 1234568000, so "1234567890" is
// written instead.
char16_t* FormatParameterNumber(double x, char16_t* buffer) {
  char text[kNumberBufferSize];
  FormatDoubleAuto(x, text);
  // "0" below 1e-15 stays: it hides a computation's remainder, as the short form always did.
  if (std::strcmp(text, "0") != 0 && !TextReadsBackTo(text, x)) FormatTextA(text, kNumberBufferSize, "%.15g", x);
  return WidenAscii(text, buffer);
}

// Writes straight into `buffer`, which must hold kNumberBufferSize characters. Only a negative
// `digits` picks the automatic form.
char* FormatDoubleA(double x, char* buffer, int digits) {
  if (digits >= 0) FormatDoubleFixed(x, buffer, digits);
  else FormatDoubleAuto(x, buffer);
  return buffer;
}

// Follows FormatDoubleA's rule for `digits`, not FormatDouble's, so 0 means fixed form here too.
char16_t* FormatDoubleDigits(double x, char16_t* buffer, int digits) {
  char text[kNumberBufferSize];
  return WidenAscii(FormatDoubleA(x, text, digits), buffer);
}

namespace {

// Nothing read and out of range are kept apart because ParseDouble answers them differently: 0 for
// the first, the fallback for the second.
enum class ParseOutcome { kValue, kNothing, kOutOfRange };

// The conversion behind ParseDouble: the text filtered to number characters, then from_chars.
ParseOutcome ParseFiltered(const char16_t* text, double* value) {
  // The limit counts the characters kept, not those read; once 127 are kept, the rest of the text
  // is ignored.
  constexpr size_t kMaxFiltered = 127;
  char filtered[kMaxFiltered + 1];
  size_t n = 0;
  for (const char16_t* p = text; *p && n < kMaxFiltered; ++p) {
    char16_t c = *p;
    // Every character outside these two tests is dropped, digit-group blanks and units included,
    // and comma, point and '=' all become the point: "1 250,5 kg" is read as "1250.5".
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E') filtered[n++] = static_cast<char>(c);
    else if (c == ',' || c == '.' || c == '=') filtered[n++] = '.';
  }
  filtered[n] = 0;
  // from_chars takes no '+'; the C conversion it stands in for takes one sign, so "+-5" reads nothing.
  const char* start = filtered;
  if (*start == '+' && start[1] != '-' && start[1] != '+') ++start;
  // Conversion stops at the first character that does not continue the number, and what is left is
  // not checked: "12-5" gives 12.
  std::from_chars_result r = std::from_chars(start, filtered + n, *value);
  if (r.ec == std::errc::result_out_of_range) return ParseOutcome::kOutOfRange;
  if (r.ec != std::errc()) return ParseOutcome::kNothing;
  return ParseOutcome::kValue;
}

}  // namespace

// A null text or a number out of range gives `fallback`, but a text without a number gives 0, so a
// caller that must tell "no number" from zero needs TryParseDouble.
double ParseDouble(const char16_t* text, double fallback) {
  if (!text) return fallback;
  double value = 0;
  switch (ParseFiltered(text, &value)) {
    case ParseOutcome::kOutOfRange: return fallback;
    case ParseOutcome::kNothing: return 0;
    case ParseOutcome::kValue: break;
  }
  return value;
}

// `out` is written only on success; after false it still holds what the caller had there.
bool TryParseDouble(const char16_t* text, double* out) {
  double value = 0;
  if (!text || ParseFiltered(text, &value) != ParseOutcome::kValue) return false;
  *out = value;
  return true;
}

// ---- Heap strings -----------------------------------------------------------------------------

size_t StringLength(const char16_t* text) {
  // A null text has length 0, which lets the edits below measure before they test for null.
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

bool StringsEqual(const char16_t* a, const char16_t* b) {
  // Two null pointers are equal, but null and an empty text are not.
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  // The loop stops at the first difference or at the end of `a`; for "ab" and "abc" this compares
  // the terminator with 'c' and gives false.
  return *a == *b;
}

// The copy comes from malloc, so its owner must release it with std::free. Null comes back for a
// null text and also when memory runs out.
char16_t* CopyString(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = StringLength(text);
  char16_t* copy = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
  if (copy) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

char* CopyStringA(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// Takes over `text`, which must be null or a malloc block, and returns the block to use from then
// on, as realloc may move it. `tail` must not lie inside `text`, since it is read after the move.
char16_t* AppendString(char16_t* text, const char16_t* tail) {
  if (!tail || !*tail) return text;
  if (!text) return CopyString(tail);
  size_t a = StringLength(text), b = StringLength(tail);
  char16_t* grown = static_cast<char16_t*>(std::realloc(text, (a + b + 1) * sizeof(char16_t)));
  // When memory runs out the old block is still valid and is returned unchanged, without the tail.
  if (!grown) return text;
  // The extra character copied is the tail's terminator, which ends the joined text.
  std::memcpy(grown + a, tail, (b + 1) * sizeof(char16_t));
  return grown;
}

// `record` must be laid out as an OwnedStringRecord whose `text` is null or a malloc block,
// because the old value is freed here.
void SetOwnedString(void* record, const char16_t* text) {
  OwnedStringRecord* r = static_cast<OwnedStringRecord*>(record);
  // Setting the string a record already holds must stop here, or the free below would destroy the
  // text about to be copied.
  if (r->text == text) return;
  std::free(r->text);
  // An empty text is stored as null, so readers of the record meet null for "no text".
  r->text = (text && *text) ? CopyString(text) : nullptr;
}

// A `count` of 0, or one that reaches the end, removes everything from `position` on. `text` may
// move when the block shrinks, so other pointers into it must not be used afterwards.
void DeleteSubstring(char16_t*& text, size_t position, size_t count) {
  size_t length = StringLength(text);
  if (!text || position >= length) return;
  // `position` is below `length` here, so the subtraction cannot wrap; comparing this way also
  // avoids adding a huge `count` to `position`.
  if (count != 0 && count < length - position) {
    // For "abcdef", position 2 and count 3, this moves 6 - 2 - 3 + 1 = 2 characters, 'f' and the
    // terminator, giving "abf".
    std::memmove(text + position, text + position + count, (length - position - count + 1) * sizeof(char16_t));
    length -= count;
  } else {
    text[position] = 0;
    length = position;
  }
  char16_t* shrunk = static_cast<char16_t*>(std::realloc(text, (length + 1) * sizeof(char16_t)));
  // If shrinking fails, the larger old block stays in use with its text already edited.
  if (shrunk) text = shrunk;
}

// True when there is nothing to insert, false only when memory runs out, and then `text` is as it
// was. `insert` must not point into `text`, which realloc may move.
bool InsertSubstring(char16_t*& text, size_t position, const char16_t* insert) {
  if (!insert || !*insert) return true;
  if (!text) {
    text = CopyString(insert);
    return text != nullptr;
  }
  size_t length = StringLength(text), n = StringLength(insert);
  char16_t* grown = static_cast<char16_t*>(std::realloc(text, (length + n + 1) * sizeof(char16_t)));
  if (!grown) return false;
  // Stored at once, because after a successful realloc the old pointer is no longer valid.
  text = grown;
  if (position > length) position = length;
  // Opens the gap, moving the terminator along: "XY" into "abcd" at 1 moves "bcd" and its
  // terminator from 1 to 3, then fills 1 and 2 for "aXYbcd". The ranges may overlap, hence
  // memmove.
  std::memmove(text + position + n, text + position, (length - position + 1) * sizeof(char16_t));
  std::memcpy(text + position, insert, n * sizeof(char16_t));
  return true;
}

// ---- In-place edits ---------------------------------------------------------------------------

bool IsBlankText(const char16_t* text) {
  // A null or empty text counts as blank.
  for (; text && *text; ++text)
    if (*text != u' ' && *text != u'\t' && *text != u'\r' && *text != u'\n') return false;
  return true;
}

void TrimSpaces(char16_t* text) {
  if (!text || !*text) return;
  auto blank = [](char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t length = StringLength(text);
  size_t start = 0;
  while (start < length && blank(text[start])) ++start;
  while (length > start && blank(text[length - 1])) --length;
  // The text moves to the front rather than the pointer moving forward, so a heap block can still
  // be freed by the same pointer. For a text all blank, nothing moves and the next line leaves it
  // empty.
  std::memmove(text, text + start, (length - start) * sizeof(char16_t));
  text[length - start] = 0;
}

char16_t ToUpperCyrillicChar(char16_t c) {
  // In both alphabets a small letter stands 32 above its capital, as U+0430 does above U+0410. The
  // letter ё lies outside that run and needs its own case; other letters stay as they are.
  if ((c >= u'a' && c <= u'z') || (c >= u'а' && c <= u'я')) return static_cast<char16_t>(c - 32);
  return c == u'ё' ? u'Ё' : c;
}

void ToUpperCyrillic(char16_t* text) {
  if (!text) return;
  for (; *text; ++text) *text = ToUpperCyrillicChar(*text);
}

// Keeps what follows the last '\', '/' or '|': "a/b|c" becomes "c", and a text ending in a
// separator becomes empty.
void StripPath(char16_t* path) {
  if (!path) return;
  size_t last = 0;
  bool found = false;
  for (size_t i = 0; path[i]; ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == '|') last = i, found = true;
  // A text whose only separator is its first character is left whole: "/name" stays "/name".
  if (!found || last == 0) return;
  size_t tail = StringLength(path + last + 1);
  std::memmove(path, path + last + 1, (tail + 1) * sizeof(char16_t));
}

// `size` is the whole buffer, not the room left in it. A text that does not fit is cut: a buffer
// of 8 holding "abcde" takes two more characters and the terminator.
void StrCatBounded(char* buffer, size_t size, const char* text) {
  if (!buffer || !text || size == 0) return;
  size_t used = strnlen(buffer, size);
  if (used >= size) return;  // no terminator inside the buffer: nothing can be appended safely
  size_t i = 0;
  while (text[i] && used + 1 < size) buffer[used++] = text[i++];
  buffer[used] = 0;
}

// The UTF-16 twin of StrCatBounded, with `size` in characters rather than bytes.
void WcsCatBounded(char16_t* buffer, size_t size, const char16_t* text) {
  if (!buffer || !text || size == 0) return;
  size_t used = 0;
  while (used < size && buffer[used]) ++used;
  if (used >= size) return;
  size_t i = 0;
  while (text[i] && used + 1 < size) buffer[used++] = text[i++];
  buffer[used] = 0;
}

// ---- Conversions ------------------------------------------------------------------------------

namespace {

// Bytes 0x80 to 0xBF of the code page; below is ASCII and above А..я (U+0410..U+044F). 0x98, which
// the code page leaves undefined, stands for U+0098 so that every byte reads back as it was.
constexpr char16_t kCodePage1251UpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};
constexpr unsigned kUpperHalfStart = 0x80;
// From here to 0xFF the 64 bytes run in step with the letters U+0410 to U+044F, so both directions
// work by offset and need no table.
constexpr unsigned kLettersStart = 0xC0;
constexpr char16_t kFirstLetter = 0x0410;
constexpr char16_t kLastLetter = 0x044F;
// Schemes hold 'Ї' as 0xA7, where the code page has '§': the system writes and reads it there, reads
// the code page's 0xAF as 'Ї' too, and has no byte for '§'.
constexpr unsigned char kStoredYiByte = 0xA7;
// These two characters are where the stored form departs from the code page; WideCharToCp1251Byte
// and Cp1251ByteToWide must treat them alike.
constexpr char16_t kCapitalYi = 0x0407;
constexpr char16_t kSectionSign = 0x00A7;

}  // namespace

// The plain code page, without the stored form's exception for 0xA7. Byte 0xE0, for example, gives
// 0x0410 + 0x20 = U+0430.
char16_t CodePage1251Char(unsigned char byte) {
  if (byte < kUpperHalfStart) return byte;
  if (byte >= kLettersStart) return static_cast<char16_t>(kFirstLetter + (byte - kLettersStart));
  return kCodePage1251UpperHalf[byte - kUpperHalfStart];
}

// The inverse of CodePage1251Char, or -1 where the code page lacks the character. U+20AC is found
// at index 8 of the table and gives 0x88.
int CodePage1251Byte(char16_t c) {
  if (c < kUpperHalfStart) return c;
  if (c >= kFirstLetter && c <= kLastLetter) return static_cast<int>(kLettersStart + (c - kFirstLetter));
  for (unsigned i = 0; i < sizeof kCodePage1251UpperHalf / sizeof kCodePage1251UpperHalf[0]; ++i)
    if (kCodePage1251UpperHalf[i] == c) return static_cast<int>(kUpperHalfStart + i);
  return -1;
}

int WideCharToCp1251Byte(char16_t c) {
  // Must come before the general lookup, which would answer 0xAF for this letter.
  if (c == kCapitalYi) return kStoredYiByte;
  // The code page's byte for '§' is the one taken by 'Ї', so writing it would read back as that
  // letter.
  if (c == kSectionSign) return -1;
  return CodePage1251Byte(c);
}

char16_t Cp1251ByteToWide(unsigned char byte) { return byte == kStoredYiByte ? kCapitalYi : CodePage1251Char(byte); }

// Gives the index of the first character that WideToCp1251 would leave out, so a caller can ask
// before converting.
size_t FindUnwritableCp1251(const char16_t* text) {
  if (!text) return kCp1251AllWritable;
  for (size_t i = 0; text[i]; ++i)
    if (WideCharToCp1251Byte(text[i]) < 0) return i;
  return kCp1251AllWritable;
}

// Characters without a byte are left out, not replaced, so the result can be shorter than the
// text. The caller owns the malloc block.
char* WideToCp1251(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = 0;
  // This count sizes the block, so its test must stay the same as the one in the writing loop.
  for (const char16_t* p = text; *p; ++p)
    if (WideCharToCp1251Byte(*p) >= 0) ++n;
  char* out = static_cast<char*>(std::malloc(n + 1));
  if (!out) return nullptr;
  size_t i = 0;
  for (const char16_t* p = text; *p; ++p) {
    int byte = WideCharToCp1251Byte(*p);
    if (byte >= 0) out[i++] = static_cast<char>(byte);
  }
  out[i] = 0;
  return out;
}

// Takes ownership: the heap text is copied and freed, and the caller's pointer must not be used
// again. Null gives an empty string.
std::u16string TakeHeapText(char16_t* text) {
  std::u16string result = text ? text : u"";
  std::free(text);
  return result;
}

std::string TakeHeapBytes(char* bytes) {
  std::string result = bytes ? bytes : "";
  std::free(bytes);
  return result;
}

char16_t* Cp1251ToWide(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char16_t* out = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
  if (!out) return nullptr;
  // The cast keeps bytes from 0x80 up positive where char is signed.
  for (size_t i = 0; i < n; ++i) out[i] = Cp1251ByteToWide(static_cast<unsigned char>(text[i]));
  out[n] = 0;
  return out;
}

char16_t* Utf8ToWide(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  // No sequence yields more characters than it has bytes, so the byte count is room enough.
  char16_t* out = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
  if (!out) return nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t o = 0;
  while (*p) {
    unsigned lead = *p;
    if (lead < 0x80) {
      out[o++] = static_cast<char16_t>(lead);
      p += 1;
    } else if ((lead & 0xE0) == 0xC0) {
      // A sequence cut off by the end of the text is dropped, and what was decoded before it is
      // kept.
      if (!p[1]) break;
      out[o++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else {  // every other lead byte from 0x80 up reads as a three-byte sequence
      // Testing p[1] first keeps p[2] from being read beyond the terminator.
      if (!p[1] || !p[2]) break;
      // The cast to 16 bits drops the lead byte's marker: E2 82 AC gives 0x2000, 0x80 and 0x2C,
      // together U+20AC.
      out[o++] = static_cast<char16_t>((lead << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    }
  }
  out[o] = 0;
  return out;
}

char* WideToUtf8(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = 0;
  // These lengths must match the branches below, or the block would be too small for what they
  // write.
  for (const char16_t* p = text; *p; ++p) n += *p < 0x80 ? 1 : *p < 0x800 ? 2 : 3;
  char* out = static_cast<char*>(std::malloc(n + 1));
  if (!out) return nullptr;
  size_t o = 0;
  for (const char16_t* p = text; *p; ++p) {
    unsigned c = *p;
    if (c < 0x80) {
      out[o++] = static_cast<char>(c);
    } else if (c < 0x800) {
      // U+0416, for example, becomes 0xC0 | 0x10 = 0xD0 and then 0x80 | 0x16 = 0x96.
      out[o++] = static_cast<char>(0xC0 | (c >> 6));
      out[o++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[o++] = static_cast<char>(0xE0 | (c >> 12));
      out[o++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[o++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out[o] = 0;
  return out;
}
