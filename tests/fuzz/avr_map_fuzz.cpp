// Fuzz target: the map-file reader over arbitrary bytes, then lookups of what it read.
#include <cstddef>
#include <cstdint>

#include "avr/symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  avr::MapSymbolTable table;
  avr::LoadMapText(table, reinterpret_cast<const char*>(data), size);
  for (int32_t i = 0; i < table.count && i < 64; ++i) table.FindSymbol(table.entries[i].kind, table.entries[i].value);
  table.FindRegisterName(16);
  table.FindCodeLabel(0);
  return 0;
}
