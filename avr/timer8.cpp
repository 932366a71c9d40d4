// The 8-bit timer/counter engine and the descriptors of its eight classes.
#include "avr/timer8.h"

#include <cstring>

#include "avr/avr.h"
#include "avr/part_description.h"

namespace avr {
namespace {

constexpr uint8_t kMax = 0xFF;

// ---- Binding rules, in each class's test order

const TimerRegisterRule kRulesT81[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true},
    {"TCCR", nullptr, kTccrA, true},  {"TCNT", nullptr, kTcnt, true}};
const TimerRegisterRule kRulesTwoUnit[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, {"TCCR", "A", kTccrA, true},
    {"TCCR", "B", kTccrB, true},      {"OCR", "A", kOcrA, true},      {"OCR", "B", kOcrB, true},
    {"TCNT", nullptr, kTcnt, true},   {"GTCCR", nullptr, kGtccr, false}};
const TimerRegisterRule kRulesTwoUnitAssr[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, {"TCCR", "A", kTccrA, true},
    {"TCCR", "B", kTccrB, true},      {"OCR", "A", kOcrA, true},      {"OCR", "B", kOcrB, true},
    {"TCNT", nullptr, kTcnt, true},   {"GTCCR", nullptr, kGtccr, false}, {"ASSR", nullptr, kAssr, false}};
const TimerRegisterRule kRulesOneUnit[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, {"TCCR", nullptr, kTccrA, true},
    {"TCNT", nullptr, kTcnt, true},   {"OCR", nullptr, kOcrA, true}};
const TimerRegisterRule kRulesAsync[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, {"TCCR", nullptr, kTccrA, true},
    {"TCNT", nullptr, kTcnt, true},   {"OCR", nullptr, kOcrA, true},  {"ASSR", nullptr, kAssr, true}};
const TimerRegisterRule kRulesPwm1[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, {"TCCR", nullptr, kTccrA, true},
    {"OCR", "A", kOcrA, true},        {"OCR", "B", kOcrB, true},      {"TCNT", nullptr, kTcnt, true},
    {"SFIOR", nullptr, kSfior, true}};

#define RULES(r) r, static_cast<int>(sizeof r / sizeof r[0])
constexpr const char* kOvf = "TIMER%c OVF";
constexpr const char* kCompA = "TIMER%c COMPA";
constexpr const char* kCompB = "TIMER%c COMPB";
constexpr const char* kOvfSingle = "TIMER%c_OVF";
constexpr const char* kCompSingle = "TIMER%c_COMP";
constexpr TimerFlag Tifr(uint8_t bit) { return {kTifr, bit}; }

// The actions of the unbuffered single-unit classes: their toggles compare with the full vcc.
const PinAction kPlainMatch[4] = {PinAction::kNone, PinAction::kToggleFullVcc, PinAction::kClear, PinAction::kSet};
const PinAction kPlainBottom[4] = {PinAction::kNone, PinAction::kToggleFullVcc, PinAction::kSet, PinAction::kClear};
// Unit A reaching the top of the phase-correct mode with a register top.
const PinAction kPhaseTopA[4] = {PinAction::kNone, PinAction::kToggleAtOrAbove, PinAction::kClear, PinAction::kSet};

}  // namespace

