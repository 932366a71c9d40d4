// The converter: results, timing, end-of-conversion status, interrupt, free running, inert
// converters, and avr-gcc firmware converting by polling and in its interrupt.
#include <gtest/gtest.h>

#include "avr/adc.h"
#include "avr/part_description.h"
#include "support/avr_machine.h"

namespace {

// Data space addresses of the ATmega328P's converter registers. The high byte of the result sits
// directly after ADCL.
constexpr uint16_t kAdcl = 0x78, kAdcsra = 0x7A, kAdcsrb = 0x7B, kAdmux = 0x7C, kDidr0 = 0x7E;
constexpr uint8_t kAden = 0x80, kAdsc = 0x40, kAdate = 0x20, kAdif = 0x10, kAdie = 0x08;
// Counted in flash words, as the program counter is, so the two can be compared directly.
constexpr uint16_t kAdcVector = 0x2A;

// Reads the bytes straight from the data array, low byte first, and not through a register access.
uint16_t Result(const avr::AVR& a) { return static_cast<uint16_t>(a.data[kAdcl] | (a.data[kAdcl + 1] << 8)); }

// Clocks from the one that finds ADSC set (the first) through the one that stores the result.
int ClocksToResult(avr::AVR& a) {
  // The limit is far above the longest conversion timed here, 3200 clocks, so -1 means that ADSC
  // never cleared.
  for (int clock = 1; clock <= 100000; ++clock) {
    avr_test::TickModules(a);
    if (!(a.data[kAdcsra] & kAdsc)) return clock;
  }
  return -1;
}

TEST(AvrAdc, Results) {
  // Full scale is 1023: 2.5 / 5 * 1023 = 511.5 is cut to 511, and 5.5 V stops at 1023. Left
  // adjustment moves the ten bits up by six, so 1023 becomes 0xFFC0.
  struct Case {
    const char* name;
    double volts;
    uint8_t admux;
    uint8_t didr0;
    uint16_t result;
  } cases[] = {
      {"2.5 V of 5 truncates 511.5", 2.5, 0x40, 0, 511},
      {"above the supply limits", 5.5, 0x40, 0, 1023},
      {"negative gives 0", -1.0, 0x40, 0, 0},
      {"left adjusted full scale", 5.0, 0x60, 0, 0xFFC0},
      {"REFS 11 whatever the pin", 1.0, 0xC0, 0, 225},
      {"REFS 10 gives 0", 4.0, 0x80, 0, 0},
      {"digital input disabled", 4.0, 0x40, 0x01, 0},
      {"channel 6 has no pin on PDIP", 4.0, 0x46, 0, 0},
  };
  for (const Case& c : cases) {
    // A new device for each case, so no setting or running conversion carries over.
    auto a = avr_test::MakeDevice("ATmega328P");
    ASSERT_NE(a, nullptr);
    a->SetPinVoltage(a->FindPinByFunction("ADC0"), c.volts);
    a->data[kAdmux] = c.admux;
    a->data[kDidr0] = c.didr0;
    // Written last, because setting ADSC starts the conversion and the pin and the other registers
    // have to be in place by then.
    a->WriteData(kAdcsra, kAden | kAdsc);
    ASSERT_GT(ClocksToResult(*a), 0) << c.name;
    EXPECT_EQ(Result(*a), c.result) << c.name;
  }
}

TEST(AvrAdc, FirstConversionTakes25ConverterClocksLaterOnes13) {
  // ADPS 0 and 1 both divide the clock by 2, so 25 converter clocks take 50 clocks and 13 take 26.
  for (uint8_t adps : {0, 1}) {
    auto a = avr_test::MakeDevice("ATmega328P");
    a->WriteData(kAdcsra, static_cast<uint8_t>(kAden | kAdsc | adps));
    EXPECT_EQ(ClocksToResult(*a), 50) << "ADPS " << int(adps);
    EXPECT_TRUE(a->data[kAdcsra] & kAdif);
    // ADEN has stayed set since the first conversion, so this one takes the shorter time.
    a->WriteData(kAdcsra, static_cast<uint8_t>(kAden | kAdsc | adps));
    EXPECT_EQ(ClocksToResult(*a), 26) << "ADPS " << int(adps);
  }
  auto a = avr_test::MakeDevice("ATmega328P");
  a->WriteData(kAdcsra, kAden | kAdsc | 7);
  // ADPS 7 divides by 128, which makes 3200 clocks for a first conversion.
  EXPECT_EQ(ClocksToResult(*a), 128 * 25);
}

TEST(AvrAdc, ClearingAdenAbandonsTheConversion) {
  auto a = avr_test::MakeDevice("ATmega328P");
  a->WriteData(kAdcsra, kAden | kAdsc);
  // 30 of the 50 clocks, so the conversion is still under way when ADEN is cleared.
  avr_test::TickModules(*a, 30);
  a->WriteData(kAdcsra, kAdsc);
  // Twice the length of a first conversion, so one that had gone on would have set the flag by
  // now.
  avr_test::TickModules(*a, 100);
  EXPECT_FALSE(a->data[kAdcsra] & kAdif);
  a->WriteData(kAdcsra, kAden | kAdsc);
  EXPECT_EQ(ClocksToResult(*a), 50) << "the next conversion is a first one again";
}

TEST(AvrAdc, FlagClearsByWritingOneAndInterruptsOnlyWithAdie) {
  auto a = avr_test::MakeDevice("ATmega328P");
  *a->sreg = 0x80;
  a->WriteData(kAdcsra, kAden | kAdsc);
  ClocksToResult(*a);
  avr_test::TickModules(*a, 5);
  // Only the modules are clocked and no instruction runs, so the program counter can leave 0 only
  // through an interrupt.
  EXPECT_EQ(a->pc, 0u) << "no interrupt without ADIE";
  EXPECT_TRUE(a->data[kAdcsra] & kAdif);
  a->WriteData(kAdcsra, kAden);
  EXPECT_TRUE(a->data[kAdcsra] & kAdif) << "a written 0 keeps the flag";
  a->WriteData(kAdcsra, kAden | kAdif);
  EXPECT_FALSE(a->data[kAdcsra] & kAdif) << "a written 1 clears it";
  a->WriteData(kAdcsra, kAden | kAdsc | kAdie);
  ClocksToResult(*a);
  EXPECT_EQ(a->pc, kAdcVector);
  EXPECT_FALSE(a->data[kAdcsra] & kAdif) << "entering the interrupt clears the flag";
}

TEST(AvrAdc, AutoTriggerWithSourceZeroRunsFree) {
  auto a = avr_test::MakeDevice("ATmega328P");
  a->WriteData(kAdcsra, kAden | kAdsc | kAdate);
  EXPECT_EQ(ClocksToResult(*a), -1) << "ADSC stays set";
  auto clocksToFlag = [&]() {
    // Writing ADIF as one clears the flag, and the other bits are repeated so that the converter
    // keeps running.
    a->WriteData(kAdcsra, kAden | kAdsc | kAdate | kAdif);
    int clocks = 0;
    while (!(a->data[kAdcsra] & kAdif) && clocks < 1000) {
      avr_test::TickModules(*a);
      ++clocks;
    }
    return clocks;
  };
  // The first call starts at an arbitrary point within a conversion, so its count is dropped. It
  // ends just as a flag is set, which lets the next call measure a whole period.
  clocksToFlag();
  EXPECT_EQ(clocksToFlag(), 26) << "conversions follow each other every 13 converter clocks";
  a->data[kAdcsrb] = 1;  // another trigger source: one conversion only
  a->WriteData(kAdcsra, kAden | kAdsc | kAdate | kAdif);
  // ADSC clears after this conversion, whereas in free running it stayed set and the wait gave -1.
  EXPECT_GT(ClocksToResult(*a), 0);
}

TEST(AvrAdc, InertWithoutItsRegisters) {
  avr::AVR a;
  // The converter is described with ADCSRA alone; its result and multiplexer registers are absent.
  const char text[] = "<IO_MODULE><AD_CONVERTER><ADCSRA><MEM_ADDR>0x7A</MEM_ADDR></ADCSRA></AD_CONVERTER></IO_MODULE>";
  avr::LoadPartDescriptionText(a, text, sizeof text - 1);
  ASSERT_NE(dynamic_cast<avr::AD_Convertor*>(a.modules), nullptr);
  a.Reset();
  a.WriteData(kAdcsra, kAden | kAdsc);
  avr_test::TickModules(a, 100);
  // 100 clocks would be enough for a first conversion at the smallest divider, yet ADSC is still
  // set and no flag appears.
  EXPECT_EQ(a.data[kAdcsra], kAden | kAdsc);
}

TEST(AvrAdc, FirmwareConvertsByPollingAndInItsInterrupt) {
  auto a = avr_test::MakeDevice("ATmega328P", "adc");
  ASSERT_NE(a, nullptr);
  a->SetPinVoltage(a->FindPinByFunction("ADC0"), 1.0);
  a->RunClocks(20000);
  EXPECT_EQ(a->data[avr_test::FixtureDataSymbol("adc", "polled")], 4);
  EXPECT_EQ(a->data[avr_test::FixtureDataSymbol("adc", "interrupted")], 4);
  int32_t sum = avr_test::FixtureDataSymbol("adc", "sum");
  // 1 V of 5 gives 204.6, cut to 204. Four polled and four interrupt results add up to 1632, which
  // needs two bytes, low byte first.
  EXPECT_EQ(a->data[sum] | (a->data[sum + 1] << 8), 8 * 204);
}

}  // namespace
