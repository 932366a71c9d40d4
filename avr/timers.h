// Timer/counter modules: the factory, and what the 8-bit and 16-bit engines share (register
// binding, clock select, compare-output pins and their actions, strobes, interrupt requests).
//
// A timer's registers are bytes of the owner's data space, bound once by Configure from the
// TIMER_COUNTER_n element by the class's rules (prefix and required ending of the child's name).
// A timer whose Tick would read a register that the part description did not give stays inert:
// it never ticks and installs no hooks. Interrupt flags clear when the firmware writes 1 to them
// (a written 0 leaves them), as on the chip; the interrupt's acknowledgement clears its own flag.
#pragma once
#include <cstdint>
#include <cstring>

#include "avr/io_module.h"

namespace avr {

class AVR;

// Clock-select divisors of the classes with an external clock pin: CS 1..5 (6 and 7 select the
// T pin's falling and rising edges).
extern const uint16_t TimerPrescalerTable[8];
// Clock-select divisors of the classes without one: CS 1..7.
extern const uint16_t TimerPrescalerTable7[8];

// A new, unconfigured timer of the module ID found in a TIMER_COUNTER_n element ("At8pwm0_01",
// "t16pwm1_12.xml", ...), or null when no timer class has that ID. It is not linked into the
// owner's module list: the caller pushes it there (as CreateIoModule does) and configures it.
IO_Module* CreateTimerModule(AVR& avr, const char* id);

// The registers a timer class may bind; a 16-bit register is bound by its low byte.
enum TimerRegister : uint8_t {
  kTimsk, kEtimsk, kTifr, kEtifr, kTccrA, kTccrB, kTccrC, kOcrA, kOcrB, kOcrC, kTcnt, kIcr, kGtccr, kAssr,
  kSfior, kTimerRegisterCount
};

// A binding rule: a child whose name begins with `prefix` and ends with `suffix` (null: any
// ending) binds `slot`; `used` when the class's Tick reads it (the timer is inert without it).
struct TimerRegisterRule {
  const char* prefix;
  const char* suffix;
  TimerRegister slot;
  bool used;
};

// Interrupt sources in priority order; each has a flag bit, enabled by the same bit of the mask
// register that goes with its flag register (TIMSK with TIFR, ETIMSK with ETIFR).
enum TimerSource : uint8_t { kSourceOverflow, kSourceCompareA, kSourceCompareB, kSourceCompareC, kSourceCount };
struct TimerFlag {
  TimerRegister flags;  // kTifr or kEtifr; kTimerRegisterCount when the class lacks the source
  uint8_t bit;
};
constexpr TimerFlag kNoFlag = {kTimerRegisterCount, 0};

// Compare-output units and the pin actions their modes choose.
enum TimerUnit : uint8_t { kUnitA, kUnitB, kUnitC, kUnitCount };
enum class PinAction : uint8_t {
  kNone,
  kClear,
  kSet,
  kToggle,           // to 0 V above vcc/2, else to vcc
  kToggleAtOrAbove,  // to 0 V at or above vcc/2, else to vcc (the CTC toggles)
  kToggleFullVcc,    // to 0 V at or above vcc, else to vcc (the unbuffered single-unit classes)
};
// The actions by compare-output mode (COM 0..3): outside PWM, on a match counting up, on a match
// counting down or at the top of a PWM period.
extern const PinAction kNonPwmAction[4];
extern const PinAction kUpAction[4];
extern const PinAction kDownAction[4];

// A force-output-compare strobe: bit `bit` of `reg` forces unit `unit`'s non-PWM action.
struct TimerStrobe {
  TimerRegister reg;
  uint8_t bit;
  TimerUnit unit;
};

// The descriptor among `count` whose IDs hold `id`, or null.
template <typename Class>
const Class* FindTimerClass(const Class* classes, int count, const char* id) {
  for (int i = 0; i < count; ++i)
    for (const char* classId : classes[i].ids)
      if (classId && std::strcmp(classId, id) == 0) return &classes[i];
  return nullptr;
}

// What both engines keep and do. The engines' Ticks are built from these steps.
class Timer : public IO_Module {
 public:
  explicit Timer(AVR* owner) : IO_Module(owner) {}

  // Whether every register the Tick reads is bound (else the timer stays inert).
  bool IsBound() const { return bound; }
  uint8_t* Register(TimerRegister slot) const { return reg[slot]; }

  uint8_t* reg[kTimerRegisterCount] = {};
  int32_t prescalerCount = 0;
  bool lastClockLevel = false;
  bool countingDown = false;
  int32_t pinOC[kUnitCount] = {};  // pinOCA, pinOCB, pinOCC
  int32_t pinT = 0;
  int32_t pinTOSC1 = 0;
  uint16_t vectors[kSourceCount] = {};  // vectorOverflow, vectorCompareA, B, C

