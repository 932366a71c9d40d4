// The table of a transient-process window's shown curves.
#include "analysis/transient_table.h"

#include <algorithm>
#include <string>

#include "analysis/table_number.h"
#include "model/stream.h"
#include "model/text.h"

// Lays out the shown curves as a heading row and sample rows and writes them to a stream. The
// constructor picks the curves and the row count; AppendRow then builds one row at a time. The
// UTF-16 table is handed whole to WriteTableRows, while the 8-bit one is built row by row in
// UTF-16 and narrowed before each write.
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

}  // namespace

// Keeps the pointers and copies no samples, so the curves must outlive the table.
TransientTable::TransientTable(const ArrayOf<HtPlot*>& plots, double step) : step_(step) {
  for (int64_t j = 0; j < plots.count; ++j) {
    const HtPlot* plot = plots.items[j];
    if (!plot->shown) continue;
    shown_.push_back(plot);
    rows_ = std::max(rows_, plot->count);
  }
}

void TransientTable::AppendRow(int64_t index, std::u16string& text) const {
  if (index == 0) {
    text += u"t";
    for (const HtPlot* plot : shown_) {
      text += u'\t';
      if (plot->name) text += plot->name;
    }
  } else {
    // Row 0 is the heading, so row 3 holds sample 2; with a step of 0.1 its time is 0.2.
    const uint64_t i = static_cast<uint64_t>(index - 1);
    text += TrimmedTableNumber(static_cast<double>(i) * step_, kTimeDecimals);
    for (const HtPlot* plot : shown_) {
      text += u'\t';
      if (i < plot->count) text += TrimmedTableNumber(plot->samples[i], kSampleDecimals);
    }
  }
  text += u"\r\n";
}

int64_t TransientTable::MostChars() const {
  // Measured on the real heading, because the names have no fixed length as the numbers do.
  std::u16string heading;
  AppendRow(0, heading);
  // The time, a TAB and a sample a curve, CR LF.
  const int64_t rowChars = kTableNumberMostChars * (1 + static_cast<int64_t>(shown_.size())) +
                           static_cast<int64_t>(shown_.size()) + 2;
  return TableCharsBound(static_cast<int64_t>(heading.size()), static_cast<int64_t>(rows_), rowChars);
}

bool WriteTransientTable(CStream& stream, const ArrayOf<HtPlot*>& plots, double step, bool utf16) {
  if (utf16) return WriteTableRows(stream, TransientTable(plots, step));
  const TransientTable table(plots, step);
  std::u16string row;
  for (int64_t i = 0; i < table.Count(); ++i) {
    row.clear();
    table.AppendRow(i, row);
    const std::string narrow = TableTextCp1251(row);
    // A failed write leaves the earlier rows in the stream.
    if (!stream.WriteAll(narrow.data(), static_cast<int64_t>(narrow.size()))) return false;
  }
  return true;
}
