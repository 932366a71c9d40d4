// The 8-bit timer engine: a table of cases per class, each class read from a small part
// description with the register names of its parts. Clock select 1 makes every CPU clock a
// timer clock, so periods in CPU clocks are periods in timer clocks there.
//
// Where the chip holds a register top for one timer clock, the cases give the chip's numbers:
// a clear-on-match or fast-PWM period is TOP + 1 timer clocks, a fast-PWM high time OCR + 1.
#include <gtest/gtest.h>

#include "avr/timer8.h"
#include "support/avr_timers.h"

namespace {

using avr::kAssr;
using avr::kOcrA;
using avr::kOcrB;
using avr::kSfior;
using avr::kTccrA;
using avr::kTccrB;
using avr::kTcnt;
using avr::kTifr;
using avr_test::kPinOCA;
using avr_test::kPinOCB;
using avr_test::kPinT;
using avr_test::kPinTOSC1;
using avr_test::OneTimerPart;
using avr_test::kVcc;
using avr_test::RunTimerTable;
using avr_test::TimerCase;

// The mode is TCCRA bits 1 and 0 plus TCCRB bit 3 as bit 2: TCCRA 0x23 with TCCRB 0x09 gives mode
// 7, COMB 2 and clock select 1. TIFR bit 0 is the overflow, bit 1 compare A, bit 2 compare B. In
// mode 1 the counter goes 0 to 255 and back in 510 clocks, so a pin set at 0x80 counting down and
// cleared at 0x80 counting up is high for 128 + 128 = 256. Mode 5 with top 100 and OCRB 50 gives
// 200 and 50 + 50 = 100 in the same way.
TEST(Timer8, At8pwm0_01) {
  // A row holds a name, the register writes, the pin voltages, the clocks to run, the expected
  // registers and the expected pins; a waveform row adds the pin to watch, its period and its high
  // time in CPU clocks. Compare values that a row does not test are kept off the counts it passes:
  // OCRA 0x10 and OCRB 0x20 keep compare flags out of the wrap rows, and OCRB 200 lies above the
  // top of 99, so flag B stays 0.
  RunTimerTable(OneTimerPart("At8pwm0_01", avr_test::kTwoUnitTimer0), {
      {"mode 0: the overflow flag rises at 0xFF, not at the wrap",
       {{kTcnt, 0xFE}, {kOcrA, 0x10}, {kOcrB, 0x20}, {kTccrB, 1}}, {}, 1, {{kTcnt, 0xFF}, {kTifr, 0x01}}, {}},
      {"mode 0: one clock later TCNT wraps to 0 and no further flag rises",
       {{kTcnt, 0xFE}, {kOcrA, 0x10}, {kOcrB, 0x20}, {kTccrB, 1}}, {}, 2, {{kTcnt, 0x00}, {kTifr, 0x01}}, {}},
      {"mode 1, OCRA 0x80, COMA 2: set counting down, cleared counting up, period 510",
       {{kTccrA, 0x81}, {kOcrA, 0x80}, {kTccrB, 1}}, {}, 2000, {{kTifr, 0x07}}, {}, kPinOCA, 510, 256},
      {"mode 1: compare B matches in both directions",
       {{kTccrA, 0x21}, {kOcrB, 0x40}, {kTccrB, 1}}, {}, 2000, {}, {}, kPinOCB, 510, 128},
      {"mode 3, OCRA 0x40, COMA 2: set at 0xFF, cleared at 0x40, period 256, high OCR + 1",
       {{kTccrA, 0x83}, {kOcrA, 0x40}, {kTccrB, 1}}, {}, 1000, {}, {}, kPinOCA, 256, 0x41},
      // The chip holds TOP for one timer clock: a period is TOP + 1 = 100 (not 99) timer clocks.
      {"mode 7, OCRA 99, OCRB 20, COMB 2: period 100, OCB high OCRB + 1",
       {{kTccrA, 0x23}, {kOcrA, 99}, {kOcrB, 20}, {kTccrB, 0x09}}, {}, 1000, {}, {}, kPinOCB, 100, 21},
      {"mode 7: the clock that brings TCNT to OCRA sets flag A and the overflow flag",
       {{kTccrA, 0x03}, {kOcrA, 99}, {kOcrB, 200}, {kTccrB, 0x09}}, {}, 99, {{kTcnt, 99}, {kTifr, 0x03}}, {}},
      {"mode 7: TCNT holds 99 for one timer clock, then restarts",
       {{kTccrA, 0x03}, {kOcrA, 99}, {kOcrB, 200}, {kTccrB, 0x09}}, {}, 100, {{kTcnt, 0}, {kTifr, 0x03}}, {}},
      {"mode 7: OCRB's match sets flag B and does not restart the counter",
       {{kTccrA, 0x03}, {kOcrA, 99}, {kOcrB, 20}, {kTccrB, 0x09}}, {}, 21, {{kTcnt, 21}, {kTifr, 0x04}}, {}},
      {"mode 2, COMA 2 and COMB 2: flag A at the match, OCA untouched, OCB cleared",
       {{kTccrA, 0xA2}, {kOcrA, 50}, {kOcrB, 10}, {kTccrB, 1}}, {{kPinOCA, kVcc}, {kPinOCB, kVcc}}, 60,
       {{kTifr, 0x06}}, {{kPinOCA, kVcc}, {kPinOCB, 0.0}}},
      // OCR0A = 99 at clk/8: the chip's half-period is (99 + 1) x 8 = 800 CPU clocks.
      {"mode 2, OCRA 99, clk/8, COMA 1: half-period 800 clocks",
       {{kTccrA, 0x42}, {kOcrA, 99}, {kTccrB, 2}}, {}, 6000, {}, {}, kPinOCA, 1600, 800},
      {"TCCRB bit 6 with clock select 1: unit A acts once, TCCRB keeps bit 7 only, the timer stops",
       {{kTccrA, 0x40}, {kTccrB, 0x41}}, {}, 10, {{kTccrB, 0}, {kTcnt, 1}}, {{kPinOCA, kVcc}}},
      {"TCCRB bit 7: unit B acts once and TCCRB becomes 0",
       {{kTccrA, 0x30}, {kTccrB, 0x81}}, {}, 10, {{kTccrB, 0}, {kTcnt, 1}}, {{kPinOCB, kVcc}}},
      {"modes 4 and 6 are reserved: the counter stands",
       {{kTcnt, 7}, {kTccrB, 0x09}}, {}, 10, {{kTcnt, 7}, {kTifr, 0}}, {}},
      {"mode 5, OCRA 100 as top: after the buffer loads, a period of 200",
       {{kTccrA, 0x21}, {kOcrA, 100}, {kOcrB, 50}, {kTccrB, 0x09}}, {}, 2000, {}, {}, kPinOCB, 200, 100},
  });
}

// In fast PWM a new OCRA waits in a buffer until the counter reaches its top. The test writes OCRA
// exactly at a top, after that top's load, so one whole period must still run with the old value
// before the new one shows.
TEST(Timer8, At8pwm0_01OcrWrittenMidPeriodTakesEffectAfterTheTop) {
  auto a = avr_test::MakeTimerAvr(OneTimerPart("At8pwm0_01", avr_test::kTwoUnitTimer0));
  avr::Timer* t = avr_test::Timers(*a)[0];
  *t->Register(kTccrA) = 0x83;
  *t->Register(kOcrA) = 0x40;
  *t->Register(kTccrB) = 1;
  // The counter reaches 0xFF at clock 255 and again at clock 511, which is 0x1FF. Passing the
  // first top loads 0x40, and stopping on the second leaves the pin just set.
  avr_test::RunAndWatch(*a, kPinOCA, 0x1FF);  // TCNT 0xFF: the buffer holds 0x40
  // The edge clocks expected below are counted from this point, so they mean nothing if the run
  // ended on another count.
  ASSERT_EQ(*t->Register(kTcnt), 0xFF);
  *t->Register(kOcrA) = 0x80;
  // Two periods give a fall, a rise and a fall that matter here. From 0xFF the counter needs 65
  // clocks to reach 0x40, and the edge is expected at 0x40, so the watched clocks are numbered
  // from 0.
  auto edges = avr_test::RunAndWatch(*a, kPinOCA, 256 + 256);
  // Stops the test before edges[2] is read from a list that is too short.
  ASSERT_GE(edges.size(), 3u);
  EXPECT_EQ(edges[0].clock, 0x40u);       // still the old value in this period
  EXPECT_EQ(edges[2].clock, 256u + 0x80); // the new one after the next top
}

// Each entry is a register name and its data address. The digit in the names has to agree with the
// timer digit passed to OneTimerPart, '2' here.
const char* const kTwoUnit2 =
    "TIMSK2=0x70 TIFR2=0x37 TCCR2A=0xB0 TCCR2B=0xB1 OCR2A=0xB3 OCR2B=0xB4 TCNT2=0xB2 GTCCR=0x43 ASSR=0xB6";

// What differs from At8pwm0_01 is the clock select table and the two strobe bits. Clock selects 3
// and 6 are plain divisors here, 32 and 256, and the strobes are swapped: bit 7 acts on unit A and
// bit 6 on unit B. A strobe also wipes the clock select, which is why TCCRB 0x41 reads back as 0:
// its bit 7 was not set.
TEST(Timer8, At8pwm2_07) {
  // In the inverted row the pin is low for 0x10 + 1 = 17 clocks of 256, so the expected high time
  // is 239.
  RunTimerTable(OneTimerPart("At8pwm2_07", kTwoUnit2, '2'), {
      {"clock select 3 divides by 32", {{kTccrB, 3}}, {}, 64, {{kTcnt, 2}}, {}},
      {"clock select 6 divides by 256", {{kTccrB, 6}}, {}, 512, {{kTcnt, 2}}, {}},
      {"TCCRB bit 7 forces unit A and leaves TCCRB 0",
       {{kTccrA, 0x40}, {kTccrB, 0x81}}, {}, 5, {{kTccrB, 0}}, {{kPinOCA, kVcc}, {kPinOCB, 0.0}}},
      {"TCCRB bit 6 forces unit B and keeps bit 7",
       {{kTccrA, 0x10}, {kTccrB, 0x41}}, {}, 5, {{kTccrB, 0}}, {{kPinOCA, 0.0}, {kPinOCB, kVcc}}},
      // OCR2A = 99 at clk/8: the chip's half-period is (99 + 1) x 8 = 800 CPU clocks.
      {"mode 2, OCRA 99, clk/8, COMA 1: half-period 800 clocks",
       {{kTccrA, 0x42}, {kOcrA, 99}, {kTccrB, 2}}, {}, 6000, {}, {}, kPinOCA, 1600, 800},
      {"mode 3, OCRB 0x10, COMB 3 (inverted): low OCRB + 1, period 256",
       {{kTccrA, 0x33}, {kOcrB, 0x10}, {kTccrB, 1}}, {}, 1000, {}, {}, kPinOCB, 256, 256 - 0x11},
  });
}

// A timer with one compare unit has a single control and a single compare register; the cases
// reach TCCR0 as kTccrA and OCR0 as kOcrA.
const char* const kOneUnit0 = "TIMSK=0x59 TIFR=0x58 TCCR0=0x53 TCNT0=0x52 OCR0=0x5C";

// The one control register carries everything: clock select in bits 2 to 0, mode in bits 3 and 6,
// COM in bits 5 and 4, the strobe in bit 7. So 0x69 is bits 6 and 3 (mode 3), COM 2 and clock
// select 1, and 0x19 is bit 3 (mode 2), COM 1 and clock select 1.
TEST(Timer8, At8pwm0_03) {
  // OCR comes before TCCR in these rows, so the compare value is in place when the clock select
  // starts the counter. The toggle row changes the pin every 9 + 1 = 10 clocks, a full period of
  // 20.
  RunTimerTable(OneTimerPart("At8pwm0_03", kOneUnit0), {
      {"flags: compare in bit 1", {{kOcrA, 5}, {kTccrA, 1}}, {}, 5, {{kTcnt, 5}, {kTifr, 0x02}}, {}},
      {"flags: overflow in bit 0", {{kOcrA, 5}, {kTcnt, 0xFE}, {kTccrA, 1}}, {}, 1, {{kTifr, 0x01}}, {}},
      // The chip clears the counter one timer clock after the match: a period of OCR + 1.
      {"mode 2 (bit 3), OCR 9, COM 1: toggles every 10 clocks",
       {{kOcrA, 9}, {kTccrA, 0x19}}, {}, 200, {}, {}, kPinOCA, 20, 10},
      {"mode 3 (bits 3 and 6), OCR 0x40, COM 2: period 256, high OCR + 1",
       {{kOcrA, 0x40}, {kTccrA, 0x69}}, {}, 1000, {}, {}, kPinOCA, 256, 0x41},
      {"mode 1 (bit 6), OCR 0x80, COM 2: period 510",
       {{kOcrA, 0x80}, {kTccrA, 0x61}}, {}, 2000, {}, {}, kPinOCA, 510, 256},
      {"the strobe in TCCR bit 7 stops the timer and acts once",
       {{kTccrA, 0x91}}, {}, 5, {{kTccrA, 0}, {kTcnt, 1}}, {{kPinOCA, kVcc}}},
      {"clock select 5 divides by 1024", {{kTccrA, 5}}, {}, 2048, {{kTcnt, 2}}, {}},
  });
}

// TIMSK and TIFR have the same addresses as in kOneUnit0: the two timers share these registers and
// are told apart by their flag bits.
const char* const kOneUnit2 = "TIMSK=0x59 TIFR=0x58 TCCR2=0x45 TCNT2=0x44 OCR2=0x43";

// The control bits are laid out as for At8pwm0_03, but the flags sit in bits 7 and 6 and clock
// select 3 divides by 32. A mix-up of the two classes would set flags of the wrong timer in the
// shared TIFR.
TEST(Timer8, At8pwm2_02) {
  // TCCR 0x1A is mode 2, COM 1 and clock select 2, which divides by 8: (99 + 1) x 8 = 800 clocks
  // between toggles, 1600 for a full period.
  RunTimerTable(OneTimerPart("At8pwm2_02", kOneUnit2, '2'), {
      {"flags: compare in bit 7", {{kOcrA, 5}, {kTccrA, 1}}, {}, 5, {{kTifr, 0x80}}, {}},
      {"flags: overflow in bit 6", {{kOcrA, 5}, {kTcnt, 0xFE}, {kTccrA, 1}}, {}, 1, {{kTifr, 0x40}}, {}},
      {"clock select 3 divides by 32", {{kTccrA, 3}}, {}, 64, {{kTcnt, 2}}, {}},
      {"mode 2, OCR 99, clk/8, COM 1: half-period 800 clocks",
       {{kOcrA, 99}, {kTccrA, 0x1A}}, {}, 6000, {}, {}, kPinOCA, 1600, 800},
      {"mode 1, OCR 0x80, COM 2: period 510", {{kOcrA, 0x80}, {kTccrA, 0x61}}, {}, 2000, {}, {}, kPinOCA, 510, 256},
      {"the strobe in TCCR bit 7", {{kTccrA, 0x91}}, {}, 5, {{kTccrA, 0}}, {{kPinOCA, kVcc}}},
  });
}

// It takes the same registers as At8pwm2_02 but treats the output differently. In normal mode the
// pin is set at the wrap to 0, not at 0xFF, so OCR 0x40 gives a high time of 0x40, one clock less
// than fast PWM. With bit 3 the counter restarts after 0x40, so it reaches neither 0xFF nor the
// wrap that would set the pin.
TEST(Timer8, At8pwm2_00) {
  // The 4 V row starts the pin between half of vcc and vcc. One match at count 0x10 must drive it
  // to vcc; a threshold at half of vcc would read it as high and toggle it to 0.
  RunTimerTable(OneTimerPart("At8pwm2_00", kOneUnit2, '2'), {
      {"normal, COM 2, OCR 0x40: set at the wrap to 0, cleared at 0x40",
       {{kOcrA, 0x40}, {kTccrA, 0x21}}, {}, 1000, {}, {}, kPinOCA, 256, 0x40},
      {"bit 3 as well: cleared at every match, never set, no overflow",
       {{kOcrA, 0x40}, {kTccrA, 0x29}}, {{kPinOCA, kVcc}}, 1000, {{kTifr, 0x80}}, {{kPinOCA, 0.0}}},
      // With bit 3 the counter restarts one timer clock after the match, as the chip's CTC does.
      {"bit 3, COM 1, OCR 9: toggles every 10 clocks",
       {{kOcrA, 9}, {kTccrA, 0x19}}, {}, 300, {}, {}, kPinOCA, 20, 10},
      {"phase-correct (bit 6), COM 2, OCR 0x80: set counting down, cleared counting up",
       {{kOcrA, 0x80}, {kTccrA, 0x61}}, {}, 2000, {{kTifr, 0xC0}}, {}, kPinOCA, 510, 256},
      {"its toggle compares with the full vcc: 4 V counts as low",
       {{kOcrA, 0x10}, {kTccrA, 0x11}}, {{kPinOCA, 4.0}}, 0x10, {}, {{kPinOCA, kVcc}}},
      {"no strobe: TCCR bit 7 stays", {{kTccrA, 0x81}}, {}, 5, {{kTccrA, 0x81}, {kTcnt, 5}}, {}},
  });
}

// The registers of kOneUnit2 plus ASSR, whose bit 3 (0x08) switches the timer to the TOSC1 pin.
const char* const kAsync = "TIMSK=0x59 TIFR=0x58 TCCR2=0x45 TCNT2=0x44 OCR2=0x43 ASSR=0x42";

// In asynchronous operation the level of TOSC1 counts, not its edges: a constant 1.0 V gives 10
// timer clocks in 10 CPU clocks. The threshold is a fixed 0.5 V and not a share of vcc, and clock
// select 0 still stops the counter.
TEST(Timer8, At8pwm1) {
  RunTimerTable(OneTimerPart("At8pwm1", kAsync, '2'), {
      {"flags in bits 0 and 1", {{kOcrA, 5}, {kTccrA, 1}}, {}, 5, {{kTifr, 0x02}}, {}},
      {"synchronous: clock select 4 divides by 64", {{kTccrA, 4}}, {}, 128, {{kTcnt, 2}}, {}},
      // The clock between the two writes already sampled TOSC1 high.
      {"asynchronous, TOSC1 at 1.0 V (high from 0.5 V): a timer clock at every CPU clock",
       {{kAssr, 0x08}, {kTccrA, 1}}, {{kPinTOSC1, 1.0}}, 10, {{kTcnt, 10}}, {}},
      {"asynchronous, TOSC1 at 0.4 V: no timer clock", {{kAssr, 0x08}, {kTccrA, 1}}, {{kPinTOSC1, 0.4}}, 10,
       {{kTcnt, 0}}, {}},
      {"asynchronous with clock select 0: stopped", {{kAssr, 0x08}}, {{kPinTOSC1, 1.0}}, 10, {{kTcnt, 0}}, {}},
  });
}

// There are two compare registers but one control register, and the strobe bits live in SFIOR.
const char* const kPwm1 = "TIMSK=0x59 TIFR=0x58 TCCR1=0x50 OCR1A=0x4F OCR1B=0x4B TCNT1=0x4E SFIOR=0x40";

// TCCR1 has a four-bit clock select in bits 3 to 0, COM in bits 5 and 4 and the mode in bits 7 and
// 6. So 0x65 is mode 1, COM 2 and clock select 5, and 0x95 is mode 2, COM 1 and the same clock.
// OCRB is the top in mode 1, while mode 2 restarts at OCRA.
TEST(Timer8, T8pwm1_00) {
  // Clock select 8 gives 40 / 4 = 10 counts and clock select 15 gives 1024 / 512 = 2.
  RunTimerTable(OneTimerPart("t8pwm1_00", kPwm1, '1'), {
      {"clock select 8: a timer clock every 4 CPU clocks", {{kTccrA, 8}}, {}, 40, {{kTcnt, 10}}, {}},
      {"clock select 5: every CPU clock", {{kTccrA, 5}}, {}, 40, {{kTcnt, 40}}, {}},
      {"clock select 15: every 512 CPU clocks", {{kTccrA, 15}}, {}, 1024, {{kTcnt, 2}}, {}},
      {"flags: compare A in bit 6", {{kOcrA, 3}, {kTccrA, 5}}, {}, 3, {{kTifr, 0x40}}, {}},
      {"flags: overflow in bit 2", {{kOcrA, 3}, {kTcnt, 0xFE}, {kTccrA, 5}}, {}, 1, {{kTifr, 0x04}}, {}},
      // The top OCRB is held for one timer clock: period OCRB + 1, high OCRA + 1.
      {"mode 1, top OCRB 99, OCRA 20, COM 2: period 100, high 21",
       {{kOcrA, 20}, {kOcrB, 99}, {kTccrA, 0x65}}, {}, 1000, {}, {}, kPinOCA, 100, 21},
      {"mode 2, OCRA 49, COM 1: toggles every 50 clocks",
       {{kOcrA, 49}, {kTccrA, 0x95}}, {}, 1000, {}, {}, kPinOCA, 100, 50},
      {"mode 3: none", {{kTcnt, 3}, {kTccrA, 0xC5}}, {}, 10, {{kTcnt, 3}}, {}},
      {"SFIOR bit 2 strobes unit A and loses bits 2 to 0",
       {{kSfior, 0x0F}, {kTccrA, 0x15}}, {}, 3, {{kSfior, 0x08}}, {{kPinOCA, kVcc}}},
  });
}

// Clock select 2 takes the T pin through a divider by two, so the count is half the number of
// rising edges.
TEST(Timer8, T8pwm1_00CountsEverySecondRisingEdgeWithClockSelect2) {
  auto a = avr_test::MakeTimerAvr(OneTimerPart("t8pwm1_00", kPwm1, '1'));
  avr::Timer* t = avr_test::Timers(*a)[0];
  *t->Register(kTccrA) = 2;
  for (int clock = 0; clock < 40; ++clock) {
    // The level is set before the clock that has to see it. Clock 0 starts low, so the first
    // rising edge falls in clock 1 and the last in clock 39.
    a->SetPinVoltage(kPinT, clock % 2 ? kVcc : 0.0);  // a rising edge every second CPU clock
    a->RunClock();
  }
  EXPECT_EQ(*t->Register(kTcnt), 10);  // 20 rising edges
}

// No compare register at all: this timer counts and overflows, nothing more.
const char* const kCounterOnly = "TIMSK=0x59 TIFR=0x58 TCCR0=0x53 TCNT0=0x52";

// The last row shows that the T pin counts as low before the first clock: a pin already high gives
// one edge, and the steady level adds none in the other nine clocks.
TEST(Timer8, T81) {
  RunTimerTable(OneTimerPart("t81", kCounterOnly), {
      {"overflow flag in bit 0 when TCNT becomes 0xFF", {{kTcnt, 0xFE}, {kTccrA, 1}}, {}, 1, {{kTifr, 0x01}}, {}},
      {"clock select 2 divides by 8", {{kTccrA, 2}}, {}, 16, {{kTcnt, 2}}, {}},
      {"clock select 7, the T pin high from the start: one rising edge", {{kTccrA, 7}}, {{kPinT, kVcc}}, 10, {{kTcnt, 1}}, {}},
  });
}

}  // namespace
