// The 16-bit timer/counter engine, its TEMP-byte register hooks and the descriptors of its nine
// classes.
#include "avr/timer16.h"

#include <cstring>
#include <initializer_list>

#include "avr/avr.h"
#include "avr/part_description.h"

namespace avr {
namespace {

// ---- Binding rules, in each class's test order

#define TIMER16_CONTROL_AB {"TCCR", "A", kTccrA, true}, {"TCCR", "B", kTccrB, true}
#define TIMER16_COUNTERS {"TCNT", "L", kTcnt, true}, {"ICR", "L", kIcr, true}
const TimerRegisterRule kRules01[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"ETIMSK", nullptr, kEtimsk, true}, {"TIFR", nullptr, kTifr, true},
    {"ETIFR", nullptr, kEtifr, true}, TIMER16_CONTROL_AB, {"TCCR", "C", kTccrC, true},
    {"OCR", "AL", kOcrA, true},       {"OCR", "BL", kOcrB, true},         {"OCR", "CL", kOcrC, true},
    TIMER16_COUNTERS};
const TimerRegisterRule kRules03[] = {
    {"ETIMSK", nullptr, kEtimsk, true}, {"ETIFR", nullptr, kEtifr, true}, TIMER16_CONTROL_AB,
    {"TCCR", "C", kTccrC, true},        {"OCR", "AL", kOcrA, true},       {"OCR", "BL", kOcrB, true},
    {"OCR", "CL", kOcrC, true},         TIMER16_COUNTERS};
const TimerRegisterRule kRules14[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, TIMER16_CONTROL_AB,
    {"TCCR", "C", kTccrC, true},      {"OCR", "AL", kOcrA, true},     {"OCR", "BL", kOcrB, true},
    {"OCR", "CL", kOcrC, true},       TIMER16_COUNTERS};
const TimerRegisterRule kRules12[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, TIMER16_CONTROL_AB,
    {"OCR", "AL", kOcrA, true},       {"OCR", "BL", kOcrB, true},     TIMER16_COUNTERS};
const TimerRegisterRule kRules3_01[] = {
    {"ETIMSK", nullptr, kEtimsk, true}, {"ETIFR", nullptr, kEtifr, true}, TIMER16_CONTROL_AB,
    {"OCR", "AL", kOcrA, true},         {"OCR", "BL", kOcrB, true},       TIMER16_COUNTERS};
const TimerRegisterRule kRules13[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, TIMER16_CONTROL_AB,
    {"TCCR", "C", kTccrC, true},      {"OCR", "AL", kOcrA, true},     {"OCR", "BL", kOcrB, true},
    TIMER16_COUNTERS};
// The PWM-bit classes bind ICR but never read it.
const TimerRegisterRule kRules2[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, TIMER16_CONTROL_AB,
    {"OCR", "AL", kOcrA, true},       {"OCR", "BL", kOcrB, true},     {"TCNT", "L", kTcnt, true},
    {"ICR", "L", kIcr, false}};
const TimerRegisterRule kRules02[] = {
    {"TIMSK", nullptr, kTimsk, true}, {"TIFR", nullptr, kTifr, true}, TIMER16_CONTROL_AB,
    {"OCR", "AL", kOcrA, true},       {"TCNT", "L", kTcnt, true},     {"ICR", "L", kIcr, false}};
#undef TIMER16_CONTROL_AB
#undef TIMER16_COUNTERS

#define RULES(r) r, static_cast<int>(sizeof r / sizeof r[0])
constexpr TimerFlag Tifr(uint8_t bit) { return {kTifr, bit}; }
constexpr TimerFlag Etifr(uint8_t bit) { return {kEtifr, bit}; }
constexpr TimerStrobe kStrobesC[] = {{kTccrC, 7, kUnitA}, {kTccrC, 6, kUnitB}, {kTccrC, 5, kUnitC}};

const char* const kVectorFormats[kSourceCount] = {"TIMER%c OVF", "TIMER%c COMPA", "TIMER%c COMPB", "TIMER%c COMPC"};
const char* const kPinFormats[kUnitCount] = {"OC%cA", "OC%cB", "OC%cC"};
constexpr uint16_t kFixedTops[3] = {0x00FF, 0x01FF, 0x03FF};
constexpr uint8_t kClearOnMatch = 0x08;  // TCCRB bit 3 (WGM2 or CTC)
constexpr uint8_t kWgm3 = 0x10;          // TCCRB bit 4

}  // namespace

