// Fuzz target: the text-table reader and the pair collection over arbitrary bytes, in place.
#include <cstddef>
#include <cstdint>

#include "blocks/text_table.h"
#include "model/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemoryStream stream;
  stream.AttachReadOnly(data, static_cast<int64_t>(size));
  ArrayOf<POINT2D> pairs;
  ReadTablePairs(&stream, pairs);

  // The reader alone: numbers and rows in turn until both run out; each call moves forward.
  TextTableReader reader(&stream);
  double value = 0;
  for (int64_t steps = 0; steps <= static_cast<int64_t>(size) + 1; ++steps) {
    bool number = reader.ReadNumber(value);
    if (!reader.NextRow() && !number) break;
  }
  return 0;
}
