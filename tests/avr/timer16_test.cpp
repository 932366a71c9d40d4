// The 16-bit timer engine: the sixteen modes and the PWM-bit model through tables of cases, the
// TEMP byte of the two-byte access, and one row per class for its flags, strobes and interrupts.
//
// Where the chip holds a top for one timer clock, the cases give the chip's numbers: a
// clear-on-match or fast-PWM period is TOP + 1 timer clocks, a fast-PWM high time OCR + 1.
#include <gtest/gtest.h>

#include <string>

#include "avr/timer16.h"
#include "support/avr_timers.h"

namespace {

using avr::kIcr;
using avr::kOcrA;
using avr::kOcrB;
using avr::kOcrC;
using avr::kTccrA;
using avr::kTccrB;
using avr::kTccrC;
using avr::kTcnt;
using avr::kTifr;
using avr::kTimsk;
using avr_test::kPinOCA;
using avr_test::kPinOCB;
using avr_test::kPinOCC;
using avr_test::OneTimerPart;
using avr_test::kVcc;
using avr_test::RunTimerTable;
using avr_test::TimerCase;

// Runs simulated parts with one 16-bit timer for a set number of clocks and compares the counter,
// the flag registers, the program counter and the pins with worked-out values. The strings below
// pair register names with addresses and are joined into the part description a test needs, so
// that a timer class gets just the registers it has. Two tests hand tables of cases to
// RunTimerTable, one walks the rows of ClassRows, and the others drive a core by hand. The TEMP
// tests go through ReadData and WriteData, because storing straight into the data array bypasses
// the two-byte protocol.
const std::string kControl = " TCCR1A=0x4F TCCR1B=0x4E";
const std::string kControlC = " TCCR1C=0x7A";
const std::string kCompareAB = " OCR1AL=0x4A OCR1AH=0x4B OCR1BL=0x48 OCR1BH=0x49";
const std::string kCompareC = " OCR1CL=0x78 OCR1CH=0x79";
const std::string kCounters = " TCNT1L=0x4C TCNT1H=0x4D ICR1L=0x46 ICR1H=0x47";
// Built from the strings above, which must stay defined before it: namespace-scope objects in one
// source file are initialised in order of definition.
const std::string kThreeUnits =
    "TIMSK=0x57 ETIMSK=0x7D TIFR=0x56 ETIFR=0x7C" + kControl + kControlC + kCompareAB + kCompareC + kCounters;

TEST(Timer16, SixteenModes) {
  // A row gives the registers to set, the clocks to run and the registers expected afterwards; the
  // rows that watch a wave add the pin, its period and its high time in clocks. The mode number
  // comes from TCCRA bits 0-1 and TCCRB bits 3-4: 0x82 with 0x19 is 2 + 4 + 8 = 14. Phase-correct
  // modes count up and down without repeating the ends, so top 255 gives 2 * 255 = 510 clocks and
  // OCRA 128 a high time of 256. Fast PWM with top 999 gives 1000 clocks, and OCRA 250 gives 251
  // high.
  RunTimerTable(OneTimerPart("t16pwm1_01.xml", kThreeUnits.c_str(), '1'), {
      {"mode 0: the overflow flag (bit 2) rises at 0xFFFF",
       {{kTcnt, 0xFFFE}, {kTccrB, 1}}, {}, 1, {{kTcnt, 0xFFFF}, {kTifr, 0x04}}, {}},
      {"mode 0: compare A (bit 4) and B (bit 3) against the registers",
       {{kOcrA, 300}, {kOcrB, 200}, {kTccrB, 1}}, {}, 300, {{kTifr, 0x18}}, {}},
      {"mode 1, 8-bit phase correct, OCRA 0x80, COMA 2: period 510",
       {{kTccrA, 0x81}, {kOcrA, 0x80}, {kTccrB, 1}}, {}, 3000, {}, {}, kPinOCA, 510, 256},
      {"mode 3, COMA 2: cleared on the match up, set on the match down, period 2046",
       {{kTccrA, 0x83}, {kOcrA, 0x100}, {kTccrB, 1}}, {}, 6000, {}, {}, kPinOCA, 2046, 512},
      // The chip clears the counter one timer clock after the match: OCRA 100 gives 101 clocks.
      {"mode 4, OCRA 100, COMA 1: toggles every 101 clocks",
       {{kTccrA, 0x40}, {kOcrA, 100}, {kTccrB, 0x09}}, {}, 2000, {{kTifr, 0x18}}, {}, kPinOCA, 202, 101},
      {"mode 4: the overflow flag rises only at a wrap from 0xFFFF",
       {{kOcrA, 100}, {kOcrB, 50}, {kTcnt, 0xFFFE}, {kTccrB, 0x09}}, {}, 2, {{kTcnt, 0}, {kTifr, 0x04}}, {}},
      // Fixed tops are held one timer clock too: the chip's 8-, 9- and 10-bit periods.
      {"mode 5, fast PWM 8-bit, OCRA 0x40: period 256, high OCRA + 1",
       {{kTccrA, 0x81}, {kOcrA, 0x40}, {kTccrB, 0x09}}, {}, 2000, {}, {}, kPinOCA, 256, 0x41},
      {"mode 6, fast PWM 9-bit: period 512",
       {{kTccrA, 0x82}, {kOcrA, 0x40}, {kTccrB, 0x09}}, {}, 3000, {}, {}, kPinOCA, 512, 0x41},
      {"mode 7, fast PWM 10-bit, COMB 3: period 1024, low OCRB + 1",
       {{kTccrA, 0x33}, {kOcrB, 0x100}, {kTccrB, 0x09}}, {}, 5000, {}, {}, kPinOCB, 1024, 1024 - 0x101},
      {"mode 8, ICR 500, OCRA 100, COMA 2: up to 500 and down, period 1000",
       {{kTccrA, 0x80}, {kIcr, 500}, {kOcrA, 100}, {kTccrB, 0x11}}, {}, 5000, {{kTifr, 0x1C}}, {}, kPinOCA, 1000,
       200},
      {"mode 9, top OCRA 200, OCRB 50, COMB 2: period 400",
       {{kTccrA, 0x21}, {kOcrA, 200}, {kOcrB, 50}, {kTccrB, 0x11}}, {}, 5000, {}, {}, kPinOCB, 400, 100},
      {"mode 10, top ICR 300, OCRA 100, COMA 2: period 600",
       {{kTccrA, 0x82}, {kIcr, 300}, {kOcrA, 100}, {kTccrB, 0x11}}, {}, 5000, {}, {}, kPinOCA, 600, 200},
      {"mode 11, top OCRA 300, OCRB 100, COMB 2: period 600",
       {{kTccrA, 0x23}, {kOcrA, 300}, {kOcrB, 100}, {kTccrB, 0x11}}, {}, 5000, {}, {}, kPinOCB, 600, 200},
      {"mode 12, top ICR 99, OCRA 50, COMA 1: toggles every 100 clocks; OCRB 0 matches at each restart",
       {{kTccrA, 0x40}, {kIcr, 99}, {kOcrA, 50}, {kTccrB, 0x19}}, {}, 1000, {{kTifr, 0x18}}, {}, kPinOCA, 200, 100},
      {"mode 13 is reserved: the counter stands", {{kTcnt, 7}, {kTccrB, 0x1D}}, {}, 10, {{kTcnt, 7}}, {}},
      // ICR1 = 999 restarts every 1000 timer clocks (the chip's TOP + 1); OCA high OCR1A + 1.
      {"mode 14, ICR 999, OCRA 250, COMA 2: period 1000, high 251, overflow flag",
       {{kTccrA, 0x82}, {kIcr, 999}, {kOcrA, 250}, {kTccrB, 0x19}}, {}, 5000, {{kTifr, 0x1C}}, {}, kPinOCA, 1000,
       251},
      {"mode 14: TCNT holds ICR for one timer clock, then restarts",
       {{kTccrA, 0x82}, {kIcr, 999}, {kOcrA, 250}, {kTccrB, 0x19}}, {}, 1000, {{kTcnt, 0}}, {}},
      {"mode 15, top OCRA 99, OCRB 20, COMB 2: period 100, high 21",
       {{kTccrA, 0x23}, {kOcrA, 99}, {kOcrB, 20}, {kTccrB, 0x19}}, {}, 1000, {{kTifr, 0x1C}}, {}, kPinOCB, 100,
       21},
      // COMA 1 toggles OCA at its match where OCRA is the top, or against ICR's top in mode 14.
      {"mode 9, top OCRA 200, COMA 1: toggles at each top, period 800",
       {{kTccrA, 0x41}, {kOcrA, 200}, {kTccrB, 0x11}}, {}, 5000, {}, {}, kPinOCA, 800, 400},
      {"mode 11, top OCRA 300, COMA 1: toggles at each top, period 1200",
       {{kTccrA, 0x43}, {kOcrA, 300}, {kTccrB, 0x11}}, {}, 7000, {}, {}, kPinOCA, 1200, 600},
      {"mode 14, ICR 999, OCRA 250, COMA 1: toggles at each match, period 2000",
       {{kTccrA, 0x42}, {kIcr, 999}, {kOcrA, 250}, {kTccrB, 0x19}}, {}, 9000, {}, {}, kPinOCA, 2000, 1000},
      {"mode 15, top OCRA 99, COMA 1: a 50 % wave of period 2 (OCRA + 1)",
       {{kTccrA, 0x43}, {kOcrA, 99}, {kTccrB, 0x19}}, {}, 1000, {}, {}, kPinOCA, 200, 100},
      {"unit C: mode 14 with COMC 2 and OCRC 30 against ICR 99",
       {{kTccrA, 0x0A}, {kIcr, 99}, {kOcrC, 30}, {kTccrB, 0x19}}, {}, 1000, {}, {}, kPinOCC, 100, 31},
  });
}

TEST(Timer16, PwmBitModel) {
  const std::string part = "TIMSK=0x59 TIFR=0x58" + kControl + kCompareAB + kCounters;
  // In this model TCCRA's low bits alone choose PWM: 0x81 with TCCRB 1 has a period of 256 here,
  // where the sixteen-mode class takes 510. In the flag row, 15 clocks bring the counter from
  // 0xFFF0 to 0xFFFF and 6 more to 5, past compare A at 3 and onto compare B at 5, so all three
  // flags stand: 0x80 + 0x40 + 0x20 = 0xE0.
  RunTimerTable(OneTimerPart("t16pwm1_2.xml", part.c_str(), '1'), {
      {"flags: overflow bit 7, compare A bit 6, compare B bit 5",
       {{kOcrA, 3}, {kOcrB, 5}, {kTcnt, 0xFFF0}, {kTccrB, 1}}, {}, 0x0F + 6, {{kTifr, 0xE0}}, {}},
      {"8-bit PWM, OCRA 0x40, COMA 2: period 256, high OCRA + 1",
       {{kTccrA, 0x81}, {kOcrA, 0x40}, {kTccrB, 1}}, {}, 2000, {}, {}, kPinOCA, 256, 0x41},
      {"10-bit PWM, OCRB 0x200, COMB 2: period 1024",
       {{kTccrA, 0x23}, {kOcrB, 0x200}, {kTccrB, 1}}, {}, 5000, {}, {}, kPinOCB, 1024, 0x201},
      {"clear on match (TCCRB bit 3), OCRA 99, COMA 1: toggles every 100 clocks",
       {{kTccrA, 0x40}, {kOcrA, 99}, {kTccrB, 0x09}}, {}, 2000, {}, {}, kPinOCA, 200, 100},
      {"ICR is never read: normal counting whatever it holds",
       {{kIcr, 5}, {kTccrB, 1}}, {}, 100, {{kTcnt, 100}}, {}},
  });
}

// The classes' own flag registers and bits, strobes and acknowledgements, from one row each.
struct ClassRow {
  const char* id;
  std::string children;
  avr::TimerRegister flags[4];  // flag register of overflow, A, B, C (kTimerRegisterCount: none)
  // Bit position of each flag within the register at the same index of flags; not used where that
  // register is kNone.
  uint8_t bits[4];
  struct {
    avr::TimerRegister reg;
    uint8_t bit;
    int32_t pin;
  } strobes[3];
  // How many leading entries of strobes are filled; the test reads no further, so classes without
  // strobes give 0.
  int strobeCount;
};

// kNone equals the register count and so lies one past the last index of an array sized by it; it
// must be tested for before it is used as an index.
constexpr avr::TimerRegister kE = avr::kEtifr, kT = avr::kTifr, kNone = avr::kTimerRegisterCount;

// The rows differ in where a class keeps its flags and strobes. The first has overflow, A and B in
// TIFR but C in ETIFR bit 0, while the second has all four in ETIFR. The last has no compare B
// register, hence kNone for both B and C.
std::vector<ClassRow> ClassRows() {
  const std::string ab = kControl + kCompareAB + kCounters;
  const std::string abc = kControl + kControlC + kCompareAB + kCompareC + kCounters;
  return {
      {"t16pwm1_01.xml", kThreeUnits, {kT, kT, kT, kE}, {2, 4, 3, 0},
       {{kTccrC, 7, kPinOCA}, {kTccrC, 6, kPinOCB}, {kTccrC, 5, kPinOCC}}, 3},
      {"t16pwm1_03.xml", "ETIMSK=0x7D ETIFR=0x7C" + abc, {kE, kE, kE, kE}, {2, 4, 3, 1},
       {{kTccrC, 7, kPinOCA}, {kTccrC, 6, kPinOCB}, {kTccrC, 5, kPinOCC}}, 3},
      {"t16pwm3_05.xml", "TIMSK3=0x71 TIFR3=0x38" + abc, {kT, kT, kT, kT}, {0, 1, 2, 3},
       {{kTccrC, 7, kPinOCA}, {kTccrC, 6, kPinOCB}, {kTccrC, 5, kPinOCC}}, 3},
      {"t16pwm1_12.xml", "TIMSK1=0x6F TIFR1=0x36" + ab, {kT, kT, kT, kNone}, {0, 1, 2, 0},
       {{kTccrB, 6, kPinOCA}, {kTccrB, 7, kPinOCB}}, 2},
      {"t16pwm1_05.xml", "TIMSK=0x59 TIFR=0x58" + ab, {kT, kT, kT, kNone}, {2, 4, 3, 0},
       {{kTccrA, 3, kPinOCA}, {kTccrA, 2, kPinOCB}}, 2},
      {"t16pwm3_01.xml", "ETIMSK=0x7D ETIFR=0x7C" + ab, {kE, kE, kE, kNone}, {2, 4, 3, 0},
       {{kTccrA, 3, kPinOCA}, {kTccrA, 2, kPinOCB}}, 2},
      {"t16pwm1_13.xml", "TIMSK=0x59 TIFR=0x58" + kControl + kControlC + kCompareAB + kCounters,
       {kT, kT, kT, kNone}, {7, 6, 5, 0}, {{kTccrC, 7, kPinOCA}, {kTccrC, 6, kPinOCB}}, 2},
      {"t16pwm1_2.xml", "TIMSK=0x59 TIFR=0x58" + ab, {kT, kT, kT, kNone}, {7, 6, 5, 0}, {}, 0},
      {"t16pwm1_02.xml", "TIMSK=0x59 TIFR=0x58" + kControl + " OCR1AL=0x4A OCR1AH=0x4B" + kCounters,
       {kT, kT, kNone, kNone}, {7, 6, 0, 0}, {}, 0},
  };
}

TEST(Timer16, EachClassFlagsStrobesAndAcknowledgement) {
  for (const ClassRow& row : ClassRows()) {
    SCOPED_TRACE(row.id);
    const std::string part = OneTimerPart(row.id, row.children.c_str(), '1');
    auto a = avr_test::MakeTimerAvr(part);
    avr::Timer* t = avr_test::Timers(*a)[0];
    ASSERT_TRUE(t->IsBound());
    // Normal counting through every compare value and the overflow.
    auto set16 = [&](avr::TimerRegister r, uint16_t v) {
      // Low byte first, then the high byte at the next address, the layout that the address
      // strings above give each pair.
      t->Register(r)[0] = static_cast<uint8_t>(v);
      t->Register(r)[1] = static_cast<uint8_t>(v >> 8);
    };
    // From 0xFFF0 the counter passes the compare value 0xFFF4 after 4 clocks and stands at 0xFFFF
    // after 15, so a single short run raises every flag the class has.
    set16(kTcnt, 0xFFF0);
    // Register gives null for a register the class lacks, such as OCRC in a two-unit class, and
    // those are skipped.
    for (avr::TimerRegister r : {kOcrA, kOcrB, kOcrC})
      if (t->Register(r)) set16(r, 0xFFF4);
    *t->Register(kTccrB) = 1;
    a->NoteChange();
    for (int i = 0; i < 0x0F; ++i) a->RunClock();
    // Collects the expected bits per register, since several flags can share one: the first row
    // yields 0x1C for TIFR and 0x01 for ETIFR.
    uint8_t expected[avr::kTimerRegisterCount] = {};
    for (int s = 0; s < 4; ++s)
      if (row.flags[s] != kNone) expected[row.flags[s]] = static_cast<uint8_t>(expected[row.flags[s]] | (1 << row.bits[s]));
    // Both flag registers are compared whole, so a flag raised in the wrong register or at the
    // wrong bit fails as well.
    for (avr::TimerRegister r : {kT, kE}) {
      if (t->Register(r)) {
        EXPECT_EQ(*t->Register(r), expected[r]) << "flag register " << int(r);
      }
    }

    // All due: the overflow is entered first and only its own bit clears.
    avr::TimerRegister ovf = row.flags[0];
    // The interrupt mask has to be the partner of the register holding the overflow flag. The
    // clock select is cleared before the interrupts are enabled, so that no new flag can blur the
    // check of the acknowledgement.
    avr::TimerRegister mask = ovf == kE ? avr::kEtimsk : kTimsk;
    *t->Register(kTccrB) = 0;
    *t->Register(mask) = 0xFF;
    // Bit 7 of SREG is the global interrupt enable; without it the pending flags would not be
    // served.
    a->data[avr::kAddressSreg] = 0x80;
    a->NoteChange();
    a->RunClock();
    EXPECT_EQ(a->pc, 2u);
    EXPECT_EQ(*t->Register(ovf), expected[ovf] & ~(1 << row.bits[0]));

    // Strobes: each forces its unit's toggle once and clears itself with the lower bits.
    for (int i = 0; i < row.strobeCount; ++i) {
      auto s = row.strobes[i];
      // A new core for each strobe, so that the pin and the control registers start from the same
      // state. The strobe and the clock select are then merged in with OR, because in some classes
      // the strobe shares TCCRA or TCCRB with bits that must survive.
      auto b = avr_test::MakeTimerAvr(part);
      avr::Timer* u = avr_test::Timers(*b)[0];
      *u->Register(kTccrA) = 0x54;  // COM 1 on every unit
      *u->Register(s.reg) = static_cast<uint8_t>(*u->Register(s.reg) | (1 << s.bit));
      *u->Register(kTccrB) = static_cast<uint8_t>(*u->Register(kTccrB) | 1);
      // Taken before the clocks run, as the strobe bit will be gone afterwards.
      uint8_t before = *u->Register(s.reg);
      b->NoteChange();
      b->RunClock();
      // A strobe that stayed set and toggled on both clocks would leave the pin low again.
      b->RunClock();
      EXPECT_EQ(b->PinVoltage(s.pin), kVcc) << "strobe " << i;
      // The mask covers the strobe bit and everything below it. For bit 3 it is (2 << 3) - 1 =
      // 0x0F, so a TCCRA of 0x5C becomes 0x50; for bit 7 it is 0xFF and the whole register reads
      // 0.
      EXPECT_EQ(*u->Register(s.reg), before & ~((2 << s.bit) - 1)) << "strobe " << i;
    }
  }
}

TEST(Timer16, AcknowledgingCompareALeavesTheLowerFlags) {
  auto a = avr_test::MakeTimerAvr(OneTimerPart("t16pwm1_01.xml", kThreeUnits.c_str(), '1'));
  avr::Timer* t = avr_test::Timers(*a)[0];
  *t->Register(kTifr) = 0x1C;   // overflow, compare B, compare A
  *t->Register(kTimsk) = 0x18;  // compare A and B enabled, overflow not
  a->data[avr::kAddressSreg] = 0x80;
  a->NoteChange();
  // A single clock enters one interrupt. Compare A goes ahead of compare B although both are
  // pending and enabled, and the overflow flag is set but masked out.
  a->RunClock();
  EXPECT_EQ(a->pc, 4u);  // TIMER1 COMPA
  // Only compare A's own bit clears: compare B stays pending, the overflow flag stays set.
  EXPECT_EQ(*t->Register(kTifr), 0x0C);
}

TEST(Timer16, ComCTakesItsPinAndComAZeroLeavesOcaToItsPort) {
  auto a = avr_test::MakeTimerAvr(OneTimerPart("t16pwm1_01.xml", kThreeUnits.c_str(), '1'));
  avr::Timer* t = avr_test::Timers(*a)[0];
  *t->Register(kTccrA) = 0x0C;
  *t->Register(kTccrB) = 1;
  // TCCRA 0x0C sets both COMC bits and leaves COMA at 0, so only unit C may take its pin away from
  // the port.
  a->NoteChange();
  a->RunClock();
  EXPECT_EQ(a->PinKind(kPinOCC), avr::kPinPeripheral);
  EXPECT_EQ(a->PinKind(kPinOCA), avr::kPinPort);
}

// The firmware's two-byte access through TEMP, on the ATmega328P's timer 1.
class Timer16Temp : public ::testing::Test {
 protected:
  void SetUp() override {
    a = avr_test::MakeTimerAvrFromDevice("ATmega328P");
    // The timer is looked up by the address of its TCNT low byte; the pointer is used only while
    // the core in a is alive.
    t = avr_test::TimerAt(*a, kTcntL);
    ASSERT_NE(t, nullptr);
  }
  static constexpr uint16_t kTcntL = 0x84, kTcntH = 0x85, kOcrAL = 0x88, kOcrAH = 0x89;
  std::unique_ptr<avr::AVR> a;
  avr::Timer* t = nullptr;
};

TEST_F(Timer16Temp, ReadingTheLowByteSnapshotsTheHighByte) {
  a->data[kTcntL] = 0xFF;
  a->data[kTcntH] = 0x12;
  *t->Register(kTccrB) = 1;
  // The counter stands at 0x12FF. Reading the low byte also keeps 0x12 aside, so the pair reads as
  // 0x12FF even though the next clock carries into the high byte; a live read would have given
  // 0x13FF.
  EXPECT_EQ(a->ReadData(kTcntL), 0xFF);
  a->RunClock();
  ASSERT_EQ(a->data[kTcntH], 0x13);  // the counter went on to 0x1300
  EXPECT_EQ(a->ReadData(kTcntH), 0x12);
}

TEST_F(Timer16Temp, WritingTheHighByteWaitsForTheLowByte) {
  a->data[kOcrAL] = 0x22;
  a->data[kOcrAH] = 0x33;
  // The high byte is held back, and memory still shows 0x33. The write of the low byte then stores
  // both together, so the timer never sees the mixed value 0x0122.
  a->WriteData(kOcrAH, 0x01);
  EXPECT_EQ(a->data[kOcrAH], 0x33);
  a->WriteData(kOcrAL, 0x80);
  EXPECT_EQ(a->data[kOcrAL] | a->data[kOcrAH] << 8, 0x0180);
}

TEST_F(Timer16Temp, WritingTheLowByteAloneChangesOnlyIt) {
  a->data[kOcrAH] = 0x33;
  // With no high byte waiting, the low write must not bring in a stale one: 0x33 stays and the
  // pair becomes 0x3380.
  a->WriteData(kOcrAL, 0x80);
  EXPECT_EQ(a->data[kOcrAL] | a->data[kOcrAH] << 8, 0x3380);
}

TEST_F(Timer16Temp, ReadingTheHighByteFirstReadsItLive) {
  a->data[kTcntH] = 0x42;
  EXPECT_EQ(a->ReadData(kTcntH), 0x42);
  // No low byte was read first, so no snapshot address may be left behind to affect a later
  // access.
  EXPECT_EQ(static_cast<avr::Timer16*>(t)->tempAddress, 0);
}

TEST(Timer16, T16pwm1_12StrobeInBit7StopsTheTimer) {
  auto a = avr_test::MakeTimerAvrFromDevice("ATmega328P");
  avr::Timer* t = avr_test::TimerAt(*a, 0x84);
  ASSERT_NE(t, nullptr);
  *t->Register(kTccrA) = 0x12;  // COMB 1, mode 14 with TCCRB bit 3 and 4
  *t->Register(kTccrB) = 0x99;
  a->NoteChange();
  // TCCRB 0x99 holds the unit B strobe in bit 7, the mode bits 4 and 3, and clock select 1.
  // Clearing the strobe with all the bits below it takes the clock select too, so the pin keeps
  // the level of the one forced toggle through the remaining clocks.
  for (int i = 0; i < 5; ++i) a->RunClock();
  EXPECT_EQ(*t->Register(kTccrB), 0);
  EXPECT_EQ(a->PinVoltage(a->FindPinByFunction("OC1B")), kVcc);
}

}  // namespace
