// The 8-bit timer/counter engine: one Timer8 class driven by a descriptor per register layout.
//
// The eight layouts differ in their registers, clock (prescaler table, T pin, asynchronous
// TOSC1 input, the 4-bit select of t8pwm1_00), flag bits, strobes, the bits their waveform mode
// comes from and the mode tables below:
//   kStandard   At8pwm0_01, At8pwm2_07 (two units, modes 0..7 from TCCRA 1:0 and TCCRB bit 3),
//               At8pwm0_03, At8pwm2_02 (one unit, modes 0..3 from TCCR bit 3 as 2, bit 6 as 1),
//               t81 (no unit, always mode 0);
//   kPlain      At8pwm2_00, At8pwm1: normal or phase-correct from TCCR bit 6, bit 3 restarting
//               the counter at the match, no buffers;
//   kPwm1       t8pwm1_00: mode from TCCR 7:6, PWM with top OCRB.
// Single-slope modes with a register top hold the top for one timer clock, as the chip does: a
// CTC or fast-PWM period is TOP + 1 timer clocks and a fast-PWM high time OCR + 1.
#pragma once
#include <cstdint>

#include "avr/timers.h"

namespace avr {

enum class Timer8Modes : uint8_t { kStandard, kPlain, kPwm1 };
enum class Timer8Clock : uint8_t {
  kTPin,         // TimerPrescalerTable, CS 6/7 the T pin's edges
  kTable7,       // TimerPrescalerTable7
  kAsync,        // TimerPrescalerTable7, counting TOSC1 high clocks when ASSR bit 3 is set
  kFourBitPwm1,  // t8pwm1_00's CS 0..15
};

struct Timer8Class {
  const char* name;
  const char* ids[2];
  const TimerRegisterRule* rules;
  int ruleCount;
  Timer8Modes modes;
  Timer8Clock clock;
  int units;            // compare units: 0, 1 or 2
  bool twoControl;      // TCCRA and TCCRB (else one TCCR, bound in the TCCRA slot)
  const char* pinFormats[kUnitCount];  // compare-output pin names; null when none
  bool hasTPin;
  bool hasTosc1;
  const char* vectorFormats[kSourceCount];  // null when none
  TimerFlag flags[kSourceCount];            // the raised sources
  TimerStrobe strobes[2];
  int strobeCount;
  PinAction ctcToggle;  // COM 1 at the match of a clear-on-match mode
};

// The descriptor of a module ID, or null.
const Timer8Class* FindTimer8Class(const char* id);
// Every descriptor (for tests that walk the classes).
extern const Timer8Class kTimer8Classes[];
extern const int kTimer8ClassCount;

class Timer8 : public Timer {
 public:
  Timer8(AVR* owner, const Timer8Class& descriptor);

  void Tick() override;
  void Reset() override;
  bool Configure(const char*& cursor, const char* elementName) override;

  const Timer8Class& cls;
  uint8_t ocrBufferA = 0;
  uint8_t ocrBufferB = 0;

 private:
  bool TimerClock(uint8_t cs);
  uint16_t SteadyDivisor(uint8_t cs) const;
  uint8_t ClockSelect() const;
  void Match(TimerUnit unit, uint8_t count, uint8_t compare, const PinAction* actions);
  void RunStandard(uint8_t mode);
  void RunPlain();
  void RunPwm1(uint8_t mode);
};

}  // namespace avr
