// Helpers of the AVR tests: a reset core on the heap with a stack, single instructions run to
// their end, and fixture firmware loaded from tests/fixtures/avr.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "avr/avr.h"

namespace avr_test {

// A reset core with SP at the top of the ATmega328P's SRAM.
std::unique_ptr<avr::AVR> MakeAvr();
// Stores words at a word address.
void Put(avr::AVR& a, uint32_t address, std::initializer_list<uint16_t> words);
// Runs the instruction at pc through its last clock; the clocks it took.
int RunInstruction(avr::AVR& a);
// Loads tests/fixtures/avr/<name>.hex; false when it cannot.
bool LoadFixtureHex(avr::AVR& a, const char* name);
// Runs instructions until the firmware's final loop (an instruction that jumps to itself) or
// the limit; the instructions run, or -1 at the limit.
int64_t RunToEndLoop(avr::AVR& a, int64_t maxInstructions);
// The part description beside the test program (the build copies resources/AVR there).
std::u16string PartDescriptionPath(const char* device);
// Address of a data symbol of the fixture's map file, or -1.
int32_t FixtureDataSymbol(const char* fixture, const char* symbol);

}  // namespace avr_test
