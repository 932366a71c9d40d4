// External interrupts: INT0..INT7 by level or edge, and the pin-change interrupts of PCINT0..23
// in three groups.
#pragma once
#include <cstdint>

#include "avr/io_module.h"

namespace avr {

// Watches the pins each clock (high at or above vcc/2, a missing pin low). INTi with its EIMSK bit
// sets its EIFR flag by its EICRA/EICRB mode (00 low level, 01 any change, 10 falling, 11 rising);
// a changing PCINT pin whose group is enabled in PCICR and which its PCMSK selects sets the group's
// PCIFR flag. At most one interrupt is entered per clock, INT0 first, the groups after the INT
// pins. Firmware clears a flag by writing 1 to it (EIFR and PCIFR write hooks). Only the
// EICRA/EIMSK/EIFR layout is modelled; parts registers the description lacks disable what needs
// them.
class External_Interrupt : public IO_Module {
 public:
  explicit External_Interrupt(AVR* owner) : IO_Module(owner) {}

  void Tick() override;
  void Reset() override;
  bool Configure(const char*& cursor, const char* elementName) override;

  uint8_t intLastLevel[8] = {};
  uint8_t pcintLastLevel[24] = {};
  uint8_t* eicra = nullptr;
  uint8_t* eicrb = nullptr;
  uint8_t* eimsk = nullptr;
  uint8_t* eifr = nullptr;
  uint8_t* pcmsk0 = nullptr;
  uint8_t* pcmsk1 = nullptr;
  uint8_t* pcmsk2 = nullptr;
  uint8_t* pcifr = nullptr;
  uint8_t* pcicr = nullptr;
  int32_t intPins[8] = {};
  int32_t pcintPins[24] = {};
  uint16_t intVectors[8] = {};
  uint16_t pcintVectors[3] = {};

 private:
  uint8_t Level(int32_t pin) const;
  // Returns whether an interrupt was entered.
  bool TickIntPins(bool mayEnter);
  bool TickPinChanges(bool mayEnter);
  bool InterruptPending() const;
  bool lowLevelHeld_ = false;  // an enabled INT pin in mode 00 is low: its flag sets every clock
  static void ClearFlagsWritten(void* context, uint16_t address, uint8_t value);
};

}  // namespace avr
