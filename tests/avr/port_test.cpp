// The I/O port: sampling before driving, outputs, pull-ups, pin kinds and inert ports.
#include <gtest/gtest.h>

#include <string>

#include "avr/part_description.h"
#include "avr/port.h"
#include "support/avr_machine.h"

namespace {

// An ATmega328P-like package of 19 pins with PB3 on pin 17 and PB5 on the last pin.
std::unique_ptr<avr::AVR> MakePortB(const char* portElement) {
  auto a = std::make_unique<avr::AVR>();
  std::string text =
      "<PACKAGE><PACKAGES>[P]</PACKAGES><P><NMB_PIN>19</NMB_PIN>"
      "<PIN17><NAME>[PB3:MOSI:OC2A]</NAME></PIN17><PIN18><NAME>[RESET]</NAME></PIN18>"
      "<PIN19><NAME>[PB5:SCK]</NAME></PIN19></P></PACKAGE><IO_MODULE>";
  // The package has to come before IO_MODULE, because the loader reads nothing after that element.
  text += portElement;
  text += "</IO_MODULE>";
  avr::LoadPartDescriptionText(*a, text.data(), text.size());
  a->Reset();
  return a;
}

// The registers are given by I/O address, so the loader adds 0x20 to each: 0x05 for PORTB becomes
// 0x25.
const char kPortB[] =
    "<PORTB><PORTB><IO_ADDR>0x05</IO_ADDR></PORTB><DDRB><IO_ADDR>0x04</IO_ADDR></DDRB>"
    "<PINB><IO_ADDR>0x03</IO_ADDR></PINB></PORTB>";

constexpr uint16_t kPinb = 0x23, kDdrb = 0x24, kPortb = 0x25;

// Advances each module by one clock without running an instruction, so only the test and the
// modules change the registers.
void Tick(avr::AVR& a) {
  for (avr::IO_Module* m = a.modules; m; m = m->next) m->Tick();
}

TEST(AvrPort, PinsFoundByName) {
  auto a = MakePortB(kPortB);
  auto* port = dynamic_cast<avr::Port*>(a->modules);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->pins[3], 17);
  EXPECT_EQ(port->pins[5], 19) << "the package's last pin";
  // The package names no pin for PB0; 0 marks a port bit without a pin.
  EXPECT_EQ(port->pins[0], 0);
}

// A tick samples the pins first and drives them afterwards. The first tick therefore reads the old
// 0 V into PINB and then sets 5 V, and only the second reads 1. The falling edge lags in the same
// way.
TEST(AvrPort, OutputShowsInPinOneClockLater) {
  auto a = MakePortB(kPortB);
  a->data[kDdrb] = 0x08;
  a->data[kPortb] = 0x08;
  Tick(*a);
  EXPECT_EQ(a->PinVoltage(17), 5.0);
  EXPECT_EQ(a->data[kPinb] & 0x08, 0);
  Tick(*a);
  EXPECT_EQ(a->data[kPinb] & 0x08, 0x08);
  a->data[kPortb] = 0;
  Tick(*a);
  EXPECT_EQ(a->PinVoltage(17), 0.0);
  EXPECT_EQ(a->data[kPinb] & 0x08, 0x08);
  Tick(*a);
  EXPECT_EQ(a->data[kPinb] & 0x08, 0);
}

// DDRB is not written, so PB3 is an input throughout. The threshold is half the 5 V supply and
// counts as 1, and a pull-up lifts a pin to exactly that 2.5 V, but only if nothing outside drives
// it.
TEST(AvrPort, InputsAndPullUps) {
  struct Case {
    const char* name;
    double voltage;
    bool drivenFromOutside, pullUp;
    double voltageAfter;
    uint8_t pinBit;  // PINB bit 3 after two clocks
  } cases[] = {
      {"exactly half reads 1", 2.5, true, false, 2.5, 0x08},
      {"slightly below half reads 0", 2.4999, true, false, 2.4999, 0},
      {"driven 0 V with pull-up stays 0", 0.0, true, true, 0.0, 0},
      {"unconnected pin pulled up to half", 0.0, false, true, 2.5, 0x08},
      {"input without pull-up keeps its voltage", 0.0, false, false, 0.0, 0},
  };
  for (const Case& c : cases) {
    auto a = MakePortB(kPortB);
    a->SetPinDrivenFromOutside(17, c.drivenFromOutside);
    a->SetPinVoltage(17, c.voltage);
    a->data[kPortb] = c.pullUp ? 0x08 : 0;
    Tick(*a);
    // The second tick is needed for the pull-up row: the first one raises the voltage after
    // sampling, so PINB shows it a clock later.
    Tick(*a);
    EXPECT_EQ(a->PinVoltage(17), c.voltageAfter) << c.name;
    EXPECT_EQ(a->data[kPinb] & 0x08, c.pinBit) << c.name;
  }
}

TEST(AvrPort, PeripheralAndSystemPinsAreSampledNotDriven) {
  auto a = MakePortB(kPortB);
  a->SetPinKind(17, avr::kPinPeripheral);
  a->SetPinVoltage(17, 5.0);
  // The pin is an output with PORTB at 0, so an ordinary port pin would be pulled to 0 V here. The
  // 5 V has to survive while PINB still reads it.
  a->data[kDdrb] = 0x08;
  Tick(*a);
  EXPECT_EQ(a->PinVoltage(17), 5.0);
  EXPECT_EQ(a->data[kPinb] & 0x08, 0x08);
}

// DDRB and PORTB together ask for 5 V on PB3; without PINB the port does nothing and the pin stays
// at 0 V.
TEST(AvrPort, APortWithoutPinRegisterIsInert) {
  auto a = MakePortB("<PORTB><PORTB><IO_ADDR>0x05</IO_ADDR></PORTB><DDRB><IO_ADDR>0x04</IO_ADDR></DDRB></PORTB>");
  a->data[kDdrb] = 0x08;
  a->data[kPortb] = 0x08;
  Tick(*a);
  EXPECT_EQ(a->PinVoltage(17), 0.0);
}

TEST(AvrPort, ExternalChangeSeenAfterQuietClocks) {
  auto a = MakePortB(kPortB);
  // Ticks with no change come first, so a port that skips work while nothing changes still has to
  // notice the new voltage.
  for (int i = 0; i < 5; ++i) Tick(*a);
  a->SetPinVoltage(19, 5.0);
  Tick(*a);
  // PB5 is on pin 19, and bit 5 is 0x20.
  EXPECT_EQ(a->data[kPinb], 0x20);
  a->data[kPinb] = 0;  // the firmware overwrites PIN: the next clock samples again
  Tick(*a);
  EXPECT_EQ(a->data[kPinb], 0x20);
}

}  // namespace