const Timer8Class kTimer8Classes[] = {
    {"T81", {"t81", nullptr}, RULES(kRulesT81), Timer8Modes::kStandard, Timer8Clock::kTPin, 0, false,
     {nullptr, nullptr, nullptr}, true, false, {kOvf, nullptr, nullptr, nullptr},
     {Tifr(0), kNoFlag, kNoFlag, kNoFlag}, {}, 0, PinAction::kNone},
    {"At8pwm0_01", {"At8pwm0_01", "At8pwm0_12"}, RULES(kRulesTwoUnit), Timer8Modes::kStandard, Timer8Clock::kTPin, 2,
     true, {"OC%cA", "OC%cB", nullptr}, true, false, {kOvf, kCompA, kCompB, nullptr},
     {Tifr(0), Tifr(1), Tifr(2), kNoFlag}, {{kTccrB, 6, kUnitA}, {kTccrB, 7, kUnitB}}, 2, PinAction::kToggleAtOrAbove},
    {"At8pwm2_07", {"At8pwm2_07", nullptr}, RULES(kRulesTwoUnitAssr), Timer8Modes::kStandard, Timer8Clock::kTable7,
     2, true, {"OC%cA", "OC%cB", nullptr}, false, false, {kOvf, kCompA, kCompB, nullptr},
     {Tifr(0), Tifr(1), Tifr(2), kNoFlag}, {{kTccrB, 7, kUnitA}, {kTccrB, 6, kUnitB}}, 2, PinAction::kToggleAtOrAbove},
    {"At8pwm0_03", {"At8pwm0_03", nullptr}, RULES(kRulesOneUnit), Timer8Modes::kStandard, Timer8Clock::kTPin, 1,
     false, {"OC%c", nullptr, nullptr}, true, false, {kOvfSingle, kCompSingle, nullptr, nullptr},
     {Tifr(0), Tifr(1), kNoFlag, kNoFlag}, {{kTccrA, 7, kUnitA}}, 1, PinAction::kToggleAtOrAbove},
    {"At8pwm2_02", {"At8pwm2_02", "t8pwm2_00"}, RULES(kRulesOneUnit), Timer8Modes::kStandard, Timer8Clock::kTable7,
     1, false, {"OC%c", nullptr, nullptr}, false, false, {kOvfSingle, kCompSingle, nullptr, nullptr},
     {Tifr(6), Tifr(7), kNoFlag, kNoFlag}, {{kTccrA, 7, kUnitA}}, 1, PinAction::kToggleAtOrAbove},
    {"At8pwm2_00", {"At8pwm2_00", nullptr}, RULES(kRulesOneUnit), Timer8Modes::kPlain, Timer8Clock::kTable7, 1,
     false, {"OC%c", nullptr, nullptr}, false, false, {kOvfSingle, kCompSingle, nullptr, nullptr},
     {Tifr(6), Tifr(7), kNoFlag, kNoFlag}, {}, 0, PinAction::kToggleFullVcc},
    {"At8pwm1", {"At8pwm1", nullptr}, RULES(kRulesAsync), Timer8Modes::kPlain, Timer8Clock::kAsync, 1, false,
     {"OC%c", nullptr, nullptr}, false, true, {kOvfSingle, kCompSingle, nullptr, nullptr},
     {Tifr(0), Tifr(1), kNoFlag, kNoFlag}, {}, 0, PinAction::kToggleFullVcc},
    // Looks up a compare-B vector too, but has no unit B and never raises it.
    {"T8pwm1_00", {"t8pwm1_00", nullptr}, RULES(kRulesPwm1), Timer8Modes::kPwm1, Timer8Clock::kFourBitPwm1, 1,
     false, {"OC%cA", nullptr, nullptr}, true, false, {kOvf, kCompA, kCompB, nullptr},
     {Tifr(2), Tifr(6), kNoFlag, kNoFlag}, {{kSfior, 2, kUnitA}}, 1, PinAction::kToggleAtOrAbove},
};
const int kTimer8ClassCount = static_cast<int>(sizeof kTimer8Classes / sizeof kTimer8Classes[0]);
#undef RULES

const Timer8Class* FindTimer8Class(const char* id) { return FindTimerClass(kTimer8Classes, kTimer8ClassCount, id); }

Timer8::Timer8(AVR* owner, const Timer8Class& descriptor) : Timer(owner), cls(descriptor) {
  if (!cls.twoControl) comShift[kUnitA] = 4;  // one TCCR: COM in bits 5:4
}

