// Intel HEX firmware into the program memory of a simulated AVR.
#pragma once
#include <cstddef>
#include <cstdint>

namespace avr {

class AVR;

// Empties the symbol table, then stores the data records of the text into `flash` (even byte
// addresses are the low bytes of words); words the text does not cover keep their contents.
// Extended segment (02) and linear (04) address records move the following data; bytes at or
// beyond 2 * flashWords are dropped; a line ends at LF, CR LF or a CR alone; checksums are not
// checked and the end-of-file record does not end the text. False for a null text or a
// malformed record (the records before it stay stored); true otherwise, also for an empty text.
bool LoadHexText(AVR& avr, const char* text, size_t length);
// The records alone into a program image of `flashWords` words (at most limits::kFlashWords), by
// the same rules: a reload fills a copy first, so a damaged file leaves the program as it was.
bool LoadHexImage(uint16_t* flash, uint32_t flashWords, const char* text, size_t length);
// The same over a whole file; false when it cannot be read.
bool LoadHexFile(AVR& avr, const char16_t* path);

}  // namespace avr
