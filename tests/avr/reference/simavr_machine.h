// Test-only: a libsimavr ATmega328P beside our core, for comparisons instruction by instruction.
#pragma once
#include <cstdint>
#include <string>

struct avr_t;

namespace avr_reference {

// A simavr device (the ATmega328P at 16 MHz unless told otherwise); with an ELF loaded, or with
// empty flash for single instructions.
class SimavrMachine {
 public:
  explicit SimavrMachine(const std::string& elfPath = std::string(), const char* mcu = "atmega328p",
                         uint32_t frequency = 16000000);
  ~SimavrMachine();
  SimavrMachine(const SimavrMachine&) = delete;
  SimavrMachine& operator=(const SimavrMachine&) = delete;

  // Runs one instruction; the cycles it took.
  int64_t Step();
  // Runs instructions until `cycles` more cycles have passed (the last may run past).
  void Run(uint64_t cycles);
  uint32_t Pc() const;  // word address
  void SetPc(uint32_t wordAddress);
  uint8_t Reg(int n) const;
  void SetReg(int n, uint8_t value);
  uint8_t Sreg() const;
  void SetSreg(uint8_t value);
  uint16_t Sp() const;
  uint64_t Cycle() const;
  void PutWord(uint32_t wordAddress, uint16_t word);
  avr_t* Raw() { return avr_; }

 private:
  avr_t* avr_ = nullptr;
};

// The fixture folder's firmware ELF.
std::string FixtureElf(const char* name);

}  // namespace avr_reference
