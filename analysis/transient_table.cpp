// The table of a transient-process window's shown curves.
#include "analysis/transient_table.h"

#include <string>

#include "analysis/table_number.h"
#include "model/stream.h"
#include "model/text.h"

std::string TableTextCp1251(const std::u16string& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (const char16_t c : text) {
    const int byte = WideCharToCp1251Byte(c);
    narrow.push_back(byte > 0 ? static_cast<char>(byte) : '?');
  }
  return narrow;
}

namespace {

constexpr int kTimeDecimals = 8;
constexpr int kSampleDecimals = 6;

bool WriteCell(CStream& stream, const std::u16string& text, bool utf16) {
  if (utf16) return stream.WriteWText(text.c_str());
  return stream.WriteText(TableTextCp1251(text).c_str());
}

}  // namespace

bool WriteTransientTable(CStream& stream, const ArrayOf<HtPlot*>& plots, double step, bool utf16) {
  uint64_t rows = 0;
  std::u16string header = u"t";
  for (int64_t j = 0; j < plots.count; ++j) {
    const HtPlot* plot = plots.items[j];
    if (!plot->shown) continue;
    if (plot->count > rows) rows = plot->count;
    header += u'\t';
    if (plot->name) header += plot->name;
  }
  if (!WriteCell(stream, header + u"\r\n", utf16)) return false;
  std::u16string row;
  for (uint64_t i = 0; i < rows; ++i) {
    row = TrimmedTableNumber(static_cast<double>(i) * step, kTimeDecimals);
    for (int64_t j = 0; j < plots.count; ++j) {
      const HtPlot* plot = plots.items[j];
      if (!plot->shown) continue;
      row += u'\t';
      if (i < plot->count) row += TrimmedTableNumber(plot->samples[i], kSampleDecimals);
    }
    row += u"\r\n";
    if (!WriteCell(stream, row, utf16)) return false;
  }
  return true;
}
