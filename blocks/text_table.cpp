// The table dialogs' import (see text_table.h): a table's rows as points, and its messages.
#include "blocks/text_table.h"

#include <cstdlib>
#include <utility>

#include "model/format.h"
#include "model/stream.h"

namespace {

// A point's row: its x cell (under `xRule`) and its y cell; a row without cells is no point and no
// place.
TableShape PointRows(const NumberFieldRule& xRule) { return {2, 2, true, false, {xRule}, UserDecimalMark()}; }

// Releases the array with std::free and leaves it as an empty one that Add can fill again. Since
// free accepts null, calling this twice in a row does no harm.
void FreePairs(ArrayOf<POINT2D>& pairs) {
  std::free(pairs.items);
  pairs.items = nullptr;
  pairs.capacity = 0;
  pairs.count = 0;
}

}  // namespace

TableImport ReadTablePairs(const TextTableReader& reader, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule) {
  // The old pairs go before the reading, so the returns below that add nothing leave the caller an
  // empty array.
  FreePairs(pairs);
  const TableNumbers numbers = ReadTableNumbers(reader, PointRows(xRule));
  TableImport import;
  // Only a refusal has a place to report. Another failed read skips the loop, and the zero count
  // then turns it into kNoPairs.
  if (numbers.result == TableReadResult::kRefused) {
    import.result = TableImportResult::kRefusedCell;
    import.row = numbers.row;
    import.column = numbers.column;
    import.refusal = numbers.refusal;
    return import;
  }
  // The values lie flat, row after row: 1, 10, 2, 20 become (1, 10) and (2, 20). Testing i + 1
  // keeps the y index within the values and stays correct for an empty vector, where size() - 1
  // would wrap around.
  for (size_t i = 0; numbers.ok() && i + 1 < numbers.values.size(); i += 2) {
    if (pairs.Add(POINT2D{numbers.values[i], numbers.values[i + 1]}) < 0) {
      // A partly filled table is not handed out; the result is still the default kNoPairs.
      FreePairs(pairs);
      return import;
    }
  }
  import.result = pairs.count > 0 ? TableImportResult::kImported : TableImportResult::kNoPairs;
  return import;
}

TableImport ReadTablePairs(CMemoryStream* stream, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule) {
  return ReadTablePairs(TextTableReader(stream), pairs, xRule);
}

TableImport ReadTablePairsFromFile(const char16_t* path, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule) {
  // Emptied here as well, because a failed load returns before the overload that empties the array
  // is reached.
  FreePairs(pairs);
  CMemoryStream stream;
  if (!stream.LoadFromFile(path)) {
    TableImport failed;
    failed.result = TableImportResult::kReadFailed;
    return failed;
  }
  return ReadTablePairs(&stream, pairs, xRule);
}

std::u16string TableImportErrorText(const TableImport& import, const char16_t* path) {
  switch (import.result) {
    case TableImportResult::kReadFailed: return FormatString(u"Ошибка чтения файла \"%s\"!", path ? path : u"");
    case TableImportResult::kNoPairs: return u"Ошибка разбора файла!";
    case TableImportResult::kRefusedCell:
      return FormatString(u"Ошибка разбора файла: строка %d, столбец %d: %s", import.row, import.column,
                          import.refusal.c_str());
    default: return std::u16string();
  }
}

std::u16string TablePasteErrorText(const TableImport& import) {
  TableNumbers numbers;
  // A clipboard has no file to fail on, so kReadFailed falls in with kNoPairs and both are
  // reported as kNoNumbers.
  numbers.result = import.result == TableImportResult::kImported      ? TableReadResult::kRead
                   : import.result == TableImportResult::kRefusedCell ? TableReadResult::kRefused
                                                                       : TableReadResult::kNoNumbers;
  numbers.row = import.row;
  numbers.column = import.column;
  numbers.refusal = import.refusal;
  return ClipboardTableRefusal(numbers);
}
