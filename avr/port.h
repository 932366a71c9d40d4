// The digital I/O port: PORTx, DDRx and PINx of the firmware against eight package pins.
#pragma once
#include <cstdint>

#include "avr/io_module.h"

namespace avr {

// Each clock: PIN samples the pin voltages (a pin reads 1 at or above vcc/2), then the port
// drives its output pins to vcc or 0 and pulls enabled inputs to vcc/2, unless the pin belongs
// to a peripheral or a system function, or (for the pull-up) a connected block input drives it.
// Installs no hooks: the firmware reads and writes the registers as plain data. Quiet between
// changes: its outcome depends only on the three registers, its pins and vcc.
class Port : public IO_Module {
 public:
  explicit Port(AVR* owner) : IO_Module(owner) {}

  void Tick() override;
  bool Configure(const char*& cursor, const char* elementName) override;

  uint8_t* portRegister = nullptr;
  uint8_t* ddrRegister = nullptr;
  uint8_t* pinRegister = nullptr;
  int32_t pins[8] = {};  // pin number of each bit, 0 when the package lacks it
};

}  // namespace avr
