// The numbers of the analysis windows' tables.
#include "analysis/table_number.h"

#include "model/format.h"

namespace {

std::u16string Widened(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::u16string FixedTableNumber(double value, int decimals) {
  return Widened(FormatStoredNumber(value, decimals));
}

std::u16string TrimmedTableNumber(double value, int decimals) {
  std::u16string text = FixedTableNumber(value, decimals);
  // Only the fixed form has zeros to cut: an exponent's digits are the number's own ("1.5e-10").
  if (text.find(u'.') == std::u16string::npos || text.find(u'e') != std::u16string::npos) return text;
  while (text.back() == u'0') text.pop_back();
  if (text.back() == u'.') text.pop_back();
  return text;
}

std::u16string GeneralTableNumber(double value) { return Widened(FormatStoredGeneralNumber(value)); }

std::u16string GeneralTableCells(std::initializer_list<double> values) {
  std::u16string cells;
  for (const double v : values) {
    if (!cells.empty()) cells += u'\t';
    cells += GeneralTableNumber(v);
  }
  return cells;
}
