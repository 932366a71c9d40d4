// Small text and number helpers used all over the system: fixed-buffer formatting, numbers as the
// user sees them, heap strings, in-place edits and the UTF-8 / Windows-1251 conversions (the ANSI code page is the
// platform's, in platform/system.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Heap strings are zero-terminated, allocated with malloc and freed by their owner with free.

// ---- Fixed-buffer formatting: truncate to size - 1 characters, always terminate; nothing happens
// when the buffer or the format is null or the size is 0. Return the characters written.
int FormatText(char16_t* buffer, size_t size, const char16_t* format, ...);
int FormatTextA(char* buffer, size_t size, const char* format, ...);
int FormatText4(char16_t* buffer, const char16_t* format, ...);
int FormatText6(char16_t* buffer, const char16_t* format, ...);
int FormatText8(char16_t* buffer, const char16_t* format, ...);
int FormatText16(char16_t* buffer, const char16_t* format, ...);
int FormatText32(char16_t* buffer, const char16_t* format, ...);
int FormatText48(char16_t* buffer, const char16_t* format, ...);
int FormatText64(char16_t* buffer, const char16_t* format, ...);
int FormatText128(char16_t* buffer, const char16_t* format, ...);
int FormatText256(char16_t* buffer, const char16_t* format, ...);
int FormatText512(char16_t* buffer, const char16_t* format, ...);
int FormatTextA4(char* buffer, const char* format, ...);
int FormatTextA6(char* buffer, const char* format, ...);
int FormatTextA8(char* buffer, const char* format, ...);
int FormatTextA16(char* buffer, const char* format, ...);
int FormatTextA32(char* buffer, const char* format, ...);
int FormatTextA64(char* buffer, const char* format, ...);
int FormatTextA256(char* buffer, const char* format, ...);
int FormatTextA512(char* buffer, const char* format, ...);

// ---- Numbers as text. Buffers hold kNumberBufferSize characters.
constexpr size_t kNumberBufferSize = 64;
// digits >= 1: "%0.<digits>f" (FormatFixedNumber: past 17 digits the shortest text that reads
// back, "1e+300"); digits <= 0: automatic ("0" below 1e-15, "%e" at or above 1e9 or at or below
// 1e-5, else "%0.7f" with trailing zeros and point removed).
char16_t* FormatDouble(double x, char16_t* buffer, int digits);
// A computed value as a parameter's expression text: FormatDouble's automatic form where it reads
// back to the value (or is "0", below 1e-15), else 15 significant digits, so a number with up to 15
// digits comes back as it was typed (0.000123456, not 0.0001235) and a computation's last bits
// (0.4999999999999999) stay unshown.
char16_t* FormatParameterNumber(double x, char16_t* buffer);
// As FormatDouble, but automatic only for digits < 0; digits 0 rounds to an integer.
char16_t* FormatDoubleDigits(double x, char16_t* buffer, int digits);
char* FormatDoubleA(double x, char* buffer, int digits);
// ',', '.' and '=' read as the decimal point, characters other than digits, signs and exponent
// letters are skipped; 0 when nothing converts; `fallback` for a null text or a range error.
double ParseDouble(const char16_t* text, double fallback);
// As ParseDouble, but false (out untouched) when nothing converts or the value is out of range.
bool TryParseDouble(const char16_t* text, double* out);

// ---- Heap strings (UTF-16).
char16_t* CopyString(const char16_t* text);  // null for null
char* CopyStringA(const char* text);
size_t StringLength(const char16_t* text);  // 0 for null
bool StringsEqual(const char16_t* a, const char16_t* b);  // null equals null only
char16_t* AppendString(char16_t* text, const char16_t* tail);
// A record whose first field is an owned heap string.
struct OwnedStringRecord {
  char16_t* text;
};
void SetOwnedString(void* record, const char16_t* text);
void DeleteSubstring(char16_t*& text, size_t position, size_t count);
bool InsertSubstring(char16_t*& text, size_t position, const char16_t* insert);

// True for null, an empty text or one of blanks, tabs, CR and LF only (what TrimSpaces empties).
bool IsBlankText(const char16_t* text);

// ---- In-place edits.
void TrimSpaces(char16_t* text);
void ToUpperCyrillic(char16_t* text);
// One character of ToUpperCyrillic: a to z, а to я and ё to their capitals, others unchanged.
char16_t ToUpperCyrillicChar(char16_t c);
void StripPath(char16_t* path);
void StrCatBounded(char* buffer, size_t size, const char* text);
void WcsCatBounded(char16_t* buffer, size_t size, const char16_t* text);

// ---- Conversions: new heap strings, null for a null input or when memory runs out.
char16_t* Utf8ToWide(const char* text);
char* WideToUtf8(const char16_t* text);
// The system's Windows-1251 table: the whole code page, but 'Ї' is 0xA7 (as schemes hold it; 0xAF
// reads as 'Ї' too) and '§' has no byte. WideToCp1251 leaves out a character without a byte: a
// text a user typed is checked with FindUnwritableCp1251 first, and refused or named.
char* WideToCp1251(const char16_t* text);
char16_t* Cp1251ToWide(const char* text);
// One character of the Windows-1251 table: the byte, or -1 when the character has none.
int WideCharToCp1251Byte(char16_t c);
char16_t Cp1251ByteToWide(unsigned char byte);
// The index of the first unit of `text` that the table has no byte for (a surrogate has none);
// kCp1251AllWritable when every one has a byte, also for null.
constexpr size_t kCp1251AllWritable = static_cast<size_t>(-1);
size_t FindUnwritableCp1251(const char16_t* text);
// The code page itself, 'Ї' at 0xAF and '§' at 0xA7 (script text keeps every byte this way).
char16_t CodePage1251Char(unsigned char byte);
int CodePage1251Byte(char16_t c);  // -1 for none
// A conversion's heap result as a string, the heap copy freed; null gives an empty string.
std::u16string TakeHeapText(char16_t* text);
std::string TakeHeapBytes(char* bytes);
