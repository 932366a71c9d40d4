// The digital I/O port module.
#include "avr/port.h"

#include <cstring>

#include "avr/avr.h"
#include "avr/limits.h"
#include "avr/part_description.h"

namespace avr {

bool Port::Configure(const char*& cursor, const char* elementName) {
  if (XmlIsEmptyElement(cursor)) return false;
  // The last character of the element name picks the port: "PORTB" gives 'B', so bit 3 is looked
  // up as "PB3".
  char letter = elementName[0] ? elementName[std::strlen(elementName) - 1] : 0;
  for (int i = 0; i < 8; ++i) {
    const char name[] = {'P', letter, static_cast<char>('0' + i), 0};
    pins[i] = avr->FindPinByFunction(name);
  }
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    if (std::strncmp(tag, "PORT", 4) == 0)
      portRegister = ResolveRegister(this, cursor);
    else if (std::strncmp(tag, "DDR", 3) == 0)
      ddrRegister = ResolveRegister(this, cursor);
    else if (std::strncmp(tag, "PIN", 3) == 0)
      pinRegister = ResolveRegister(this, cursor);
    else
      XmlSkipElement(cursor);
  }
  // A port that had gone quiet must run again, since its registers and pins may now be different
  // ones.
  quiet = false;
  return true;
}

void Port::Tick() {
  AVR& a = *avr;
  // Taken before any pin is driven, so that a change made by the loop below leaves quietEpoch
  // behind the current epoch.
  uint32_t epoch = a.ChangeEpoch();
  quiet = true;
  quietEpoch = epoch;
  if (!portRegister || !ddrRegister || !pinRegister) return;
  uint8_t port = *portRegister, ddr = *ddrRegister;
  double half = a.vcc * 0.5;
  // Starting from the old value keeps the bits that have no package pin as the register holds
  // them.
  uint8_t pin = *pinRegister;
  for (int i = 0; i < 8; ++i) {
    int32_t p = pins[i];
    if (p <= 0) continue;
    uint8_t mask = static_cast<uint8_t>(1 << i);
    // Sampling comes before driving, so a new output level shows up in PIN a clock later. With vcc
    // at 5 a pull-up sets 2.5, which meets the threshold and reads as 1.
    pin = a.PinVoltage(p) >= half ? static_cast<uint8_t>(pin | mask) : static_cast<uint8_t>(pin & ~mask);
    if (a.PinKind(p) != kPinPort) continue;
    if (ddr & mask)
      a.SetPinVoltage(p, (port & mask) ? a.vcc : 0.0);
    else if ((port & mask) && !a.PinDrivenFromOutside(p))
      a.SetPinVoltage(p, half);
  }
  // A drive that changed a pin advanced the epoch past quietEpoch: the next clock samples it.
  *pinRegister = pin;
}

}  // namespace avr
