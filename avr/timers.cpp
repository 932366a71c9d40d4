// Timer/counter modules: the factory and the shared mechanics of the two engines.
#include "avr/timers.h"

#include <cstring>
#include <initializer_list>

#include "avr/avr.h"
#include "avr/limits.h"
#include "avr/part_description.h"
#include "avr/timer16.h"
#include "avr/timer8.h"

namespace avr {

// Builds the timer module an ID names and holds the steps both timer engines share. ConfigureTimer
// reads the element: it looks up vectors and pins by name, then BindRegisters fills `reg` and
// decides `bound`, which NoteSources and ResetTimer depend on, so configuration has to come before
// reset. While running, ClockWithTPin decides whether a clock counts, Act drives a compare pin,
// RequestInterrupt enters at most one waiting interrupt, and Settle records whether anything is
// still due. The tables turn clock-select and COM values into divisors and pin actions.
const uint16_t TimerPrescalerTable[8] = {0, 1, 8, 64, 256, 1024, 0, 0};
// Codes 6 and 7 are ordinary divisors here. In the table above they are 0, because ClockWithTPin
// treats them as pin edges before it looks up a divisor.
const uint16_t TimerPrescalerTable7[8] = {0, 1, 8, 32, 64, 128, 256, 1024};

const PinAction kNonPwmAction[4] = {PinAction::kNone, PinAction::kToggle, PinAction::kClear, PinAction::kSet};
const PinAction kUpAction[4] = {PinAction::kNone, PinAction::kNone, PinAction::kClear, PinAction::kSet};
// Mirrors kUpAction: a COM of 2 clears there and sets here, 3 the reverse; 0 and 1 leave the pin
// alone in both.
const PinAction kDownAction[4] = {PinAction::kNone, PinAction::kNone, PinAction::kSet, PinAction::kClear};

IO_Module* CreateTimerModule(AVR& avr, const char* id) {
  if (!id) return nullptr;
  // The 8-bit classes are searched first, so an ID found in both lists would become a Timer8.
  if (const Timer8Class* c = FindTimer8Class(id)) return new Timer8(&avr, *c);
  if (const Timer16Class* c = FindTimer16Class(id)) return new Timer16(&avr, *c);
  return nullptr;
}

namespace {

bool EndsWith(const char* text, const char* suffix) {
  size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
  return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

bool IsWideRegister(TimerRegister slot) {
  return slot == kTcnt || slot == kOcrA || slot == kOcrB || slot == kOcrC || slot == kIcr;
}

// `format` with its "%c" replaced by the letter, cut to the buffer.
void FormatName(const char* format, char letter, char* buffer, size_t length) {
  size_t n = 0;
  // Stops one short of `length` to leave room for the terminator, so the buffer needs at least one
  // character. "T%c" with '1' gives "T1".
  for (const char* p = format; *p && n + 1 < length; ++p) {
    if (p[0] == '%' && p[1] == 'c') {
      buffer[n++] = letter;
      ++p;
    } else {
      buffer[n++] = *p;
    }
  }
  buffer[n] = 0;
}

// Firmware writes to a flag register clear the bits written as 1 and leave the others.
void FlagWriteHook(void* context, uint16_t address, uint8_t value) {
  uint8_t* data = static_cast<Timer*>(context)->avr->data;
  // With 0x06 in the register, writing 0x02 leaves 0x04.
  data[address] = static_cast<uint8_t>(data[address] & ~value);
}

}  // namespace

// Consumes the element's children up to its closing tag. A register that appears twice keeps the
// later binding.
void Timer::BindRegisters(const char*& cursor, const TimerRegisterRule* rules, int count, bool wide) {
  char tag[limits::kTagBuffer];
  while (XmlNextTag(cursor, tag, sizeof tag) && tag[0] != '/') {
    const TimerRegisterRule* rule = nullptr;
    // The first matching rule wins, so a more specific prefix has to stand before a shorter one
    // that also fits.
    for (int i = 0; i < count && !rule; ++i)
      if (std::strncmp(tag, rules[i].prefix, std::strlen(rules[i].prefix)) == 0 &&
          (!rules[i].suffix || EndsWith(tag, rules[i].suffix)))
        rule = &rules[i];
    if (!rule)
      XmlSkipElement(cursor);
    else if (wide && IsWideRegister(rule->slot))
      reg[rule->slot] = ResolveRegister16(this, cursor);
    else
      reg[rule->slot] = ResolveRegister(this, cursor);
  }
  bound = true;
  // Only rules marked `used` are required; an absent optional register leaves its `reg` entry as
  // it was.
  for (int i = 0; i < count; ++i)
    if (rules[i].used && !reg[rules[i].slot]) bound = false;
}

char Timer::TimerLetter(const char* elementName) {
  size_t length = std::strlen(elementName);
  return length ? elementName[length - 1] : 0;
}

int32_t Timer::FindPin(const char* format, char letter) const {
  char name[limits::kTagBuffer];
  FormatName(format, letter, name, sizeof name);
  return avr->FindPinByFunction(name);
}

uint16_t Timer::FindVector(const char* format, char letter) const {
  char name[limits::kVectorName];
  FormatName(format, letter, name, sizeof name);
  return avr->FindVector(name);
}

bool Timer::SampleLevel(int32_t pin, double threshold) const { return avr->PinVoltage(pin) >= threshold; }

// Code 6 counts falling edges and 7 rising ones, against lastClockLevel, which is compared but not
// updated here. `cs` indexes an eight-entry table, so it must stay below 8.
bool Timer::ClockWithTPin(uint8_t cs, bool level) {
  if (cs == 6) return lastClockLevel && !level;
  if (cs == 7) return !lastClockLevel && level;
  return CountPrescaler(TimerPrescalerTable[cs]);
}

void Timer::Act(TimerUnit unit, PinAction action) {
  int32_t pin = pinOC[unit];
  if (pin <= 0 || action == PinAction::kNone) return;
  double volts = avr->PinVoltage(pin), vcc = avr->vcc;
  switch (action) {
    case PinAction::kNone: return;
    case PinAction::kClear: volts = 0.0; break;
    case PinAction::kSet: volts = vcc; break;
    // The three toggles differ only in what counts as high. With vcc at 5 V, a pin at 2.5 V goes
    // to 5, 0 and 5 V in turn; one at 4 V goes to 0, 0 and 5 V.
    case PinAction::kToggle: volts = volts > vcc * 0.5 ? 0.0 : vcc; break;
    case PinAction::kToggleAtOrAbove: volts = volts >= vcc * 0.5 ? 0.0 : vcc; break;
    case PinAction::kToggleFullVcc: volts = volts >= vcc ? 0.0 : vcc; break;
  }
  avr->SetPinVoltage(pin, volts);
}

// Pins first: while COM is not 0 the timer owns the unit's pin, else its port does. Then the set
// strobes in order, each cleared with every lower bit of its register, each applying its unit's
// non-PWM action by the COM read before (a strobe may clear the register holding it).
void Timer::TakePinsAndRunStrobes(int units, const TimerStrobe* strobes, int strobeCount) {
  uint8_t com[kUnitCount] = {};
  for (int u = 0; u < units; ++u) {
    com[u] = Com(static_cast<TimerUnit>(u));
    if (pinOC[u] > 0) avr->SetPinKind(pinOC[u], com[u] ? kPinPeripheral : kPinPort);
  }
  for (int i = 0; i < strobeCount; ++i) {
    uint8_t& r = *reg[strobes[i].reg];
    uint8_t mask = static_cast<uint8_t>(1 << strobes[i].bit);
    if (!(r & mask)) continue;
    r = static_cast<uint8_t>(r & ~(mask | (mask - 1)));
    Act(strobes[i].unit, kNonPwmAction[com[strobes[i].unit]]);
  }
}

bool Timer::ConfigureTimer(const char*& cursor, const char* elementName, const Binding& binding) {
  if (XmlIsEmptyElement(cursor)) return false;
  char letter = TimerLetter(elementName);
  for (int s = 0; s < kSourceCount; ++s)
    vectors[s] = binding.vectorFormats[s] ? FindVector(binding.vectorFormats[s], letter) : 0;
  for (int u = 0; u < kUnitCount; ++u) pinOC[u] = binding.pinFormats[u] ? FindPin(binding.pinFormats[u], letter) : 0;
  pinT = binding.hasTPin ? FindPin("T%c", letter) : 0;
  pinTOSC1 = binding.hasTosc1 ? FindPin("TOSC1", letter) : 0;
  BindRegisters(cursor, binding.rules, binding.ruleCount, binding.wide);
  // Must follow BindRegisters, since NoteSources leaves both masks at 0 unless `bound` is already
  // true.
  NoteSources(binding.flags);
  return true;
}

void Timer::ResetTimer() {
  prescalerCount = 0;
  countingDown = false;
  holdingTop = false;
  settled = false;
  if (bound) InstallFlagHooks();
}

namespace {
// An enable bit sits at the same position in the mask register as its flag does in the flag
// register, so one bit number serves both.
inline TimerRegister MaskOf(TimerRegister flags) { return flags == kEtifr ? kEtimsk : kTimsk; }
}  // namespace

bool Timer::RequestInterrupt(const TimerFlag* flags) {
  if (!avr->CanEnterInterrupt()) return false;
  // The order of the sources is their priority: the first one both flagged and enabled is entered,
  // the rest wait for a later call.
  for (int s = 0; s < kSourceCount; ++s) {
    const TimerFlag& f = flags[s];
    if (f.flags == kTimerRegisterCount) continue;
    uint8_t bit = static_cast<uint8_t>(1 << f.bit);
    uint8_t& flagByte = *reg[f.flags];
    if (!(flagByte & bit) || !(*reg[MaskOf(f.flags)] & bit)) continue;
    // Cleared on entry, or the same event would request the interrupt again.
    flagByte = static_cast<uint8_t>(flagByte & ~bit);
    EnterInterrupt(*avr, vectors[s]);
    return true;
  }
  return false;
}

void Timer::NoteSources(const TimerFlag* flags) {
  flagMask = extendedFlagMask = 0;
  if (!bound) return;
  for (int s = 0; s < kSourceCount; ++s) {
    if (flags[s].flags == kTifr) flagMask = static_cast<uint8_t>(flagMask | (1 << flags[s].bit));
    if (flags[s].flags == kEtifr) extendedFlagMask = static_cast<uint8_t>(extendedFlagMask | (1 << flags[s].bit));
  }
}

// `quiet` needs a stopped clock as well as nothing due, while `settled` needs only the latter.
// quietEpoch takes the caller's starting epoch, but settledEpoch is read here, after the work.
void Timer::Settle(uint32_t startEpoch, uint8_t cs, uint16_t divisor) {
  bool due = AnyDue();
  if (!cs && !due) {
    quiet = true;
    quietEpoch = startEpoch;
  }
  settled = !due;
  settledEpoch = avr->ChangeEpoch();
  settledCs = cs;
  settledDivisor = divisor;
}

void Timer::InstallFlagHooks() {
  for (TimerRegister slot : {kTifr, kEtifr})
    if (reg[slot]) avr->InstallHooks(RegisterAddress(*avr, reg[slot]), nullptr, FlagWriteHook, this, kAllFlags);
}

}  // namespace avr
