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
// Word address of a code label among the core's symbols, or -1.
int32_t CodeLabel(const avr::AVR& a, const char* name);
// A device read from its part description beside the test program, with the fixture's firmware
// when one is named, reset.
std::unique_ptr<avr::AVR> MakeDevice(const char* device, const char* firmware = nullptr);
// Ticks every module of the list once, `clocks` times, without the core.
void TickModules(avr::AVR& a, int clocks = 1);

// Decodes asynchronous 8N1 frames from a line sampled once per clock: each bit is read in its
// middle, counting from the first low sample after the line was high.
class UartDecoder {
 public:
  explicit UartDecoder(int bitClocks) : bitClocks_(bitClocks) {}
  void Sample(bool high);
  std::string bytes;
  int framingErrors = 0;

 private:
  int bitClocks_;
  bool wasHigh_ = false;
  int64_t clock_ = 0;
  int64_t frameStart_ = -1;
  int bitsRead_ = 0;
  int value_ = 0;
};

}  // namespace avr_test
