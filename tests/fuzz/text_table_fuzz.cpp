// Fuzz target: the table reader over arbitrary bytes, in place: its rows by every separator, the
// pairs of the table dialogs, cells pasted in place, and the bytes read as a web page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "blocks/text_table.h"
#include "model/stream.h"
#include "model/table_numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemoryStream stream;
  stream.AttachReadOnly(data, static_cast<int64_t>(size));
  ArrayOf<POINT2D> pairs;
  HoldUserDecimalMark(size % 2 ? u',' : u'.');
  ReadTablePairs(&stream, pairs);
  if (pairs.count > static_cast<int64_t>(size)) __builtin_trap();

  // Each row holds at least one character of the text, or its line break: at most one row more
  // than there are characters.
  TextTableReader reader(&stream);
  for (CellSeparator separator : {CellSeparator::kTab, CellSeparator::kSemicolon, CellSeparator::kComma,
                                  CellSeparator::kBlanks, CellSeparator::kHtml})
    if (reader.Rows(separator).size() > size + 1) __builtin_trap();
  const TableNumbers block = ReadTableNumbers(reader, TableShape{1, 3, false, true, {}, u','});
  if (block.ok() && block.values.size() != block.rowNumbers.size() * static_cast<size_t>(block.columns))
    __builtin_trap();
  // The same bytes as the clipboard's web page ("HTML Format"), whatever tags they hold.
  TextTableReader page(&stream, true);
  if (page.Rows(CellSeparator::kHtml).size() > size + 1) __builtin_trap();
  return 0;
}