const Timer16Class kTimer16Classes[] = {
    {"T16pwm1_01", {"t16pwm1_01.xml"}, RULES(kRules01), 3, {Tifr(2), Tifr(4), Tifr(3), Etifr(0)},
     {kStrobesC[0], kStrobesC[1], kStrobesC[2]}, 3, false},
    {"T16pwm1_03", {"t16pwm1_03.xml"}, RULES(kRules03), 3, {Etifr(2), Etifr(4), Etifr(3), Etifr(1)},
     {kStrobesC[0], kStrobesC[1], kStrobesC[2]}, 3, false},
    {"T16pwm1_14", {"t16pwm1_14.xml", "t16pwm3_03.xml", "t16pwm3_05.xml", "t16pwm4_00.xml", "t16pwm5_00.xml"},
     RULES(kRules14), 3, {Tifr(0), Tifr(1), Tifr(2), Tifr(3)}, {kStrobesC[0], kStrobesC[1], kStrobesC[2]}, 3, false},
    // On the ATmega328P, bits 6 and 7 of TCCR1B are ICES1 and ICNC1.
    {"T16pwm1_12", {"t16pwm1_12.xml"}, RULES(kRules12), 2, {Tifr(0), Tifr(1), Tifr(2), kNoFlag},
     {{kTccrB, 6, kUnitA}, {kTccrB, 7, kUnitB}}, 2, false},
    {"T16pwm1_05", {"t16pwm1_05.xml"}, RULES(kRules12), 2, {Tifr(2), Tifr(4), Tifr(3), kNoFlag},
     {{kTccrA, 3, kUnitA}, {kTccrA, 2, kUnitB}}, 2, false},
    {"T16pwm3_01", {"t16pwm3_01.xml"}, RULES(kRules3_01), 2, {Etifr(2), Etifr(4), Etifr(3), kNoFlag},
     {{kTccrA, 3, kUnitA}, {kTccrA, 2, kUnitB}}, 2, false},
    {"T16pwm1_13", {"t16pwm1_13.xml"}, RULES(kRules13), 2, {Tifr(7), Tifr(6), Tifr(5), kNoFlag},
     {{kTccrC, 7, kUnitA}, {kTccrC, 6, kUnitB}}, 2, false},
    {"T16pwm1_2", {"t16pwm1_2.xml"}, RULES(kRules2), 2, {Tifr(7), Tifr(6), Tifr(5), kNoFlag}, {}, 0, true},
    {"T16pwm1_02", {"t16pwm1_02.xml"}, RULES(kRules02), 1, {Tifr(7), Tifr(6), kNoFlag, kNoFlag}, {}, 0, true},
};
const int kTimer16ClassCount = static_cast<int>(sizeof kTimer16Classes / sizeof kTimer16Classes[0]);
#undef RULES

const Timer16Class* FindTimer16Class(const char* id) {
  return FindTimerClass(kTimer16Classes, kTimer16ClassCount, id);
}

bool Timer16::Configure(const char*& cursor, const char* elementName) {
  Binding binding = {{}, {}, true, false, cls.rules, cls.ruleCount, true, cls.flags};
  for (int s = 0; s <= cls.units; ++s) binding.vectorFormats[s] = kVectorFormats[s];
  for (int u = 0; u < cls.units; ++u) binding.pinFormats[u] = kPinFormats[u];
  return ConfigureTimer(cursor, elementName, binding);
}

