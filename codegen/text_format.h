// Program text as the generators write it: numbers (the short texts when they are exact, longer ones
// when not) and Windows-1251 lines from UTF-16 formats.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

class CStream;

namespace codegen {

// A real the code states: "%.<decimals>f" of v where that text reads back to v in at most 17
// digits, else the shortest text that does (FormatStoredNumber), with a point ("1.0e+70",
// "123456789012.0"): at most 26 characters, which every target reads as a real.
std::string FormatExactReal(double v, int decimals);
// Decimals of the period and of a factor as the code and its comments state them ("%0.5f").
constexpr int kStatedDecimals = 5;
// The script's "%f" by the same rule ("0.500000", "1.0e-07", "1.0e+70"); empty for a value that
// is not finite.
std::string FormatScriptReal(double v);
// v truncated toward zero, saturated to the int range (NaN gives 0).
int32_t TruncateToInt(double v);

// Formats into the stream with a UTF-16 format converted to Windows-1251 first (the arguments'
// texts are 8-bit already); false when the conversion or the write fails.
bool PrintfCp1251(CStream* stream, const char16_t* format, ...);
bool VPrintfCp1251(CStream* stream, const char16_t* format, va_list args);

}  // namespace codegen
