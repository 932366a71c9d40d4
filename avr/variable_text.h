// The debugger's value text of a data-segment variable: its bytes in address order, "0x1F, 0x20".
#pragma once
#include <cstdint>
#include <string>

// The `size` bytes from `address` of the data space `data`, each "0x%02X", joined by ", ". A byte at
// or beyond `sramSize` (or below 0) is not read and shows as "??". Only whole items are written, up
// to limits::kMaxVariableText characters; a size of 0 or below gives "".
std::u16string FormatVariableValue(const uint8_t* data, uint32_t sramSize, int64_t address, int64_t size);