bool Timer8::Configure(const char*& cursor, const char* elementName) {
  Binding binding = {{cls.vectorFormats[0], cls.vectorFormats[1], cls.vectorFormats[2], cls.vectorFormats[3]},
                     {cls.pinFormats[0], cls.pinFormats[1], cls.pinFormats[2]},
                     cls.hasTPin, cls.hasTosc1, cls.rules, cls.ruleCount, false, cls.flags};
  return ConfigureTimer(cursor, elementName, binding);
}

void Timer8::Reset() {
  ResetTimer();
  ocrBufferA = ocrBufferB = 0;
}

uint8_t Timer8::ClockSelect() const {
  if (cls.clock == Timer8Clock::kFourBitPwm1) return *reg[kTccrA] & 0x0F;
  return *reg[cls.twoControl ? kTccrB : kTccrA] & 0x07;
}

// Samples the clock input (every clock, also when stopped) and says whether this CPU clock is a
// timer clock.
bool Timer8::TimerClock(uint8_t cs) {
  bool level, fires = false;
  switch (cls.clock) {
    case Timer8Clock::kTPin:
      level = SampleLevel(pinT, avr->vcc * 0.5);
      fires = cs && ClockWithTPin(cs, level);
      lastClockLevel = level;
      return fires;
    case Timer8Clock::kTable7:
      return cs && CountPrescaler(TimerPrescalerTable7[cs]);
    case Timer8Clock::kAsync: {
      // The crystal input counts as high from a fixed 0.5 V, whatever the supply.
      level = SampleLevel(pinTOSC1, 0.5);
      bool counts = !(*reg[kAssr] & 0x08) || (level && lastClockLevel);
      lastClockLevel = level;
      return cs && counts && CountPrescaler(TimerPrescalerTable7[cs]);
    }
    case Timer8Clock::kFourBitPwm1: {
      level = SampleLevel(pinT, avr->vcc * 0.5);
      bool rising = !lastClockLevel && level;
      lastClockLevel = level;
      if (cs == 0) return false;
      if (cs <= 4) return rising && CountPrescaler(static_cast<uint16_t>(1 << (cs - 1)));
      if (cs == 5) return true;
      return CountPrescaler(static_cast<uint16_t>(1 << (cs - 6)));
    }
  }
  return false;
}

void Timer8::Tick() {
  uint32_t epoch = avr->ChangeEpoch();
  if (Inert(epoch)) return;
  uint8_t cs = settledCs;
  bool timerClock = true;
  if (IsSettled(epoch)) {
    if (!settledDivisor || !CountPrescaler(settledDivisor)) return;
  } else {
    quiet = false;
    cs = ClockSelect();
    timerClock = TimerClock(cs);
    if (!cs) {
      // A stopped timer's compare registers are written straight through, as on the chip
      // while it is not in a PWM mode: the first period after the start uses them.
      if (cls.units >= 1) ocrBufferA = *reg[kOcrA];
      if (cls.units >= 2) ocrBufferB = *reg[kOcrB];
    } else {
      TakePinsAndRunStrobes(cls.units, cls.strobes, cls.strobeCount);
    }
  }
  if (cs && timerClock) {
    switch (cls.modes) {
      case Timer8Modes::kStandard: {
        uint8_t mode = 0;
        if (cls.twoControl)
          mode = static_cast<uint8_t>((*reg[kTccrA] & 3) | ((*reg[kTccrB] & 0x08) ? 4 : 0));
        else if (cls.units)
          mode = static_cast<uint8_t>(((*reg[kTccrA] & 0x08) ? 2 : 0) | ((*reg[kTccrA] & 0x40) ? 1 : 0));
        RunStandard(mode);
        break;
      }
      case Timer8Modes::kPlain: RunPlain(); break;
      case Timer8Modes::kPwm1: RunPwm1(static_cast<uint8_t>(*reg[kTccrA] >> 6)); break;
    }
  }
  if (RequestInterrupt(cls.flags)) {
    settled = false;
    return;
  }
  const uint8_t now = ClockSelect();
  Settle(epoch, now, SteadyDivisor(now));
}

