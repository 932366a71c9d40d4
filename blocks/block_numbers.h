// The texts of numbers drawn on blocks, shared by the pictures and by the engine where it fits a
// block to its picture.
#pragma once
#include <cstddef>
#include <string>

namespace blk {

// Number texts drawn on blocks hold this many characters, or kLongNumberText where a block's
// drawing asks for more.
constexpr size_t kNumberText = 32;
constexpr size_t kLongNumberText = 40;

// `FormatBlockNumber` of x cut to `size` characters (terminator included).
std::u16string BlockNumberText(double x, size_t size = kNumberText);

}  // namespace blk
