// What every timer shares: the factory, register, pin and vector binding, the clock select, pin
// ownership, the interrupt request and the write-one-to-clear flags.
#include <gtest/gtest.h>

#include <string>

#include "avr/timer16.h"
#include "avr/timer8.h"
#include "avr/timers.h"
#include "support/avr_machine.h"
#include "support/avr_timers.h"

namespace {

using avr::kOcrA;
using avr::kTccrA;
using avr::kTccrB;
using avr::kTcnt;
using avr::kTifr;
using avr::kTimsk;
using avr_test::kPinOCA;
using avr_test::kPinT;
using avr_test::OneTimerPart;
// TIFR0 in the two-unit part. Tests that act as firmware write to this address through WriteData,
// because that path runs the write-one-to-clear hook; R stores the byte directly and can therefore
// raise a flag.
constexpr uint16_t kTifrAddress = 0x35;

// One AVR with a single timer, by default the two-unit timer 0. A part without any timer makes
// at(0) throw in the constructor, so no test goes on with a bad pointer.
struct Machine {
  explicit Machine(const std::string& part = OneTimerPart("At8pwm0_01", avr_test::kTwoUnitTimer0))
      : a(avr_test::MakeTimerAvr(part)), t(avr_test::Timers(*a).at(0)) {}
  // Dereferences the bound pointer without a check, so ask only for registers that the part
  // description gives the timer.
  uint8_t& R(avr::TimerRegister r) { return *t->Register(r); }
  void Run(int clocks) {
    // R and data[] change registers without going through WriteData, so the machine is told of a
    // change before the clocks run.
    a->NoteChange();
    for (int i = 0; i < clocks; ++i) a->RunClock();
  }
  // Must stay declared before t: members are initialised in declaration order, and t is looked up
  // in *a. The AVR owns the timer that t points to.
  std::unique_ptr<avr::AVR> a;
  avr::Timer* t;
};

TEST(Timers, FactoryKnowsEveryModuleId) {
  // The order carries meaning: the first ten ids are 8-bit timers, the rest 16-bit ones, and the
  // type check below relies on index 10 as the border. A new 8-bit id belongs before
  // "t16pwm1_01.xml", with the border moved.
  const char* ids[] = {"t81", "At8pwm0_01", "At8pwm0_12", "At8pwm2_07", "At8pwm0_03", "At8pwm2_02", "t8pwm2_00",
                       "At8pwm2_00", "At8pwm1", "t8pwm1_00", "t16pwm1_01.xml", "t16pwm1_03.xml", "t16pwm1_14.xml",
                       "t16pwm3_03.xml", "t16pwm3_05.xml", "t16pwm4_00.xml", "t16pwm5_00.xml", "t16pwm1_12.xml",
                       "t16pwm1_05.xml", "t16pwm3_01.xml", "t16pwm1_13.xml", "t16pwm1_2.xml", "t16pwm1_02.xml"};
  auto a = avr_test::MakeAvr();
  for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
    std::unique_ptr<avr::IO_Module> m(avr::CreateTimerModule(*a, ids[i]));
    ASSERT_NE(m, nullptr) << ids[i];
    EXPECT_EQ(dynamic_cast<avr::Timer16*>(m.get()) != nullptr, i >= 10) << ids[i];
  }
  // Ids must match exactly: the ".xml" ending and the case of the letters are part of them.
  for (const char* id : {"t16pwm1_12", "T81", "", "PORTB"}) EXPECT_EQ(avr::CreateTimerModule(*a, id), nullptr) << id;
  EXPECT_EQ(avr::CreateTimerModule(*a, nullptr), nullptr);
}