void Timer16::Reset() {
  ResetTimer();
  for (uint16_t& b : ocrBuffer) b = 0;
  temp = 0;
  tempAddress = 0;
  if (!bound) return;
  for (int u = 0; u < cls.units; ++u) {
    uint16_t address = RegisterAddress(*avr, reg[kOcrA + u]);
    avr->InstallHooks(address, nullptr, WriteHook, this);
    avr->InstallHooks(address + 1u, nullptr, WriteHook, this);
  }
  for (TimerRegister slot : {kTcnt, kIcr}) {
    if (!reg[slot]) continue;
    uint16_t address = RegisterAddress(*avr, reg[slot]);
    avr->InstallHooks(address, ReadHook, WriteHook, this);
    avr->InstallHooks(address + 1u, ReadHook, WriteHook, this);
  }
}

// Whether the address is the low byte (or, with `high`, the high byte) of one of the timer's
// 16-bit registers; `readable` limits the test to TCNT and ICR.
bool Timer16::IsWideAddress(uint16_t address, bool readable) const {
  for (TimerRegister slot : {kTcnt, kIcr, kOcrA, kOcrB, kOcrC}) {
    if (readable && slot != kTcnt && slot != kIcr) break;
    if ((slot == kOcrB && cls.units < 2) || (slot == kOcrC && cls.units < 3) || !reg[slot]) continue;
    if (RegisterAddress(*avr, reg[slot]) == address) return true;
  }
  return false;
}

uint8_t Timer16::ReadHook(void* context, uint16_t address) {
  auto* t = static_cast<Timer16*>(context);
  uint8_t* data = t->avr->data;
  if (address == t->tempAddress) {
    t->tempAddress = 0;
    return t->temp;
  }
  if (t->IsWideAddress(address, true)) {
    t->tempAddress = static_cast<uint16_t>(address + 1);
    t->temp = data[t->tempAddress];
  }
  return data[address];
}

void Timer16::WriteHook(void* context, uint16_t address, uint8_t value) {
  auto* t = static_cast<Timer16*>(context);
  uint8_t* data = t->avr->data;
  if (t->tempAddress && address + 1 == t->tempAddress) {
    data[t->tempAddress] = t->temp;
    t->tempAddress = 0;
  }
  if (t->IsWideAddress(static_cast<uint16_t>(address - 1), false)) {
    t->tempAddress = address;
    t->temp = value;
    return;
  }
  data[address] = value;
}

void Timer16::Tick() {
  uint32_t epoch = avr->ChangeEpoch();
  if (Inert(epoch)) return;
  uint8_t cs = settledCs;
  bool timerClock = true;
  if (IsSettled(epoch)) {
    if (!settledDivisor || !CountPrescaler(settledDivisor)) return;
    const uint16_t tcnt = Get(kTcnt);
    if (tcnt + 1u < steadyLimit) {
      Put(kTcnt, static_cast<uint16_t>(tcnt + 1));
      return;
    }
  } else {
    quiet = false;
    cs = *reg[kTccrB] & 0x07;
    bool level = SampleLevel(pinT, avr->vcc * 0.5);
    timerClock = cs && ClockWithTPin(cs, level);
    lastClockLevel = level;
    if (!cs) {
      // A stopped timer's compare registers are written straight through, as on the chip
      // while it is not in a PWM mode: the first period after the start uses them.
      Reload();
    } else {
      TakePinsAndRunStrobes(cls.units, cls.strobes, cls.strobeCount);
    }
  }
  if (cs && timerClock) {
    if (cls.pwmBitModel) {
      RunPwmBit();
    } else {
      const uint8_t b = *reg[kTccrB];
      RunMode(static_cast<uint8_t>((*reg[kTccrA] & 3) | ((b & kClearOnMatch) ? 4 : 0) | ((b & kWgm3) ? 8 : 0)));
    }
  }
  if (RequestInterrupt(cls.flags)) {
    settled = false;
    return;
  }
  // Edges of a standing T pin give no timer clock while settled.
  const uint8_t now = *reg[kTccrB] & 0x07;
  Settle(epoch, now, now <= 5 ? TimerPrescalerTable[now] : 0);
  steadyLimit = settled ? SteadyLimit() : 0;
}

