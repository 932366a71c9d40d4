// Program text as the generators write it: numbers (the short texts when they are exact, longer ones
// when not) and Windows-1251 lines from UTF-16 formats.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

class CStream;

namespace codegen {

// "%.<decimals>f" of v when that text reads back to v, else "%.17g" (which always does).
std::string FormatExactReal(double v, int decimals);
// "%f" of v when it reads back to v, else the shortest fixed-point text that does; empty when
// that is longer than the script language reads.
std::string FormatScriptReal(double v);
// v truncated toward zero, saturated to the int range (NaN gives 0).
int32_t TruncateToInt(double v);

// Formats into the stream with a UTF-16 format converted to Windows-1251 first (the arguments'
// texts are 8-bit already); false when the conversion or the write fails.
bool PrintfCp1251(CStream* stream, const char16_t* format, ...);
bool VPrintfCp1251(CStream* stream, const char16_t* format, va_list args);

}  // namespace codegen
