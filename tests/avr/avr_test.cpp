// The AVR object: vectors and pins by name, clearing for a new part description.
#include <gtest/gtest.h>

#include "avr/avr.h"
#include "avr/io_module.h"
#include "support/avr_machine.h"

namespace {

TEST(AvrObject, FindVectorByName) {
  auto a = avr_test::MakeAvr();
  a->vectorCount = 3;
  a->vectorNames[0] = strdup("RESET");
  a->vectorNames[2] = strdup("TIMER0 OVF");
  a->vectorAddresses[0] = 0;
  a->vectorAddresses[1] = 0x0004;
  a->vectorAddresses[2] = 0x0020;
  a->vectorNames[3] = strdup("ADC");  // beyond vectorCount
  a->vectorAddresses[3] = 0x002A;
  EXPECT_EQ(a->FindVector("TIMER0 OVF"), 0x0020);
  EXPECT_EQ(a->FindVector(""), 0x0004) << "an absent name matches the empty text";
  EXPECT_EQ(a->FindVector(nullptr), 0x0004);
  EXPECT_EQ(a->FindVector("ADC"), 0);
  EXPECT_EQ(a->FindVector("TIMER0_OVF"), 0);
}

TEST(AvrObject, FindPinByFunctionMatchesWholeItems) {
  auto a = avr_test::MakeAvr();
  a->pinCount = 4;
  a->SetPinName(1, "XPB5");
  a->SetPinName(2, "PB5,SCK,PCINT5");
  a->SetPinName(4, "PC0,ADC0");
  struct Case {
    const char* function;
    int32_t pin;
  } cases[] = {{"PB5", 2}, {"SCK", 2}, {"PCINT5", 2}, {"PB", 0}, {"CK", 0}, {"PC0", 4}, {"ADC0", 4}, {"", 0}, {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(a->FindPinByFunction(c.function), c.pin) << (c.function ? c.function : "null");
  a->pinCount = 3;
  EXPECT_EQ(a->FindPinByFunction("PC0"), 0) << "pins beyond pinCount are not searched";
}

class CountingModule : public avr::IO_Module {
 public:
  CountingModule(avr::AVR* owner, int* resets, int* deletions) : IO_Module(owner), resets_(resets), deletions_(deletions) {}
  ~CountingModule() override { ++*deletions_; }
  void Reset() override {
    ++*resets_;
    avr->InstallHooks(0xC6, nullptr, nullptr, this);
  }

 private:
  int* resets_;
  int* deletions_;
};

TEST(AvrObject, ModulesResetInOrderAndClearForANewDescription) {
  int resets = 0, deletions = 0;
  auto a = avr_test::MakeAvr();
  for (int i = 0; i < 3; ++i) {
    auto* m = new CountingModule(a.get(), &resets, &deletions);
    m->next = a->modules;
    a->modules = m;
  }
  a->Reset();
  EXPECT_EQ(resets, 3);
  a->pinCount = 2;
  a->SetPinName(1, "PB0");
  a->SetPinKind(2, avr::kPinSystem);
  a->vectorCount = 1;
  a->vectorNames[0] = strdup("RESET");
  a->packageNames.Add(strdup("PDIP"));
  a->flashWords = 100;
  a->ClearPartDescription();
  EXPECT_EQ(deletions, 3);
  EXPECT_EQ(a->modules, nullptr);
  EXPECT_EQ(a->pinCount, 0);
  EXPECT_EQ(a->PinName(1), nullptr);
  EXPECT_EQ(a->PinKind(2), avr::kPinPort);
  EXPECT_EQ(a->vectorCount, 0);
  EXPECT_EQ(a->vectorNames[0], nullptr);
  EXPECT_EQ(a->packageNames.count, 0);
  EXPECT_EQ(a->flashWords, 8192u);
}

}  // namespace

// A firmware write wakes the modules (advances the change epoch) below the end of the highest
// register the part description gives them; stores to SRAM above it, .data and .bss at 0x100
// on the ATmega328P included, wake none.
TEST(AvrObject, WritesWakeTheModulesBelowTheirHighestRegister) {
  struct Case {
    const char* device;  // null: no part description read
    uint16_t address;
    bool wakes;
  } cases[] = {
      {"ATmega328P", 0xC6, true},   // UDR0, the highest register
      {"ATmega328P", 0x25, true},   // PORTB
      {"ATmega328P", 0xC7, false},  // above every register
      {"ATmega328P", 0x100, false},
      {"ATmega328P", 0x1FF, false},
      {"ATmega8", 0x59, true},  // TIMSK
      {"ATmega8", 0x5A, false},
      {"ATmega8", 0x60, false},  // the first SRAM byte
      {nullptr, 0x1FF, true},
      {nullptr, 0x200, false},
  };
  for (const Case& c : cases) {
    auto a = c.device ? avr_test::MakeDevice(c.device) : avr_test::MakeAvr();
    ASSERT_NE(a, nullptr);
    uint32_t before = a->ChangeEpoch();
    a->WriteData(c.address, 1);
    EXPECT_EQ(a->ChangeEpoch() != before, c.wakes) << (c.device ? c.device : "none") << " at " << c.address;
  }
}