// TimerAt picks a timer by the address of its counter register: 0x84 and 0x46 on the ATmega328P,
// 0x52 and 0x44 on the ATmega8.
TEST(Timers, BindsTheDevicesRegistersPinsAndVectors) {
  auto m328 = avr_test::MakeTimerAvrFromDevice("ATmega328P");
  avr::Timer* t1 = avr_test::TimerAt(*m328, 0x84);
  ASSERT_NE(t1, nullptr);
  EXPECT_TRUE(t1->IsBound());
  EXPECT_EQ(t1->Register(kOcrA), m328->data + 0x88);  // OCR1AL; OCR1AH is not a rule's match
  EXPECT_EQ(t1->Register(avr::kIcr), m328->data + 0x86);
  EXPECT_EQ(t1->pinOC[0], m328->FindPinByFunction("OC1A"));
  // Vectors are program word addresses. The ATmega328P spends two words on each entry, the ATmega8
  // one, hence the small odd numbers further down.
  EXPECT_EQ(t1->vectors[avr::kSourceOverflow], 0x1A);
  EXPECT_EQ(t1->vectors[avr::kSourceCompareB], 0x18);
  avr::Timer* t0 = avr_test::TimerAt(*m328, 0x46);
  ASSERT_NE(t0, nullptr);
  EXPECT_EQ(t0->pinT, m328->FindPinByFunction("T0"));
  EXPECT_EQ(t0->vectors[avr::kSourceCompareA], 0x1C);

  auto m8 = avr_test::MakeTimerAvrFromDevice("ATmega8");
  avr::Timer* t81 = avr_test::TimerAt(*m8, 0x52);
  ASSERT_NE(t81, nullptr);
  EXPECT_EQ(t81->vectors[avr::kSourceOverflow], 0x09);  // "TIMER0 OVF", with a blank
  avr::Timer* t2 = avr_test::TimerAt(*m8, 0x44);
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->vectors[avr::kSourceOverflow], 0x04);  // "TIMER2_OVF"
  EXPECT_EQ(t2->vectors[avr::kSourceCompareA], 0x03);  // "TIMER2_COMP"
  EXPECT_EQ(t2->pinOC[0], m8->FindPinByFunction("OC2"));
  for (avr::Timer* t : avr_test::Timers(*m8)) EXPECT_TRUE(t->IsBound());
}

// The part leaves out TCNT0. An unbound timer must neither count, nor take its pin, nor install a
// hook on TIFR.
TEST(Timers, ATimerMissingARegisterItsTickUsesStaysInert) {
  Machine m(OneTimerPart("At8pwm0_01", "TIMSK0=0x6E TIFR0=0x35 TCCR0A=0x44 TCCR0B=0x45 OCR0A=0x47 OCR0B=0x48"));
  EXPECT_FALSE(m.t->IsBound());
  // Clock select 1 and COMA 1, written by address. In 300 clocks a live timer would have passed
  // 0xFF and raised its overflow flag, and it would have taken over the OCA pin.
  m.a->data[0x45] = 1;
  m.a->data[0x44] = 0x40;
  m.Run(300);
  EXPECT_EQ(m.a->data[kTifrAddress], 0);
  EXPECT_EQ(m.a->PinKind(kPinOCA), avr::kPinPort);
  m.a->WriteData(kTifrAddress, 0x01);  // no hook either: a plain byte
  // With the write-one-to-clear hook in place the byte would read 0.
  EXPECT_EQ(m.a->data[kTifrAddress], 0x01);
  // GTCCR is bound but never used: without it the timer still runs.
  Machine n(OneTimerPart("At8pwm0_01", "TIMSK0=0x6E TIFR0=0x35 TCCR0A=0x44 TCCR0B=0x45 OCR0A=0x47 OCR0B=0x48 TCNT0=0x46"));
  EXPECT_TRUE(n.t->IsBound());
}

TEST(Timers, AnEmptyElementBindsNothing) {
  auto a = std::make_unique<avr::AVR>();
  std::unique_ptr<avr::IO_Module> t(avr::CreateTimerModule(*a, "At8pwm0_01"));
  // The text begins right after an element's name, and the element closes at once; the tag behind
  // it is not its content.
  const char* cursor = "/><X>";
  EXPECT_FALSE(t->Configure(cursor, "TIMER_COUNTER_0"));
  EXPECT_FALSE(static_cast<avr::Timer*>(t.get())->IsBound());
}

// The checks fall at clocks 63, 64 and 128, so a prescaler that is one clock early or late fails
// at one of the first two.
TEST(Timers, ClockSelect3FiresAtThe64thClockThenEvery64th) {
  Machine m;
  m.R(kTccrB) = 3;
  m.Run(63);
  EXPECT_EQ(m.R(kTcnt), 0);
  m.Run(1);
  EXPECT_EQ(m.R(kTcnt), 1);
  m.Run(64);
  EXPECT_EQ(m.R(kTcnt), 2);
}

// The pin stays high for five clocks but adds one count, so edges are counted and not levels.
TEST(Timers, ClockSelect7CountsOneRisingEdgeAtHalfVcc) {
  Machine m;
  m.R(kTccrB) = 7;
  m.Run(5);
  EXPECT_EQ(m.R(kTcnt), 0);
  m.a->SetPinVoltage(kPinT, m.a->vcc * 0.5);  // exactly half reads high
  m.Run(5);
  EXPECT_EQ(m.R(kTcnt), 1);
  m.a->SetPinVoltage(kPinT, 0.0);
  // The edge select changes together with the pin. The level last seen was high, so the drop to 0
  // V still counts as a falling edge under the new setting.
  m.R(kTccrB) = 6;  // falling edge
  m.Run(3);
  EXPECT_EQ(m.R(kTcnt), 2);
}

