// Program text as the generators write it.
#include "codegen/text_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"

namespace codegen {

namespace {

constexpr int kScriptRealDecimals = 6;  // of "%f", the script's text of a real

// A real literal with a point: the script reads a number without one as a whole number's text
// ("1e-70" would be refused), and C takes the suffix "f" only after a real ("123456789012f" is no
// literal).
std::string WithPoint(std::string text) {
  if (text.find('.') == std::string::npos) text.insert(std::min(text.find('e'), text.size()), ".0");
  return text;
}

}  // namespace

std::string FormatExactReal(double v, int decimals) {
  std::string text = FormatStoredNumber(v, decimals);
  return std::isfinite(v) ? WithPoint(std::move(text)) : text;
}

std::string FormatScriptReal(double v) {
  if (!std::isfinite(v)) return std::string();  // the script has no spelling of them
  return FormatExactReal(v, kScriptRealDecimals);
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
