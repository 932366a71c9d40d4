// Test-only wrapper of libsimavr.
#include "avr/reference/simavr_machine.h"

#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>

#include <cstring>
#include <stdexcept>

namespace avr_reference {

// Wraps one simavr core: the constructor creates it and optionally loads an ELF, Step and Run
// advance it, and the accessors translate between simavr's layout and the word addresses and
// packed SREG the tests use. An unknown device or unreadable ELF throws. The frequency is set
// after the load, which would otherwise overwrite it.
SimavrMachine::SimavrMachine(const std::string& elfPath, const char* mcu, uint32_t frequency) {
  avr_ = avr_make_mcu_by_name(mcu);
  if (!avr_) throw std::runtime_error(std::string("simavr has no ") + mcu);
  avr_init(avr_);
  avr_->log = LOG_NONE;
  if (!elfPath.empty()) {
    elf_firmware_t firmware;
    std::memset(&firmware, 0, sizeof firmware);
    if (elf_read_firmware(elfPath.c_str(), &firmware) != 0) throw std::runtime_error("cannot read " + elfPath);
    avr_load_firmware(avr_, &firmware);
  }
  avr_->state = cpu_Running;
  // An ELF without an .mmcu section leaves the frequency at 0.
  avr_->frequency = frequency;
}

SimavrMachine::~SimavrMachine() {
  if (avr_) avr_terminate(avr_);
}

int64_t SimavrMachine::Step() {
  uint64_t before = avr_->cycle;
  avr_run(avr_);
  return static_cast<int64_t>(avr_->cycle - before);
}

void SimavrMachine::Run(uint64_t cycles) {
  // Overshoot is not made up later: Run(3) over two-cycle instructions ends at cycle 4, and the
  // next Run counts from there.
  uint64_t end = avr_->cycle + cycles;
  while (avr_->cycle < end) Step();
}

// Simavr counts the program counter in bytes: 0x200 is word 0x100.
uint32_t SimavrMachine::Pc() const { return avr_->pc / 2; }
void SimavrMachine::SetPc(uint32_t wordAddress) { avr_->pc = wordAddress * 2; }
// The registers r0 to r31 are the first 32 bytes of data memory.
uint8_t SimavrMachine::Reg(int n) const { return avr_->data[n]; }
void SimavrMachine::SetReg(int n, uint8_t value) { avr_->data[n] = value; }

uint8_t SimavrMachine::Sreg() const {
  uint8_t value = 0;
  // Simavr keeps one byte per flag; sreg[1] and sreg[7] set give 0x82.
  for (int i = 0; i < 8; ++i) value = static_cast<uint8_t>(value | ((avr_->sreg[i] ? 1 : 0) << i));
  return value;
}

void SimavrMachine::SetSreg(uint8_t value) {
  for (int i = 0; i < 8; ++i) avr_->sreg[i] = (value >> i) & 1;
  // Keeps the memory-mapped copy of SREG in step with the separate flags.
  avr_->data[0x5F] = value;
}

uint16_t SimavrMachine::Sp() const { return static_cast<uint16_t>(avr_->data[0x5D] | (avr_->data[0x5E] << 8)); }
uint64_t SimavrMachine::Cycle() const { return avr_->cycle; }

void SimavrMachine::PutWord(uint32_t wordAddress, uint16_t word) {
  // Low byte first: 0x940C at word 1 puts 0x0C in flash[2] and 0x94 in flash[3].
  avr_->flash[wordAddress * 2] = static_cast<uint8_t>(word);
  avr_->flash[wordAddress * 2 + 1] = static_cast<uint8_t>(word >> 8);
}

std::string FixtureElf(const char* name) { return std::string(DALV_FIXTURES_DIR) + "/avr/" + name + ".elf"; }

}  // namespace avr_reference