// Counting up in a mode that acts only where TCNT meets a compare value, a top or the maximum,
// the timer clocks before the nearest of them only count. The result is that nearest value above
// TCNT (0 when the counter counts down, holds a top or stands in a reserved mode).
uint32_t Timer16::SteadyLimit() const {
  const uint8_t b = *reg[kTccrB];
  const uint8_t mode = static_cast<uint8_t>((*reg[kTccrA] & 3) | ((b & kClearOnMatch) ? 4 : 0) | ((b & kWgm3) ? 8 : 0));
  if (countingDown || holdingTop || (!cls.pwmBitModel && mode == 13)) return 0;
  const uint16_t tcnt = Get(kTcnt);
  uint32_t limit = 0xFFFF;
  auto consider = [&](uint16_t value) {
    if (value > tcnt && value < limit) limit = value;
  };
  for (uint16_t top : kFixedTops) consider(top);
  for (int u = 0; u < cls.units; ++u) {
    consider(ocrBuffer[u]);
    consider(Get(static_cast<TimerRegister>(kOcrA + u)));
  }
  if (!cls.pwmBitModel) consider(Get(kIcr));
  return limit;
}

void Timer16::Reload() {
  for (int u = 0; u < cls.units; ++u) ocrBuffer[u] = Get(static_cast<TimerRegister>(kOcrA + u));
}

// The compare matches of units firstUnit..: flag and action by COM, against the buffers or the
// registers themselves.
void Timer16::Matches(uint16_t count, const PinAction* actions, bool buffered, int firstUnit) {
  for (int u = firstUnit; u < cls.units; ++u) {
    uint16_t compare = buffered ? ocrBuffer[u] : Get(static_cast<TimerRegister>(kOcrA + u));
    if (count != compare) continue;
    SetFlag(cls.flags[kSourceCompareA + u]);
    Act(static_cast<TimerUnit>(u), actions[Com(static_cast<TimerUnit>(u))]);
  }
}

void Timer16::ToggleOnMatchA() {
  if (Com(kUnitA) == 1) Act(kUnitA, PinAction::kToggleAtOrAbove);
}

void Timer16::TopActions() {
  for (int u = 0; u < cls.units; ++u) Act(static_cast<TimerUnit>(u), kDownAction[Com(static_cast<TimerUnit>(u))]);
}

