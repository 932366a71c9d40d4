// The tables written a row at a time (see table_rows.h).
#include "model/table_rows.h"

#include <cstdint>
#include <string>
#include <vector>

#include "model/stream.h"

// Bounds the size of a table's text without overflowing, and writes the table to a stream through
// one row buffer and one byte buffer, so memory follows the longest row, not the whole table.
int64_t TableCharsBound(int64_t heading, int64_t rows, int64_t rowChars) {
  if (rows <= 0 || rowChars <= 0) return heading;
  // Dividing first keeps the product from overflowing; `rowChars` is above zero here, and
  // `heading` must not be negative.
  if (rows > (INT64_MAX - heading) / rowChars) return INT64_MAX;
  return heading + rows * rowChars;
}

void StoreUtf16Le(const std::u16string& text, uint8_t* out) {
  for (const char16_t c : text) {
    *out++ = static_cast<uint8_t>(c & 0xFF);
    *out++ = static_cast<uint8_t>(c >> 8);
  }
}

bool WriteTableRows(CStream& stream, const TableRows& rows) {
  std::u16string row;
  std::vector<uint8_t> bytes;
  for (int64_t i = 0; i < rows.Count(); ++i) {
    row.clear();
    rows.AppendRow(i, row);
    if (row.empty()) continue;
    bytes.resize(row.size() * 2);
    StoreUtf16Le(row, bytes.data());
    if (!stream.WriteAll(bytes.data(), static_cast<int64_t>(bytes.size()))) return false;
  }
  return true;
}