 protected:
  // What a class binds in Configure: vector and pin names ("%c" stands for the timer letter;
  // null entries bind nothing), the external clock inputs, the register rules and the flags.
  struct Binding {
    const char* vectorFormats[kSourceCount];
    const char* pinFormats[kUnitCount];
    bool hasTPin;
    bool hasTosc1;
    const TimerRegisterRule* rules;
    int ruleCount;
    bool wide;  // 16-bit registers bound by their low byte
    const TimerFlag* flags;
  };
  // Configure of every class: nothing for an empty element, else vectors, pins and registers.
  bool ConfigureTimer(const char*& cursor, const char* elementName, const Binding& binding);
  // Reset of every class: prescaler, direction, held top and settling cleared; the flag hooks
  // installed when the timer is bound.
  void ResetTimer();
  // Whether the timer is inert (a register its Tick reads is missing); it is then left quiet.
  bool Inert(uint32_t epoch) {
    if (bound) return false;
    quiet = true;
    quietEpoch = epoch;
    return true;
  }
  // A unit's compare-output mode: two bits of TCCRA (or TCCR) at the unit's shift.
  uint8_t Com(TimerUnit unit) const { return (*reg[kTccrA] >> comShift[unit]) & 3; }
  // A running clock after a change: each unit's pin taken or given back, then the strobes.
  void TakePinsAndRunStrobes(int units, const TimerStrobe* strobes, int strobeCount);

  // Binds registers from the element's children (cursor right after the element's name) by the
  // rules in order; then `bound` says whether every used rule found its register. Rules whose
  // slot is kTcnt, kOcrA..C or kIcr bind the low byte of a 16-bit register when `wide`.
  void BindRegisters(const char*& cursor, const TimerRegisterRule* rules, int count, bool wide);
  // The element's timer letter: the last character of its name.
  static char TimerLetter(const char* elementName);
  // The pin whose function is `format` with "%c" replaced by the letter; 0 when none.
  int32_t FindPin(const char* format, char letter) const;
  // The vector whose source is `format` with "%c" replaced by the letter; 0 when none.
  uint16_t FindVector(const char* format, char letter) const;

  // The external clock pin's logic level this clock (high from `threshold` volts); the caller
  // compares it with lastClockLevel and stores it there.
  bool SampleLevel(int32_t pin, double threshold) const;
  // One CPU clock of the prescaler with a divisor; true when it fires (a timer clock).
  bool CountPrescaler(uint16_t divisor) {
    if (++prescalerCount < divisor) return false;
    prescalerCount = 0;
    return true;
  }
  // CS 1..7 of the classes with TimerPrescalerTable and a T pin (edges at 6 and 7), after the
  // T pin was sampled into `level`.
  bool ClockWithTPin(uint8_t cs, bool level);

  // Applies a pin action to the unit's pin.
  void Act(TimerUnit unit, PinAction action);

  void SetFlag(const TimerFlag& flag) { *reg[flag.flags] = static_cast<uint8_t>(*reg[flag.flags] | (1 << flag.bit)); }
  // Enters the first due source's interrupt (flag set and enabled) at an instruction boundary
  // with I set, clearing that flag bit alone; true when it did.
  bool RequestInterrupt(const TimerFlag* flags);
  // Whether any source is due (flag and enable both set): a stopped timer is quiet only without.
  bool AnyDue() const {
    return (flagMask && (*reg[kTifr] & *reg[kTimsk] & flagMask)) ||
           (extendedFlagMask && (*reg[kEtifr] & *reg[kEtimsk] & extendedFlagMask));
  }
  // Notes the bits of the class's sources in TIFR and ETIFR (after binding; a source whose
  // registers are missing counts only when the timer is bound, and an unbound timer never ticks).
  void NoteSources(const TimerFlag* flags);

  // Single-slope modes with a register or fixed top hold the top for one timer clock, as the chip
  // does: the clock that reaches the top calls HoldTop, and the next timer clock restarts the
  // counter when TakeRestart finds it still at that value. Every timer clock calls TakeRestart
  // first, so a hold never outlives the clock after it.
  void HoldTop(uint16_t count) {
    holdingTop = true;
    heldTop = count;
  }
  bool TakeRestart(uint16_t count) {
    bool restart = holdingTop && count == heldTop;
    holdingTop = false;
    return restart;
  }

  // Settling: after a full clock with nothing due, the timer notes the owner's change epoch, its
  // clock select and the prescaler divisor that select gives while nothing changes (0 when no
  // timer clock can come: stopped, or counting edges of a pin that stands still). While the
  // epoch stays the same nothing the timer reads has changed (the firmware wrote nothing, no pin
  // moved), so a clock only advances the prescaler and a timer clock only runs the mode; pin
  // ownership, strobes and the interrupt request need no new look. Settle also leaves the clock
  // quiet when the timer is stopped and nothing is due (IO_Module's contract, with the epoch
  // from the start of the Tick). Reset and a due interrupt unsettle the timer.
  bool IsSettled(uint32_t epoch) const { return settled && epoch == settledEpoch; }
  void Settle(uint32_t startEpoch, uint8_t cs, uint16_t divisor);

  // Installs the write-one-to-clear hook at the flag registers (at every reset: the owner's reset
  // clears the hook tables).
  void InstallFlagHooks();

  bool bound = false;
  uint8_t comShift[kUnitCount] = {6, 4, 2};  // COMA, COMB, COMC in TCCRA
  uint8_t flagMask = 0;          // the class's source bits in TIFR
  uint8_t extendedFlagMask = 0;  // and in ETIFR
  bool settled = false;
  uint8_t settledCs = 0;
  uint16_t settledDivisor = 0;
  uint32_t settledEpoch = 0;
  bool holdingTop = false;
  uint16_t heldTop = 0;
};

}  // namespace avr
