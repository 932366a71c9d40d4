// Fuzz target: the check of a whole part and the part-description reader over arbitrary bytes,
// then a reset and a few clocks of the modules it configured.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "avr/avr.h"
#include "avr/part_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<avr::AVR> avr = std::make_unique<avr::AVR>();
  const std::string text(reinterpret_cast<const char*>(data), size);
  avr::HoldsCompletePart(text.c_str());
  avr::LoadPartDescriptionText(*avr, reinterpret_cast<const char*>(data), size);
  avr->Reset();
  for (int i = 0; i < 4; ++i) avr->RunClock();
  avr->FindPinByFunction("PB0");
  avr->FindVector("INT0");
  return 0;
}
