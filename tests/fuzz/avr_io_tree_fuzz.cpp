// Fuzz target: the AVR debugger's I/O tree walk over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "avr/io_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // the zero that ends the text
  ReadIoTree(text.c_str(), 0x900, u"AVR\\");
  return 0;
}
