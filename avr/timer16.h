// The 16-bit timer/counter engine: one Timer16 class driven by a descriptor per register layout.
//
// Seven layouts run the sixteen waveform modes (TCCRA 1:0, TCCRB bits 3 and 4), two the older
// PWM-bit model (TCCRA 1:0 with TCCRB bit 3 as clear-on-match). They differ in their compare
// units, flag registers and bits, and strobes. ICR serves only as a top value: nothing captures.
// Single-slope modes hold their top for one timer clock, as the chip does: a CTC or fast-PWM
// period is TOP + 1 timer clocks and a fast-PWM high time OCR + 1.
//
// The firmware reaches TCNT, the OCRs and ICR through the TEMP byte, as on the chip: reading a
// low byte (TCNT, ICR) latches the high byte for the high-byte read that follows, and writing a
// high byte holds it until the low-byte write stores both; so a 16-bit read never tears.
#pragma once
#include <cstdint>

#include "avr/timers.h"

namespace avr {

struct Timer16Class {
  const char* name;
  const char* ids[5];
  const TimerRegisterRule* rules;
  int ruleCount;
  int units;  // compare units: 1, 2 or 3
  TimerFlag flags[kSourceCount];
  TimerStrobe strobes[3];
  int strobeCount;
  bool pwmBitModel;
};

// The descriptor of a module ID, or null.
const Timer16Class* FindTimer16Class(const char* id);
// Every descriptor (for tests that walk the classes).
extern const Timer16Class kTimer16Classes[];
extern const int kTimer16ClassCount;

class Timer16 : public Timer {
 public:
  Timer16(AVR* owner, const Timer16Class& descriptor) : Timer(owner), cls(descriptor) {}

  void Tick() override;
  void Reset() override;
  bool Configure(const char*& cursor, const char* elementName) override;

  const Timer16Class& cls;
  uint16_t ocrBuffer[kUnitCount] = {};  // ocrBufferA, B, C
  uint8_t temp = 0;
  uint16_t tempAddress = 0;  // the data address `temp` belongs to; 0 when none
  uint32_t steadyLimit = 0;  // while settled, timer clocks bringing TCNT below it only count

  static uint8_t ReadHook(void* context, uint16_t address);
  static void WriteHook(void* context, uint16_t address, uint8_t value);

 private:
  uint16_t Get(TimerRegister slot) const { return static_cast<uint16_t>(reg[slot][0] | (reg[slot][1] << 8)); }
  void Put(TimerRegister slot, uint16_t value) {
    reg[slot][0] = static_cast<uint8_t>(value);
    reg[slot][1] = static_cast<uint8_t>(value >> 8);
  }
  bool IsWideAddress(uint16_t lowAddress, bool readable) const;
  void Reload();
  void Matches(uint16_t count, const PinAction* actions, bool buffered, int firstUnit = kUnitA);
  void TopActions();
  // COM A = 1 toggles OC1A at its compare match where the chip gives it that meaning: the CTC
  // modes and modes 9, 11, 14 and 15 (in the others unit A's pin stays with its port).
  void ToggleOnMatchA();
  void RunMode(uint8_t mode);
  void RunPwmBit();
  void StepFixedTopPwm(uint16_t& tcnt, bool restart, uint16_t top);
  uint32_t SteadyLimit() const;
};

}  // namespace avr
