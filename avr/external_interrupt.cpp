// The external-interrupt module.
#include "avr/external_interrupt.h"

#include <cstring>
#include <string>

#include "avr/avr.h"
#include "avr/limits.h"
#include "avr/part_description.h"

namespace avr {
namespace {

// Samples the external interrupt pins each clock, turns levels and edges into flag bits, and
// enters at most one enabled interrupt. Configure binds register pointers, pins and vectors from
// the part description; whatever is not found stays null or 0 and is passed over later. Tick runs
// the INT pins first, then the pin-change groups, both comparing against the levels stored on the
// previous clock. It finally decides whether the module may be treated as quiet.
enum SenseMode { kLowLevel = 0, kAnyChange = 1, kFallingEdge = 2, kRisingEdge = 3 };

}  // namespace

// An empty element returns false with nothing bound. Otherwise child tags are read up to the
// closing one, and unknown elements are skipped whole so that their contents are not taken for
// registers.
bool External_Interrupt::Configure(const char*& cursor, const char*) {
  if (XmlIsEmptyElement(cursor)) return false;
  const struct {
    const char* name;
    uint8_t* External_Interrupt::*field;
  } kRegisters[] = {{"EICRA", &External_Interrupt::eicra}, {"EICRB", &External_Interrupt::eicrb},
                    {"EIMSK", &External_Interrupt::eimsk}, {"EIFR", &External_Interrupt::eifr},
                    {"PCMSK0", &External_Interrupt::pcmsk0}, {"PCMSK1", &External_Interrupt::pcmsk1},
                    {"PCMSK2", &External_Interrupt::pcmsk2}, {"PCIFR", &External_Interrupt::pcifr},
                    {"PCICR", &External_Interrupt::pcicr}};
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    bool known = false;
    for (const auto& r : kRegisters) {
      if (std::strcmp(tag, r.name) != 0) continue;
      this->*r.field = ResolveRegister(this, cursor);
      known = true;
      break;
    }
    if (!known) XmlSkipElement(cursor);
  }
  for (int i = 0; i < 8; ++i) {
    std::string name = "INT" + std::to_string(i);
    intPins[i] = avr->FindPinByFunction(name.c_str());
    // Looked up only for a pin the part has; otherwise the vector stays 0.
    if (intPins[i]) intVectors[i] = avr->FindVector(name.c_str());
  }
  if (pcmsk0) {
    // The same name prefix serves two numberings: pins run from 0 to 23, vectors count the three
    // groups.
    for (int i = 0; i < 24; ++i) pcintPins[i] = avr->FindPinByFunction(("PCINT" + std::to_string(i)).c_str());
    for (int g = 0; g < 3; ++g) pcintVectors[g] = avr->FindVector(("PCINT" + std::to_string(g)).c_str());
  }
  return true;
}

// Stored levels restart at low, so an enabled pin that is already high on the next Tick counts as
// a change.
void External_Interrupt::Reset() {
  std::memset(intLastLevel, 0, sizeof intLastLevel);
  std::memset(pcintLastLevel, 0, sizeof pcintLastLevel);
  for (uint8_t* flags : {eifr, pcifr})
    if (flags) avr->InstallHooks(RegisterAddress(*avr, flags), nullptr, &External_Interrupt::ClearFlagsWritten, this, kAllFlags);
}

// Interrupt flags clear where firmware writes 1 and keep their value under a written 0.
void External_Interrupt::ClearFlagsWritten(void* context, uint16_t address, uint8_t value) {
  auto* self = static_cast<External_Interrupt*>(context);
  // A flag register of 0x05 written with 0x01 becomes 0x04.
  self->avr->data[address] = static_cast<uint8_t>(self->avr->data[address] & ~value);
}

uint8_t External_Interrupt::Level(int32_t pin) const {
  return pin > 0 && avr->PinVoltage(pin) >= avr->vcc * 0.5 ? 1 : 0;
}

