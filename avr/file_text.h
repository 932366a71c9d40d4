// Whole files of the AVR readers (HEX, map, part description) read into memory by UTF-16 path.
#pragma once
#include <cstdint>
#include <string>

namespace avr {

// The file's bytes; false when it cannot be opened, is larger than maxSize or cannot be read in
// full.
bool ReadFileText(const char16_t* path, int64_t maxSize, std::string& text);

}  // namespace avr
