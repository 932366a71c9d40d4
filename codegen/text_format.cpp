// Program text as the generators write it.
#include "codegen/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "codegen/limits.h"
#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"

namespace codegen {

std::string FormatExactReal(double v, int decimals) {
  std::string text = FormatString("%.*f", decimals, v);
  if (TextReadsBackTo(text, v)) return text;
  return FormatString("%.17g", v);
}

std::string FormatScriptReal(double v) {
  if (!std::isfinite(v)) return std::string();  // the script has no spelling of them
  const size_t longest = static_cast<size_t>(limits::kMaxScriptNumberLength);
  std::string text = FormatString("%f", v);
  if (TextReadsBackTo(text, v) && text.size() <= longest) return text;
  char buffer[512];
  std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
  if (r.ec == std::errc() && static_cast<size_t>(r.ptr - buffer) <= longest) return std::string(buffer, r.ptr);
  // Too long for the script's number scanner in fixed form: the exponent form, with a point, as the
  // script reads a real ("1e-70" would be a whole number's text).
  r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  if (r.ec != std::errc()) return std::string();
  text.assign(buffer, r.ptr);
  if (text.find('.') == std::string::npos) text.insert(text.find('e'), ".0");
  return text.size() <= longest ? text : std::string();
}

int32_t TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

bool VPrintfCp1251(CStream* stream, const char16_t* format, va_list args) {
  char* narrow = WideToCp1251(format);
  if (!narrow) return false;
  bool ok = stream->VPrintf(narrow, args);
  std::free(narrow);
  return ok;
}

bool PrintfCp1251(CStream* stream, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = VPrintfCp1251(stream, format, args);
  va_end(args);
  return ok;
}

}  // namespace codegen