bool External_Interrupt::TickIntPins(bool mayEnter) {
  if (!eimsk || !eifr) return false;
  // Two mode bits per pin, with EICRB supplying INT4 to INT7. EICRA = 0x0C gives INT1 (0x0C >> 2)
  // & 3 = 3, a rising edge.
  uint32_t sense = (eicra ? *eicra : 0u) | (eicrb ? *eicrb : 0u) << 8;
  bool entered = false;
  lowLevelHeld_ = false;
  for (int i = 0; i < 8; ++i) {
    uint8_t level = Level(intPins[i]), last = intLastLevel[i];
    uint8_t bit = static_cast<uint8_t>(1 << i);
    if (*eimsk & bit) {
      bool condition = false;
      switch ((sense >> (2 * i)) & 3) {
        case kLowLevel:
          condition = level == 0;
          lowLevelHeld_ |= condition;
          break;
        case kAnyChange: condition = level != last; break;
        case kFallingEdge: condition = last && !level; break;
        case kRisingEdge: condition = !last && level; break;
      }
      if (condition) *eifr = static_cast<uint8_t>(*eifr | bit);
      // The flag is cleared on entry. Later pins keep theirs set and wait for another clock.
      if (mayEnter && !entered && (*eifr & bit)) {
        *eifr = static_cast<uint8_t>(*eifr & ~bit);
        EnterInterrupt(*avr, intVectors[i]);
        entered = true;
      }
    }
    // Recorded for disabled pins too, so enabling one later does not report an old edge.
    intLastLevel[i] = level;
  }
  return entered;
}

bool External_Interrupt::TickPinChanges(bool mayEnter) {
  if (!pcmsk0 || !pcifr || !pcicr) return false;
  uint32_t mask = *pcmsk0 | (pcmsk1 ? *pcmsk1 : 0u) << 8 | (pcmsk2 ? *pcmsk2 : 0u) << 16;
  for (int i = 0; i < 24; ++i) {
    uint8_t level = Level(pcintPins[i]);
    // PCINT10 is selected by mask bit 10 and belongs to group 1, flag bit 1.
    uint8_t group = static_cast<uint8_t>(1 << (i / 8));
    if ((*pcicr & group) && (mask & (1u << i)) && level != pcintLastLevel[i]) *pcifr = static_cast<uint8_t>(*pcifr | group);
    pcintLastLevel[i] = level;
  }
  // Checked only after sampling, so changes seen while entry is barred still set their flags.
  if (!mayEnter) return false;
  for (int g = 0; g < 3; ++g) {
    uint8_t group = static_cast<uint8_t>(1 << g);
    // Vector 0 means the part has no such group; entering it would jump to the reset address.
    if (pcintVectors[g] != 0 && (*pcifr & group) && (*pcicr & group)) {
      *pcifr = static_cast<uint8_t>(*pcifr & ~group);
      EnterInterrupt(*avr, pcintVectors[g]);
      return true;
    }
  }
  return false;
}

bool External_Interrupt::InterruptPending() const {
  if (eimsk && eifr && (*eimsk & *eifr)) return true;
  if (pcmsk0 && pcifr && pcicr) {
    for (int g = 0; g < 3; ++g)
      if (pcintVectors[g] != 0 && (*pcifr & *pcicr & (1 << g))) return true;
  }
  return false;
}

void External_Interrupt::Tick() {
  // Read before any work, so quietEpoch names the state this clock started from.
  uint32_t epoch = avr->ChangeEpoch();
  bool mayEnter = avr->CanEnterInterrupt();
  lowLevelHeld_ = false;
  bool entered = TickIntPins(mayEnter);
  // Called even after an INT entry, because it must still record the pin levels.
  TickPinChanges(mayEnter && !entered);
  // With the levels recorded and no enabled flag set, the next clock repeats this one until a pin
  // or a register changes (an enabled low level in mode 00 sets its flag again every clock, so it is never quiet).
  quiet = !lowLevelHeld_ && !InterruptPending();
  quietEpoch = epoch;
}

}  // namespace avr
