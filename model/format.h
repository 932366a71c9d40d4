// The project's own printf-style formatter over UTF-16 (char16_t) and 8-bit (char) text.
// Every build formats identically: numbers go through std::to_chars, never the C run time.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

// Supported: flags "-+ 0#", width and precision (digits or '*'), length modifiers
// hh h l ll L z j t I I32 I64, conversions d i u o x X c s f F e E g G p %.
// In the UTF-16 formatter %s takes a const char16_t* and %hs a const char* (Windows-1251);
// in the 8-bit formatter %s takes a const char* and %ls a const char16_t* (converted to Windows-1251).
// A null string prints "(null)". Unknown conversions are copied as they stand.
//
// FormatV writes at most size - 1 characters and a terminator (nothing at all when size is 0 or
// buffer is null) and returns the length the whole result would have, like vsnprintf.
int FormatV(char16_t* buffer, size_t size, const char16_t* format, va_list args);
int FormatV(char* buffer, size_t size, const char* format, va_list args);

std::u16string FormatString(const char16_t* format, ...);
std::string FormatString(const char* format, ...);
std::u16string FormatStringV(const char16_t* format, va_list args);
std::string FormatStringV(const char* format, va_list args);

// The shortest text that reads back to `value` exactly (to_chars' shortest form, fixed or with an
// exponent, whichever is shorter: "0.1", "1e-08", "123456789012"); "inf", "-inf" or "nan" for a
// value that is not finite.
std::u16string FormatShortestNumber(double value);

// Whether `text`, the whole of it, reads back to exactly `value` (the sign of a zero included; a
// NaN reads back as any NaN).
bool TextReadsBackTo(const std::string& text, double value);

// A number as a stored text: "%.<decimals>f" when that text reads back to `value` exactly, else
// the shortest text that does ("2.5e-07", "-9.1234567"). Every value the fixed form holds keeps
// its old text, and no other value is rounded away.
std::string FormatStoredNumber(double value, int decimals);
// The same for a number whose stored text was "%g": that text where it reads back ("0.5", "1e-07",
// "4.94066e-324"), else the shortest text that does ("0.3333333333333333", not "0.333333").
std::string FormatStoredGeneralNumber(double value);