TEST(Timers, StoppedTimerStillEntersADueInterrupt) {
  Machine m;
  m.R(kTifr) = 0x01;
  m.R(kTimsk) = 0x01;
  m.R(kTccrB) = 0;
  m.a->data[avr::kAddressSreg] = 0x80;
  m.Run(1);
  EXPECT_EQ(m.a->pc, 2u);  // TIMER0 OVF
  EXPECT_EQ(m.R(kTifr), 0);
  EXPECT_EQ(m.a->data[avr::kAddressSreg] & 0x80, 0);
}

TEST(Timers, WithIClearTheFlagWaitsForI) {
  Machine m;
  m.R(kTifr) = 0x02;
  m.R(kTimsk) = 0x02;
  m.Run(10);
  EXPECT_EQ(m.R(kTifr), 0x02);
  EXPECT_NE(m.a->pc, 4u);
  m.a->data[avr::kAddressSreg] = 0x80;
  m.Run(1);
  EXPECT_EQ(m.a->pc, 4u);  // TIMER0 COMPA
  EXPECT_EQ(m.R(kTifr), 0);
}

// Entering one interrupt clears that source's flag alone: TIFR goes from 0x03 to 0x02. The
// overflow, at vector 2, goes before compare A, at vector 4.
TEST(Timers, TwoDueSourcesEnterThePriorOneAndKeepTheOther) {
  Machine m;
  m.R(kTifr) = 0x03;
  m.R(kTimsk) = 0x03;
  m.a->data[avr::kAddressSreg] = 0x80;
  m.Run(1);
  EXPECT_EQ(m.a->pc, 2u);
  EXPECT_EQ(m.R(kTifr), 0x02);  // compare A still pending
}

TEST(Timers, AVectorMissingFromThePartEntersAddressZero) {
  std::string part = OneTimerPart("At8pwm0_01", avr_test::kTwoUnitTimer0);
  // The replacement keeps the length of ten characters and names a timer the part does not have.
  // If the name were missing from the description, replace would throw rather than leave the part
  // unchanged.
  part.replace(part.find("TIMER0 OVF"), 10, "TIMER9 OVF");
  Machine m(part);
  EXPECT_EQ(m.t->vectors[avr::kSourceOverflow], 0);
  // Moves pc away from 0 first; otherwise the final check would hold without any interrupt being
  // entered.
  m.Run(20);
  ASSERT_NE(m.a->pc, 0u);
  m.R(kTifr) = 0x01;
  m.R(kTimsk) = 0x01;
  m.a->data[avr::kAddressSreg] = 0x80;
  m.Run(1);
  EXPECT_EQ(m.a->pc, 0u);
}

TEST(Timers, ComBackTo0GivesThePinBackToItsPort) {
  Machine m;
  m.R(kTccrA) = 0x80;
  m.R(kTccrB) = 1;
  m.Run(1);
  EXPECT_EQ(m.a->PinKind(kPinOCA), avr::kPinPeripheral);
  m.R(kTccrA) = 0;
  // The pin is handed back in the timer's own clock, not at the write to TCCRA, so one clock must
  // run before the check.
  m.Run(1);
  EXPECT_EQ(m.a->PinKind(kPinOCA), avr::kPinPort);
}

// Each written 1 clears its flag and each 0 leaves it: 0x07 written with 0x01 becomes 0x06, and
// 0x06 written with 0x06 becomes 0.
TEST(Timers, FirmwareClearsAFlagByWritingOne) {
  Machine m;
  m.R(kTifr) = 0x07;
  m.a->WriteData(kTifrAddress, 0x01);  // TIFR0 = _BV(TOV0)
  EXPECT_EQ(m.R(kTifr), 0x06);
  m.a->WriteData(kTifrAddress, 0x00);
  EXPECT_EQ(m.R(kTifr), 0x06);
  m.a->WriteData(kTifrAddress, 0x06);
  EXPECT_EQ(m.R(kTifr), 0x00);
  // The hook is back after every reset.
  m.a->Reset();
  m.R(kTifr) = 0x04;
  m.a->WriteData(kTifrAddress, 0x04);
  EXPECT_EQ(m.R(kTifr), 0x00);
}

TEST(Timers, AStoppedIdleTimerIsQuietARunningOneIsNot) {
  Machine m;
  m.Run(2);
  EXPECT_TRUE(m.t->quiet);
  m.R(kTifr) = 0x01;
  m.R(kTimsk) = 0x01;
  m.Run(1);
  EXPECT_FALSE(m.t->quiet);  // due, waiting for I
  // Removes the due request, so that from here on the running clock alone keeps the timer from
  // being quiet.
  m.R(kTimsk) = 0;
  m.R(kTccrB) = 1;
  m.Run(2);
  EXPECT_FALSE(m.t->quiet);
  // Both clocks were counted, so leaving the quiet state lost none.
  EXPECT_EQ(m.R(kTcnt), 2);
}

}  // namespace
