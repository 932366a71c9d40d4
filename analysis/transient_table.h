// The table of a transient-process window's shown curves, as exported to a file (UTF-16) and
// copied to the clipboard (Windows-1251): a header "t" and the names, then one row per sample
// index with its time i * step (8 decimals) and the samples (6 decimals), trailing zeros cut, or
// the shortest text where the decimals would round a number away (TrimmedTableNumber); TAB between
// cells, CR LF after each row; a curve with fewer samples leaves its cells empty but keeps the
// TABs. In the 8-bit table a character of a name that Windows-1251 lacks is written '?' (the
// clipboard carries the UTF-16 table beside it).
#pragma once
#include <string>
#include <vector>

#include "analysis/transient_run.h"
#include "model/table_rows.h"

class CStream;

// A text of the 8-bit table: a character Windows-1251 lacks is '?' (dropped, a name "Kα" would read
// as another curve "K").
std::string TableTextCp1251(const std::u16string& text);

// The table of the shown curves as rows; it reads the curves as they are while it is written.
class TransientTable : public TableRows {
 public:
  TransientTable(const ArrayOf<HtPlot*>& plots, double step);
  int64_t Count() const override { return 1 + static_cast<int64_t>(rows_); }
  void AppendRow(int64_t index, std::u16string& text) const override;
  int64_t MostChars() const override;

 private:
  std::vector<const HtPlot*> shown_;
  double step_;
  uint64_t rows_ = 0;  // samples of the longest shown curve
};

// False as soon as a write falls short.
bool WriteTransientTable(CStream& stream, const ArrayOf<HtPlot*>& plots, double step, bool utf16);
