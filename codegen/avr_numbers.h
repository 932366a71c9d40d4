// Constants as the AVR generator writes them: truncated toward zero, then cut to a signed byte or
// a signed 16-bit word.
#pragma once
#include <cmath>
#include <cstdint>

#include "codegen/text_format.h"

namespace codegen {

inline int32_t AvrByte(double v) { return static_cast<int8_t>(static_cast<uint8_t>(TruncateToInt(v) & 0xFF)); }
inline int32_t AvrByte(int32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF)); }
inline int32_t AvrWord(double v) { return static_cast<int16_t>(static_cast<uint16_t>(TruncateToInt(v) & 0xFFFF)); }
inline int32_t AvrWord(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

// A step threshold x compared as "top < x": whole inputs below x are those below its ceiling.
inline int32_t AvrThreshold(double x, bool word) { return word ? AvrWord(std::ceil(x)) : AvrByte(std::ceil(x)); }

}  // namespace codegen
