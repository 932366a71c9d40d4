// Named limits of the AVR simulation: memory sizes, table sizes and the bounds every reader of
// firmware, symbol and part-description files keeps.
#pragma once
#include <cstddef>
#include <cstdint>

namespace avr {
namespace limits {

// ---- Memories of the simulated microcontroller

// Data space: 16-bit addresses; every data address is taken modulo this size.
constexpr uint32_t kDataSize = 0x10000;
// Program memory in 16-bit words (a 17-bit word address); pc wraps at this size.
constexpr uint32_t kFlashWords = 0x20000;
// Byte addresses of ELPM wrap at twice the program memory.
constexpr uint32_t kFlashBytes = 2 * kFlashWords;
constexpr uint32_t kEepromSize = 4096;
// Largest program memory still addressed with a 16-bit pc: up to it return addresses take two
// bytes, above it three (and one more clock wherever they are pushed or popped).
constexpr uint32_t kMaxTwoByteReturnWords = 0x10000;

// The I/O and extended I/O registers of every part lie below this data address: until a part
// description names its modules' registers (AVR::NoteRegister), a write there may concern one.
constexpr uint32_t kIoSpaceEnd = 0x200;
// Data addresses below this carry register hooks (0x135 = UBRR3H of the largest parts).
constexpr uint32_t kHookCount = 310;

// Package pins are numbered 1..kMaxPins; arrays indexed by pin number hold kMaxPins + 1 entries.
constexpr int kMaxPins = 256;
constexpr int kMaxVectors = 256;

// Sizes the core starts with, before a part description is read.
constexpr uint32_t kDefaultSramSize = 2048;
constexpr uint32_t kDefaultFlashWords = 8192;
constexpr uint32_t kDefaultEepromSize = 512;
constexpr double kDefaultVcc = 5.0;
constexpr double kDefaultFrequency = 1000000.0;

// BREAK halts the core by owing this many clocks; only a reset ends it.
constexpr int32_t kHaltClocks = 2147483647;

// ---- Part-description reader

// Tag-name buffers (terminator included): 31 characters while walking, 63 in the skipping loops.
constexpr int kTagBuffer = 32;
constexpr int kSkipTagBuffer = 64;
// Text buffers (terminator included).
constexpr int kPackagesText = 512;
constexpr int kPackageName = 32;
constexpr int kPinNameText = 512;
constexpr int kAltNameText = 64;
constexpr int kVectorName = 32;
constexpr int kModuleId = 48;
constexpr int kNumberText = 64;
// Elements of a part description's module list that are read: the largest parts have about 25
// modules; a text of thousands of module elements is hostile, and the ones past this are passed
// over (each module costs more memory than its element's text).
constexpr int kMaxModules = 64;
// Deepest nesting of elements in a part description (a part file nests about six levels): the
// check that closing tags match their opening tags keeps no more open names than this.
constexpr size_t kMaxPartDepth = 256;
// Largest part-description file read whole into memory.
constexpr int64_t kMaxPartFileSize = 16 * 1024 * 1024;

// ---- Map files

// A map line longer than this is read as several lines.
constexpr int kMapLine = 511;
constexpr int kMapWord = 255;
// The symbol table grows in blocks of this many entries.
constexpr int32_t kSymbolBlock = 128;
// Largest map file read whole into memory.
constexpr int64_t kMaxMapFileSize = 64 * 1024 * 1024;
// Largest HEX file read whole into memory (a full 256 KB image takes under 1 MB of text).
constexpr int64_t kMaxHexFileSize = 64 * 1024 * 1024;

// ---- The AVR block

// Highest clock a block runs at: a step of the largest size (a thousand clocks) stays short, and a
// damaged record cannot ask for more clocks per step than a run could ever finish.
constexpr double kMaxFrequency = 100e6;
// Ranges of the symbol values a block record may hold, by kind: registers, data addresses
// (kinds 1 and 3), program word addresses.
constexpr int32_t kMaxRegisterSymbol = 31;
constexpr int32_t kMaxDataSymbol = 0xFFFF;
constexpr int32_t kMaxCodeSymbol = 0x1FFFF;
// Bytes the debugger shows for one data symbol at most: the whole data space.
constexpr int64_t kMaxSymbolSize = 0x10000;
// Characters of a variable's value text in the debugger's lists: the bytes that fit whole, so a
// large variable costs no more than a short line.
constexpr int kMaxVariableText = 512;

}  // namespace limits
}  // namespace avr
