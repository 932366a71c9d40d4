// Fuzz target: the text-table reader and the pair collection over arbitrary bytes, in place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "blocks/text_table.h"
#include "model/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemoryStream stream;
  stream.AttachReadOnly(data, static_cast<int64_t>(size));
  ArrayOf<POINT2D> pairs;
  ReadTablePairs(&stream, pairs);

  // The reader alone: rows until the text ends; each row moves forward, so there are at most as
  // many rows as characters and one more.
  TextTableReader reader(&stream);
  std::vector<std::u16string> cells;
  for (int64_t rows = 0; reader.NextRow(cells); ++rows)
    if (rows > static_cast<int64_t>(size) + 1) __builtin_trap();
  return 0;
}