// The prescaler divisor of the clock select while no pin and no register changes: edges of a
// standing pin give no timer clock.
uint16_t Timer8::SteadyDivisor(uint8_t cs) const {
  switch (cls.clock) {
    case Timer8Clock::kTPin: return cs <= 5 ? TimerPrescalerTable[cs] : 0;
    case Timer8Clock::kTable7: return TimerPrescalerTable7[cs];
    case Timer8Clock::kAsync:
      return (*reg[kAssr] & 0x08) && !lastClockLevel ? 0 : TimerPrescalerTable7[cs];
    case Timer8Clock::kFourBitPwm1:
      if (cs <= 4) return 0;
      return cs == 5 ? 1 : static_cast<uint16_t>(1 << (cs - 6));
  }
  return 0;
}

// A match of the unit's compare value: its flag and its action by its COM field.
void Timer8::Match(TimerUnit unit, uint8_t count, uint8_t compare, const PinAction* actions) {
  if (unit >= cls.units || count != compare) return;
  SetFlag(cls.flags[kSourceCompareA + unit]);
  Act(unit, actions[Com(unit)]);
}

// Modes 0..7 of the two-unit classes; the one-unit classes use 0..3 and t81 mode 0.
void Timer8::RunStandard(uint8_t mode) {
  uint8_t& tcnt = *reg[kTcnt];
  bool restart = TakeRestart(tcnt);
  const uint8_t ocrA = cls.units >= 1 ? *reg[kOcrA] : 0;
  const uint8_t ocrB = cls.units >= 2 ? *reg[kOcrB] : 0;
  auto reload = [&] {
    ocrBufferA = ocrA;
    ocrBufferB = ocrB;
  };
  auto countDown = [&] {
    if (--tcnt == 0) {
      countingDown = false;
      SetFlag(cls.flags[kSourceOverflow]);
    }
    Match(kUnitA, tcnt, ocrBufferA, kDownAction);
    Match(kUnitB, tcnt, ocrBufferB, kDownAction);
  };
  switch (mode) {
    case 0:  // normal
      ++tcnt;
      Match(kUnitA, tcnt, ocrA, kNonPwmAction);
      Match(kUnitB, tcnt, ocrB, kNonPwmAction);
      if (tcnt == kMax) SetFlag(cls.flags[kSourceOverflow]);
      break;
    case 1:  // phase-correct PWM, top 0xFF
      if (countingDown) {
        countDown();
        break;
      }
      if (++tcnt == kMax) {
        countingDown = true;
        reload();
      }
      Match(kUnitA, tcnt, ocrBufferA, kUpAction);
      Match(kUnitB, tcnt, ocrBufferB, kUpAction);
      break;
    case 2:  // clear on compare match, top OCRA, held for one timer clock
      if (restart)
        tcnt = 0;
      else if (++tcnt == 0)
        SetFlag(cls.flags[kSourceOverflow]);
      Match(kUnitB, tcnt, ocrB, kNonPwmAction);
      if (tcnt == ocrA) {
        SetFlag(cls.flags[kSourceCompareA]);
        HoldTop(tcnt);
        countingDown = !countingDown;
        if (Com(kUnitA) == 1) Act(kUnitA, cls.ctcToggle);
      }
      break;
    case 3:  // fast PWM, top 0xFF
      if (++tcnt == kMax) {
        SetFlag(cls.flags[kSourceOverflow]);
        reload();
        if (cls.units >= 1) Act(kUnitA, kDownAction[Com(kUnitA)]);
        if (cls.units >= 2) Act(kUnitB, kDownAction[Com(kUnitB)]);
      }
      Match(kUnitA, tcnt, ocrBufferA, kUpAction);
      Match(kUnitB, tcnt, ocrBufferB, kUpAction);
      break;
    case 5:  // phase-correct PWM, top OCRA (buffered)
      if (countingDown) {
        countDown();
        break;
      }
      if (++tcnt == ocrBufferA) {
        SetFlag(cls.flags[kSourceCompareA]);
        Act(kUnitA, kPhaseTopA[Com(kUnitA)]);
        countingDown = true;
        reload();
      }
      Match(kUnitB, tcnt, ocrBufferB, kUpAction);
      break;
    case 7:  // fast PWM, top OCRA, held for one timer clock
      if (restart)
        tcnt = 0;
      else
        ++tcnt;
      Match(kUnitB, tcnt, ocrBufferB, kUpAction);
      if (tcnt == ocrA) {
        SetFlag(cls.flags[kSourceCompareA]);
        if (Com(kUnitA) == 1) Act(kUnitA, PinAction::kToggleAtOrAbove);
        SetFlag(cls.flags[kSourceOverflow]);
        reload();
        Act(kUnitA, kDownAction[Com(kUnitA)]);
        Act(kUnitB, kDownAction[Com(kUnitB)]);
        HoldTop(tcnt);
      }
      break;
    default:  // 4 and 6 are reserved: the counter stands
      break;
  }
}

