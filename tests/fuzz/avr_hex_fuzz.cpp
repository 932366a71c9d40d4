// Fuzz target: the Intel HEX reader over arbitrary bytes, then the disassembler over every word
// it stored. The first byte picks the program memory size.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "avr/avr.h"
#include "avr/disassembler.h"
#include "avr/hex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint32_t kSizes[] = {4096, 8192, 65536, 65537, 0x20000, 0};
  static std::unique_ptr<avr::AVR> avr = std::make_unique<avr::AVR>();
  if (size == 0) return 0;
  avr->flashWords = kSizes[data[0] % (sizeof kSizes / sizeof kSizes[0])];
  avr::LoadHexText(*avr, reinterpret_cast<const char*>(data + 1), size - 1);
  char line[128];
  for (uint32_t address = 0; address < avr::limits::kFlashWords; ++address) {
    if (avr->flash[address] == 0xFFFF) continue;
    uint32_t at = address;
    avr::Disassemble(*avr, at, line, sizeof line);
  }
  for (uint16_t& word : avr->flash) word = 0xFFFF;
  return 0;
}
