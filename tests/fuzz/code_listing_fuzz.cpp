// Fuzz target: the code view's marking over random program memory and symbol tables, then its
// hit test at every x of every line and the hint of each hit. Input: the number of program words,
// the known data size, a text-width scale, the symbol count, then per symbol a kind, a value and a
// short name, and the rest as program words.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "avr/avr.h"
#include "avr/code_listing.h"

namespace {

constexpr uint32_t kMaxWords = 16;
constexpr int kMaxSymbols = 8;
constexpr int kNameLength = 6;
constexpr int kWidestX = 460;
// Names made of the characters the operand rules look at.
constexpr char kNameAlphabet[] = "r0123456789x()_ ,:aZ";

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<avr::AVR> core = std::make_unique<avr::AVR>();
  Reader in(data, size);
  core->flashWords = in.Byte() % (kMaxWords + 1);
  core->sramSize = static_cast<uint32_t>(in.Byte()) * 16;
  const int scale = 1 + in.Byte() % 9;
  core->symbols.Clear();
  const int symbols = in.Byte() % (kMaxSymbols + 1);
  for (int i = 0; i < symbols; ++i) {
    const int32_t kind = in.Byte() % 4;
    uint32_t value = 0;
    for (int b = 0; b < 4; ++b) value |= static_cast<uint32_t>(in.Byte()) << (8 * b);
    char name[kNameLength + 1] = {};
    const int length = 1 + in.Byte() % kNameLength;
    for (int k = 0; k < length; ++k) name[k] = kNameAlphabet[in.Byte() % (sizeof kNameAlphabet - 1)];
    core->symbols.Add(kind, name, static_cast<int32_t>(value));
  }
  for (uint32_t w = 0; w < kMaxWords + 2; ++w) core->flash[w] = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
  core->pc = in.Byte() % (kMaxWords + 2);
  for (uint8_t& r : core->r) r = in.Byte();

  avr::LineFlags flags = avr::MarkInstructions(core->flash, core->flashWords, core->symbols);
  flags.Toggle(core->pc, avr::kLineBreakpoint);
  auto width = [scale](const char* text) { return static_cast<int>(std::strlen(text)) * scale; };
  for (uint32_t line = 0; line <= core->flashWords; ++line) {
    const int y = static_cast<int>(line) * avr::listing::kLineHeight + 1;
    for (int x = -1; x < kWidestX; ++x) {
      const avr::DisasmHit hit = avr::HitTestListing(*core, flags, 0, x, y, width);
      if (hit.kind == avr::HitRegister && (hit.value < 0 || hit.value > 31)) __builtin_trap();
      if ((hit.kind == avr::HitBreakpoint || hit.kind == avr::HitProgramCounter) && hit.value != static_cast<int32_t>(line))
        __builtin_trap();
      if (hit.kind != avr::HitNone && avr::HintFor(hit, *core, flags).text.empty()) __builtin_trap();
    }
  }
  return 0;
}
