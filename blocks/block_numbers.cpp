// Number texts drawn on blocks.
#include "blocks/block_numbers.h"

#include <vector>

#include "model/block.h"

namespace blk {

std::u16string BlockNumberText(double x, size_t size) {
  std::vector<char16_t> buffer(size, 0);
  FormatBlockNumber(buffer.data(), size, x);
  return std::u16string(buffer.data());
}

}  // namespace blk
