// Helpers of the timer tests: machines from part descriptions with their timers, a small part
// description holding one timer, register access by slot and pin waveforms measured in clocks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "avr/avr.h"
#include "avr/timers.h"

namespace avr_test {

// Creates and configures the timers of the part text's TIMER_COUNTER_n elements, unless the part
// reader already made timers (then the machine has them and nothing is added).
void AddTimers(avr::AVR& a, const std::string& partText);
// A machine read from the part text, with its timers, program memory of NOPs, reset, SP set.
std::unique_ptr<avr::AVR> MakeTimerAvr(const std::string& partText);
// The same from a part description beside the test program ("ATmega328P").
std::unique_ptr<avr::AVR> MakeTimerAvrFromDevice(const char* device);
// The timer whose TCNT (low byte) is at the data address; null when none.
avr::Timer* TimerAt(avr::AVR& a, uint16_t tcntAddress);
// Every timer of the machine, in list order.
std::vector<avr::Timer*> Timers(avr::AVR& a);

// A part description with a 16-pin package and one element TIMER_COUNTER_<letter> of the module
// ID whose children are given as "NAME=0xADDR ..." (data addresses). The package's pins:
// 1 T<l>, 2 OC<l>A and OC<l>, 3 OC<l>B, 4 OC<l>C, 5 TOSC1. Vectors: 2 "TIMER<l> OVF", 4 COMPA,
// 6 COMPB, 8 COMPC, 10 "TIMER<l>_OVF", 12 "TIMER<l>_COMP".
std::string OneTimerPart(const char* id, const char* children, char letter = '0');
constexpr int32_t kPinT = 1, kPinOCA = 2, kPinOCB = 3, kPinOCC = 4, kPinTOSC1 = 5;

// Pin level changes seen while running `clocks` clocks: the clock index (from 0) after which the
// pin was high or low.
struct PinEdge {
  uint64_t clock;
  bool high;
};
std::vector<PinEdge> RunAndWatch(avr::AVR& a, int32_t pin, uint64_t clocks);
// Steady-state period and high time of the last full period among the edges (0 when too few).
struct Waveform {
  int64_t period = 0;
  int64_t high = 0;
};
Waveform LastPeriod(const std::vector<PinEdge>& edges);

// One case of a timer class's table: pins set, registers written in order with one clock after
// each but the last (as firmware writes them, so the register that starts the clock comes last),
// clocks run, then registers, pins and one pin's steady waveform checked. 16-bit values fill
// both bytes of a 16-bit timer's registers.
struct TimerRegisterValue {
  avr::TimerRegister reg;
  uint16_t value;
};
struct PinVolts {
  int32_t pin;
  double volts;
};
struct TimerCase {
  const char* name;
  std::vector<TimerRegisterValue> set;
  std::vector<PinVolts> pinsBefore;
  uint64_t clocks;
  std::vector<TimerRegisterValue> expect;
  std::vector<PinVolts> pinsAfter;
  int32_t watchedPin = 0;  // 0: no waveform checked
  int64_t period = 0;      // CPU clocks
  int64_t high = 0;
};
// Runs the case on a fresh machine of the part text (its first timer); failures name the case.
void RunTimerCase(const std::string& partText, const TimerCase& c);
// Every case of a table, each on a fresh machine.
void RunTimerTable(const std::string& partText, const std::vector<TimerCase>& cases);

// The pin level of a high output.
constexpr double kVcc = 5.0;
// Timer 0 with two compare units, at the addresses of the chips that have them.
constexpr const char* kTwoUnitTimer0 =
    "TIMSK0=0x6E TIFR0=0x35 TCCR0A=0x44 TCCR0B=0x45 OCR0A=0x47 OCR0B=0x48 TCNT0=0x46 GTCCR=0x43";

}  // namespace avr_test
