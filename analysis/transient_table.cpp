// The table of a transient-process window's shown curves.
#include "analysis/transient_table.h"

#include <cstdlib>
#include <string>

#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"

std::u16string FormatTableNumber(const char16_t* format, double v) {
  // Formatted whole (a fixed buffer would cut numbers of 1e31 and above into wrong values).
  std::u16string text = FormatString(format, v);
  if (text.find(u'.') != std::u16string::npos || text.find(u',') != std::u16string::npos) {
    while (!text.empty() && text.back() == u'0') text.pop_back();
    if (!text.empty() && (text.back() == u'.' || text.back() == u',')) text.pop_back();
  }
  return text;
}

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
    row = FormatTableNumber(u"%0.8f", static_cast<double>(i) * step);
    for (int64_t j = 0; j < plots.count; ++j) {
      const HtPlot* plot = plots.items[j];
      if (!plot->shown) continue;
      row += u'\t';
      if (i < plot->count) row += FormatTableNumber(u"%0.6f", plot->samples[i]);
    }
    row += u"\r\n";
    if (!WriteCell(stream, row, utf16)) return false;
  }
  return true;
}
