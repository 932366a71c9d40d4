// One membership function as the bytes of its clipboard block: the ".fis" type name of its kind,
// a 0 byte, then every parameter row as an IEEE binary64, little-endian, unaligned. The name is
// not carried.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzy/system.h"

namespace fuzzy {

// The block of `function`: type name, 0, rows in order (L + 1 + 8·rows bytes).
std::vector<uint8_t> WriteMFClipboardBlock(const MembershipFunction& function);

// A new unnamed function from a block of `size` bytes, adapted to the system's inputs, or null.
// The block comes from any program: the type name is at most kFisTypeNameLength bytes before its
// 0, only whole rows are read, and no more than the function has. A block without a 0 in reach,
// with an unknown type name or with a row that is not finite gives null (a NaN parameter would
// make the scheme save a record that does not load), and `refusal` (may be null) then receives
// the paste's words naming the first thing wrong: the missing name, the unknown one, the row.
MembershipFunction* ReadMFClipboardBlock(const uint8_t* data, size_t size, const FuzzySystem& system,
                                         std::u16string* refusal = nullptr);

// The paste's words for a block the clipboard did not give.
constexpr char16_t kMFClipboardNoData[] =
    u"Не удалось вставить функцию принадлежности: буфер обмена не отдал её данных.";

}  // namespace fuzzy
