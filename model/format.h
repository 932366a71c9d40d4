// The project's own printf-style formatter over UTF-16 (char16_t) and 8-bit (char) text.
// Every build formats identically: numbers go through std::to_chars, never the C run time.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <functional>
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

// The first `listed` of `count` items (`item` gives each by its index) joined by ", ", and
// " и еще N" for the rest: the list of a word that names many things.
std::u16string ListedItems(size_t count, size_t listed, const std::function<std::u16string(size_t)>& item);

// The shortest text that reads back to `value` exactly (to its single where `singlePrecision`):
// to_chars' shortest form, fixed or with an exponent, whichever is shorter ("0.1", "1e-08",
// "123456789012"), and the exponent form where the fixed one would write more than 17 digits
// (2^60 is "1.152921504606847e+18", not the 19 digits of the whole number). "inf", "-inf" or
// "nan" for a value that is not finite.
std::string ShortestNumberText(double value, bool singlePrecision = false);
std::u16string FormatShortestNumber(double value);

// Whether `text`, the whole of it, reads back to exactly `value` (the sign of a zero included; a
// NaN reads back as any NaN); with `singlePrecision`, to the single of `value`.
bool TextReadsBackTo(const std::string& text, double value, bool singlePrecision = false);

// The one rule of every text the program writes for a number: `text`, written in the form its
// writer has always used, where it reads back to `value` (as a single where `singlePrecision`)
// and writes at most 17 digits (kMaxNumberTextDigits: those from its first digit other than 0 on,
// so "0.014985005000000001" writes 17); else the shortest text that reads back.
bool KeepsNumberText(const std::string& text, double value, bool singlePrecision = false);

// A number as a stored text: "%.<decimals>f" where KeepsNumberText keeps it, else the shortest text
// that reads back ("2.5e-07", "-9.1234567", "1e+70"). Every value the fixed form holds in at most
// 17 digits keeps its old text, no value is rounded away, and none is written in hundreds of digits.
std::string FormatStoredNumber(double value, int decimals, bool singlePrecision = false);
// The same for a number whose stored text was "%g": that text where it reads back ("0.5", "1e-07",
// "4.94066e-324"), else the shortest text that does ("0.3333333333333333", not "0.333333").
std::string FormatStoredGeneralNumber(double value);
// A number shown rounded to `decimals` ("%.<decimals>f": a status bar's three decimals, a packet's
// DEC field) where that text writes at most 17 digits, else the shortest text that reads back: the
// rounding is the reader's wish, but 1e70 is "1e+70", not 71 digits of which 54 no double holds.
std::string FormatFixedNumber(double value, int decimals);
