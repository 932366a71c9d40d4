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

namespace {

bool ReadsBackTo(const std::string& text, double v) {
  double parsed = 0.0;
  const char* first = text.data();
  const char* last = first + text.size();
  auto result = std::from_chars(first, last, parsed);
  return result.ec == std::errc() && result.ptr == last && parsed == v;
}

}  // namespace

std::string FormatExactReal(double v, int decimals) {
  std::string text = FormatString("%.*f", decimals, v);
  if (ReadsBackTo(text, v)) return text;
  return FormatString("%.17g", v);
}

std::string FormatScriptReal(double v) {
  std::string text = FormatString("%f", v);
  if (!ReadsBackTo(text, v)) {
    char buffer[512];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    if (result.ec != std::errc()) return std::string();
    text.assign(buffer, result.ptr);
  }
  if (static_cast<int32_t>(text.size()) > limits::kMaxScriptNumberLength) return std::string();
  return text;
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