// At8pwm2_00 and At8pwm1: TCCR bit 6 phase-correct with top 0xFF; else normal counting, with
// bit 3 restarting the counter after the match (the match value held for one timer clock).
void Timer8::RunPlain() {
  uint8_t& tcnt = *reg[kTcnt];
  bool restart = TakeRestart(tcnt);
  const uint8_t tccr = *reg[kTccrA], ocr = *reg[kOcrA], com = Com(kUnitA);
  if (tccr & 0x40) {
    bool down = countingDown;
    if (!down) {
      if (++tcnt == kMax) countingDown = true;
    } else if (--tcnt == 0) {
      countingDown = false;
      SetFlag(cls.flags[kSourceOverflow]);
    }
    if (tcnt == ocr) {
      SetFlag(cls.flags[kSourceCompareA]);
      Act(kUnitA, down || com == 1 ? kPlainBottom[com] : kUpAction[com]);
    }
    return;
  }
  if (restart) {
    tcnt = 0;
  } else if (++tcnt == 0) {
    SetFlag(cls.flags[kSourceOverflow]);
    Act(kUnitA, kPlainBottom[com]);
  }
  if (tcnt == ocr) {
    SetFlag(cls.flags[kSourceCompareA]);
    Act(kUnitA, kPlainMatch[com]);
    if (tccr & 0x08) HoldTop(tcnt);
  }
}

// t8pwm1_00: mode from TCCR 7:6.
void Timer8::RunPwm1(uint8_t mode) {
  uint8_t& tcnt = *reg[kTcnt];
  bool restart = TakeRestart(tcnt);
  const uint8_t ocrA = *reg[kOcrA], ocrB = *reg[kOcrB];
  switch (mode) {
    case 0:  // normal
      ++tcnt;
      Match(kUnitA, tcnt, ocrA, kNonPwmAction);
      if (tcnt == kMax) SetFlag(cls.flags[kSourceOverflow]);
      break;
    case 1:  // PWM, top OCRB held for one timer clock
      if (restart)
        tcnt = 0;
      else
        ++tcnt;
      if (tcnt == ocrB) {
        SetFlag(cls.flags[kSourceOverflow]);
        ocrBufferA = ocrA;
        Act(kUnitA, kDownAction[Com(kUnitA)]);
        HoldTop(tcnt);
      }
      Match(kUnitA, tcnt, ocrBufferA, kUpAction);
      break;
    case 2:  // clear on compare match, top OCRA held for one timer clock
      if (restart)
        tcnt = 0;
      else if (++tcnt == 0)
        SetFlag(cls.flags[kSourceOverflow]);
      if (tcnt == ocrA) {
        SetFlag(cls.flags[kSourceCompareA]);
        if (Com(kUnitA) == 1) Act(kUnitA, PinAction::kToggleAtOrAbove);
        HoldTop(tcnt);
      }
      break;
    default:  // 3: none
      break;
  }
}

}  // namespace avr
