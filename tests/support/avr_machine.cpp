// Helpers of the AVR tests.
#include "support/avr_machine.h"

#include <cstring>

#include "avr/hex.h"
#include "avr/io_module.h"
#include "avr/symbols.h"
#include "platform/system.h"
#include "support/fixtures.h"

namespace avr_test {

std::unique_ptr<avr::AVR> MakeAvr() {
  auto a = std::make_unique<avr::AVR>();
  a->Reset();
  a->SetSP(0x08FF);
  return a;
}

// The index is masked to 17 bits, so words that run past 0x1FFFF continue at word 0.
void Put(avr::AVR& a, uint32_t address, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) a.flash[address++ & 0x1FFFF] = w;
}

// The first clock runs unconditionally, since clocksLeft may be zero between instructions. The cap
// of 100 ends a wait that never finishes, so a result of 100 may mean the instruction is still in
// progress.
int RunInstruction(avr::AVR& a) {
  int clocks = 0;
  do {
    avr::ExecuteClock(a);
    ++clocks;
  } while (a.clocksLeft > 0 && clocks < 100);
  return clocks;
}

bool LoadFixtureHex(avr::AVR& a, const char* name) {
  std::string text = ReadFileBytes(FixturePath((std::string("avr/") + name + ".hex").c_str()));
  return !text.empty() && avr::LoadHexText(a, text.data(), text.size());
}

int64_t RunToEndLoop(avr::AVR& a, int64_t maxInstructions) {
  for (int64_t n = 0; n < maxInstructions; ++n) {
    uint32_t before = a.pc;
    RunInstruction(a);
    // The jump that loops is counted too: if the first instruction jumps to itself, the result is
    // 1.
    if (a.pc == before) return n + 1;
  }
  return -1;
}

std::u16string PartDescriptionPath(const char* device) {
  std::u16string path = GetProgramFolder();
#ifdef _WIN32
  path += u"\\AVR\\";
#else
  path += u"/AVR/";
#endif
  return path + U16(device) + u".xml";
}

int32_t CodeLabel(const avr::AVR& a, const char* name) {
  for (int32_t i = 0; i < a.symbols.count; ++i)
    if (a.symbols.entries[i].kind == avr::kSymbolCode && std::strcmp(a.symbols.entries[i].name, name) == 0)
      return a.symbols.entries[i].value;
  return -1;
}

int32_t FixtureDataSymbol(const char* fixture, const char* symbol) {
  std::string text = ReadFileBytes(FixturePath((std::string("avr/") + fixture + ".map").c_str()));
  avr::MapSymbolTable table;
  avr::LoadMapText(table, text.data(), text.size());
  for (int32_t i = 0; i < table.count; ++i)
    if (table.entries[i].kind == avr::kSymbolData && std::strcmp(table.entries[i].name, symbol) == 0) return table.entries[i].value;
  return -1;
}

// Returns null when the part description or the named firmware fails to load.
std::unique_ptr<avr::AVR> MakeDevice(const char* device, const char* firmware) {
  auto a = std::make_unique<avr::AVR>();
  if (!a->LoadPartDescriptionFile(PartDescriptionPath(device).c_str())) return nullptr;
  if (firmware && !LoadFixtureHex(*a, firmware)) return nullptr;
  a->Reset();
  return a;
}

// The whole list advances by one clock before any module sees the next, which keeps the modules in
// step.
void TickModules(avr::AVR& a, int clocks) {
  for (int i = 0; i < clocks; ++i)
    for (avr::IO_Module* m = a.modules; m; m = m->next) m->Tick();
}

// With 16 clocks a bit and the falling edge at clock 0, data bits are read at clocks 24 to 136 and
// the stop bit at 152.
void UartDecoder::Sample(bool high) {
  if (frameStart_ < 0) {
    if (wasHigh_ && !high) {
      frameStart_ = clock_;
      bitsRead_ = 0;
      value_ = 0;
    }
  } else if (clock_ - frameStart_ == static_cast<int64_t>(bitClocks_) * (bitsRead_ + 1) + bitClocks_ / 2) {
    // Bits 1..8 are data, bit 9 the stop bit.
    if (++bitsRead_ <= 8) {
      // The least significant bit arrives first.
      value_ |= (high ? 1 : 0) << (bitsRead_ - 1);
    } else {
      // A low stop bit is counted, yet the byte is still stored.
      if (!high) ++framingErrors;
      bytes += static_cast<char>(value_);
      frameStart_ = -1;
    }
  }
  // Updated within frames too, so after a low stop bit the line must go high before another frame
  // can start.
  wasHigh_ = high;
  ++clock_;
}

}  // namespace avr_test