void Timer16::RunMode(uint8_t mode) {
  uint16_t tcnt = Get(kTcnt);
  const bool restart = TakeRestart(tcnt);
  const TimerFlag& overflow = cls.flags[kSourceOverflow];
  // Dual-slope descent: at 0 the direction turns, the overflow flag rises and (phase and
  // frequency correct modes) the buffers load.
  auto countDown = [&](bool reloadAtBottom) {
    if (--tcnt == 0) {
      countingDown = false;
      SetFlag(overflow);
      if (reloadAtBottom) Reload();
    }
    Matches(tcnt, kDownAction, true);
  };
  // Single-slope step of the modes whose top is held for one timer clock.
  auto stepHeld = [&] { tcnt = restart ? 0 : static_cast<uint16_t>(tcnt + 1); };
  // Clear-on-match step: a wrap past 0xFFFF (only when the firmware put TCNT above the top) is
  // the overflow.
  auto stepClearOnMatch = [&] {
    if (restart)
      tcnt = 0;
    else if (++tcnt == 0)
      SetFlag(overflow);
  };
  switch (mode) {
    case 0:  // normal
      ++tcnt;
      Matches(tcnt, kNonPwmAction, false);
      if (tcnt == 0xFFFF) SetFlag(overflow);
      break;
    case 1: case 2: case 3:   // phase-correct PWM, 8, 9, 10 bits
    case 10: case 11: {       // phase-correct PWM, top ICR or OCRA
      if (countingDown) {
        countDown(false);
        break;
      }
      ++tcnt;
      uint16_t top = mode <= 3 ? kFixedTops[mode - 1] : mode == 10 ? Get(kIcr) : ocrBuffer[kUnitA];
      if (tcnt == top) {
        countingDown = true;
        Reload();
        if (mode == 11) {
          SetFlag(cls.flags[kSourceCompareA]);
          Act(kUnitA, kUpAction[Com(kUnitA)]);
          ToggleOnMatchA();
        }
      }
      Matches(tcnt, kUpAction, true, mode == 11 ? kUnitB : kUnitA);
      break;
    }
    case 4:  // clear on compare match, top OCRA
      stepClearOnMatch();
      Matches(tcnt, kNonPwmAction, false, kUnitB);
      if (tcnt == Get(kOcrA)) {
        SetFlag(cls.flags[kSourceCompareA]);
        HoldTop(tcnt);
        ToggleOnMatchA();
      }
      break;
    case 5: case 6: case 7:  // fast PWM, 8, 9, 10 bits
      StepFixedTopPwm(tcnt, restart, kFixedTops[mode - 5]);
      break;
    case 8: case 9:  // phase and frequency correct PWM, top ICR or OCRA
      if (countingDown) {
        countDown(true);
        break;
      }
      ++tcnt;
      if (mode == 8) {
        if (tcnt == Get(kIcr)) countingDown = true;
        Matches(tcnt, kUpAction, true);
      } else {
        if (tcnt == ocrBuffer[kUnitA]) {
          countingDown = true;
          SetFlag(cls.flags[kSourceCompareA]);
          Act(kUnitA, kUpAction[Com(kUnitA)]);
          ToggleOnMatchA();
        }
        Matches(tcnt, kUpAction, true, kUnitB);
      }
      break;
    case 12:  // clear on compare match, top ICR (no flag at the top)
      stepClearOnMatch();
      Matches(tcnt, kNonPwmAction, false);
      if (tcnt == Get(kIcr)) HoldTop(tcnt);
      break;
    case 14:  // fast PWM, top ICR
      stepHeld();
      Matches(tcnt, kUpAction, true);
      if (tcnt == ocrBuffer[kUnitA]) ToggleOnMatchA();
      if (tcnt == Get(kIcr)) {
        SetFlag(overflow);
        Reload();
        TopActions();
        HoldTop(tcnt);
      }
      break;
    case 15:  // fast PWM, top OCRA (buffered)
      stepHeld();
      Matches(tcnt, kUpAction, true, kUnitB);
      if (tcnt == ocrBuffer[kUnitA]) {
        SetFlag(cls.flags[kSourceCompareA]);
        SetFlag(overflow);
        Reload();
        TopActions();
        ToggleOnMatchA();
        HoldTop(tcnt);
      }
      break;
    default:  // 13 is reserved: the counter stands
      return;
  }
  Put(kTcnt, tcnt);
}

// The PWM-bit model: TCCRA 1:0 selects 8-, 9- or 10-bit PWM, 0 normal or (TCCRB bit 3) clear on
// compare match.
void Timer16::RunPwmBit() {
  uint16_t tcnt = Get(kTcnt);
  const bool restart = TakeRestart(tcnt);
  const uint8_t pwm = *reg[kTccrA] & 3;
  const TimerFlag& overflow = cls.flags[kSourceOverflow];
  if (pwm == 0 && !(*reg[kTccrB] & kClearOnMatch)) {
    ++tcnt;
    Matches(tcnt, kNonPwmAction, false);
    if (tcnt == 0xFFFF) SetFlag(overflow);
  } else if (pwm == 0) {
    if (restart)
      tcnt = 0;
    else if (++tcnt == 0)
      SetFlag(overflow);
    Matches(tcnt, kNonPwmAction, false, kUnitB);
    if (tcnt == Get(kOcrA)) {
      SetFlag(cls.flags[kSourceCompareA]);
      HoldTop(tcnt);
      ToggleOnMatchA();
    }
  } else {
    StepFixedTopPwm(tcnt, restart, kFixedTops[pwm - 1]);
  }
  Put(kTcnt, tcnt);
}

// Single-slope PWM with a fixed top: at the top the overflow flag, the buffers and the top
// actions; the top is held one timer clock; then the matches against the buffers.
void Timer16::StepFixedTopPwm(uint16_t& tcnt, bool restart, uint16_t top) {
  tcnt = restart ? 0 : static_cast<uint16_t>(tcnt + 1);
  if (tcnt == top) {
    SetFlag(cls.flags[kSourceOverflow]);
    Reload();
    TopActions();
    HoldTop(tcnt);
  }
  Matches(tcnt, kUpAction, true);
}

}  // namespace avr
