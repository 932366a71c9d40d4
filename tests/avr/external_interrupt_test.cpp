// External interrupts: the four sense modes, flags cleared by writing 1, the first-clock edge,
// pin-change groups, priority, and avr-gcc firmware counting INT0 edges.
#include <gtest/gtest.h>

#include "avr/external_interrupt.h"
#include "avr/part_description.h"
#include "support/avr_machine.h"

namespace {

// Data-space addresses, which lie 0x20 above the I/O addresses: EIFR is I/O 0x1C and data 0x3C.
constexpr uint16_t kPcifr = 0x3B, kEifr = 0x3C, kEimsk = 0x3D, kPcicr = 0x68, kEicra = 0x69, kPcmsk1 = 0x6C;
// Word addresses, as the pc counts them; vectors are two words apart on this part, so INT0, vector
// 1, is at 2.
constexpr uint16_t kInt0Vector = 2, kInt1Vector = 4, kPcint1Vector = 8;

// A fresh core with its two interrupt pins looked up by function. Members are initialised in the
// order of declaration, so the core has to stay first.
struct Device {
  std::unique_ptr<avr::AVR> a = avr_test::MakeDevice("ATmega328P");
  int32_t int0 = a->FindPinByFunction("INT0");
  int32_t int1 = a->FindPinByFunction("INT1");
  void Set(int32_t pin, bool high) { a->SetPinVoltage(pin, high ? 5.0 : 0.0); }
};

TEST(AvrExternalInterrupt, SenseModesSetTheFlag) {
  // The two strings run in step, one character a clock. For "any change", levels 0110 give flags
  // 0101: the rise at clock 1 and the fall at clock 3 set the flag, the steady high between them
  // does not.
  struct Case {
    const char* name;
    uint8_t mode;
    const char* levels;  // INT0's level at each clock
    const char* flags;   // EIFR bit 0 after each clock (cleared by hand after every set)
  } cases[] = {
      {"low level", 0, "1100", "0011"},
      {"any change", 1, "0110", "0101"},
      {"falling edge", 2, "1101", "0010"},
      {"rising edge", 3, "0110", "0100"},
      {"high at the first clock is a rising edge", 3, "11", "10"},
  };
  for (const Case& c : cases) {
    Device d;
    // INT0's mode is the lowest two bits of EICRA, so the mode number can be written as it is.
    d.a->WriteData(kEicra, c.mode);
    d.a->WriteData(kEimsk, 1);
    for (size_t i = 0; c.levels[i]; ++i) {
      d.Set(d.int0, c.levels[i] == '1');
      avr_test::TickModules(*d.a);
      EXPECT_EQ(d.a->data[kEifr] & 1, c.flags[i] - '0') << c.name << " clock " << i;
      // Cleared after each clock, so the next check shows what that clock did; in low-level mode
      // the flag therefore comes back while the pin stays low.
      d.a->WriteData(kEifr, 1);
      EXPECT_EQ(d.a->data[kEifr] & 1, 0) << c.name << ": writing 1 clears the flag";
    }
  }
}

TEST(AvrExternalInterrupt, FallingEdgeEntersTheVectorAtTheNextBoundary) {
  Device d;
  d.Set(d.int0, true);
  d.a->WriteData(kEicra, 2);
  d.a->WriteData(kEimsk, 1);
  // This clock lets the module see the high level; without it the later low would have no high
  // before it to fall from.
  avr_test::TickModules(*d.a);
  *d.a->sreg = 0x80;
  // One clock remains of the current instruction, so the edge may set the flag but the vector has
  // to wait.
  d.a->clocksLeft = 1;
  d.Set(d.int0, false);
  avr_test::TickModules(*d.a);
  EXPECT_EQ(d.a->data[kEifr] & 1, 1) << "not at a boundary: pending";
  d.a->clocksLeft = 0;
  avr_test::TickModules(*d.a);
  EXPECT_EQ(d.a->pc, kInt0Vector);
  EXPECT_EQ(d.a->data[kEifr] & 1, 0);
  d.a->WriteData(kEifr, 0);
  EXPECT_EQ(d.a->data[kEifr], 0);
}

TEST(AvrExternalInterrupt, Int0BeforeInt1AndPinChangeGroups) {
  Device d;
  // Two mode fields of two bits, both 3.
  d.a->WriteData(kEicra, 0x0F);  // both rising
  d.a->WriteData(kEimsk, 3);
  d.Set(d.int0, true);
  d.Set(d.int1, true);
  *d.a->sreg = 0x80;
  avr_test::TickModules(*d.a);
  EXPECT_EQ(d.a->pc, kInt0Vector);
  EXPECT_EQ(d.a->data[kEifr], 2) << "INT1 waits";
  // Entering a vector takes clocks and clears the global enable bit, so both are set by hand to
  // let the waiting interrupt in.
  d.a->clocksLeft = 0;
  *d.a->sreg = 0x80;
  avr_test::TickModules(*d.a);
  EXPECT_EQ(d.a->pc, kInt1Vector);

  Device p;
  int32_t pcint10 = p.a->FindPinByFunction("PCINT10");
  // PCINT10 is in group 1, which starts at PCINT8: bit 1 enables the group, and bit 10 - 8 = 2 of
  // its mask selects the pin.
  p.a->WriteData(kPcicr, 2);
  p.a->WriteData(kPcmsk1, 1 << 2);
  // Records the low level first, so that the rise after it counts as a change.
  avr_test::TickModules(*p.a);
  p.Set(pcint10, true);
  avr_test::TickModules(*p.a);
  EXPECT_EQ(p.a->data[kPcifr], 2);
  *p.a->sreg = 0x80;
  avr_test::TickModules(*p.a);
  EXPECT_EQ(p.a->pc, kPcint1Vector);
  EXPECT_EQ(p.a->data[kPcifr], 0);
}

TEST(AvrExternalInterrupt, Int5TakesItsModeFromEicrb) {
  avr::AVR a;
  const char text[] =
      "<PACKAGE><PACKAGES>[P]</PACKAGES><P><NMB_PIN>1</NMB_PIN><PIN1><NAME>[PE5:INT5]</NAME></PIN1></P></PACKAGE>"
      "<INTERRUPT_VECTOR><NMB_VECTORS>1</NMB_VECTORS><VECTOR1><PROGRAM_ADDRESS>0x0C</PROGRAM_ADDRESS><SOURCE>INT5</SOURCE></VECTOR1></INTERRUPT_VECTOR>"
      "<IO_MODULE><EXTERNAL_INTERRUPT><EICRB><IO_ADDR>0x3A</IO_ADDR></EICRB><EIMSK><IO_ADDR>0x39</IO_ADDR></EIMSK>"
      "<EIFR><IO_ADDR>0x38</IO_ADDR></EIFR></EXTERNAL_INTERRUPT></IO_MODULE>";
  // The size leaves out the terminating null of the array.
  avr::LoadPartDescriptionText(a, text, sizeof text - 1);
  a.Reset();
  // EICRB's I/O address 0x3A becomes data address 0x5A. INT5 has the second field there, bits 2
  // and 3, so 3 << 2 = 0x0C selects the rising edge.
  a.WriteData(0x5A, 0x0C);  // INT5 rising
  a.WriteData(0x59, 0x20);
  a.SetPinVoltage(1, 5.0);
  *a.sreg = 0x80;
  avr_test::TickModules(a);
  EXPECT_EQ(a.pc, 0x0Cu);
}

TEST(AvrExternalInterrupt, FirmwareCountsFallingEdges) {
  auto a = avr_test::MakeDevice("ATmega328P", "int0");
  ASSERT_NE(a, nullptr);
  int32_t pin = a->FindPinByFunction("INT0"), edges = avr_test::FixtureDataSymbol("int0", "edges");
  a->SetPinVoltage(pin, 5.0);
  // Time for the firmware's start-up code to run and enable the interrupt before the first edge.
  a->RunClocks(500);
  for (int i = 0; i < 7; ++i) {
    a->SetPinVoltage(pin, 0.0);
    a->RunClocks(100);
    a->SetPinVoltage(pin, 5.0);
    // Each level is held for 100 clocks, so the handler can finish before the next falling edge;
    // the rises must not be counted.
    a->RunClocks(100);
  }
  EXPECT_EQ(a->data[edges], 7);
}

}  // namespace
