// The value text of a debugger variable: byte order, the separator, bytes beyond the SRAM, and the
// length limit of a huge variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avr/limits.h"
#include "avr/variable_text.h"

namespace {

TEST(VariableText, BytesInAddressOrder) {
  std::vector<uint8_t> data(0x100);
  data[0x60] = 0x1F;
  data[0x61] = 0x12;
  data[0x62] = 0x34;
  data[0xFF] = 0xAB;
  struct Case {
    const char* name;
    int64_t address, size;
    uint32_t sramSize;
    std::u16string text;
  } cases[] = {
      {"one byte", 0x60, 1, 0x100, u"0x1F"},
      {"two bytes", 0x61, 2, 0x100, u"0x12, 0x34"},
      {"the last byte of the SRAM, then one beyond it", 0xFF, 2, 0x100, u"0xAB, ??"},
      {"wholly beyond the SRAM", 0x60, 2, 0x60, u"??, ??"},
      {"below address 0", -1, 2, 0x100, u"??, 0x00"},
      {"no bytes", 0x60, 0, 0x100, u""},
      {"a negative size", 0x60, -5, 0x100, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatVariableValue(data.data(), c.sramSize, c.address, c.size), c.text) << c.name;
}

TEST(VariableText, HugeVariableStopsAtTheLimitWithWholeItems) {
  std::vector<uint8_t> data(avr::limits::kDataSize, 0x5A);
  for (int64_t size : {avr::limits::kMaxSymbolSize, int64_t{1} << 62}) {
    // The first item takes 4 characters and each further one 6, so n items take 6n - 2. A length
    // less than 6 below the limit means that no further whole item would fit.
    const std::u16string text = FormatVariableValue(data.data(), avr::limits::kDataSize, 0, size);
    EXPECT_LE(text.size(), static_cast<size_t>(avr::limits::kMaxVariableText)) << size;
    EXPECT_GT(text.size(), static_cast<size_t>(avr::limits::kMaxVariableText) - 6) << size;
    EXPECT_EQ(text.substr(text.size() - 6), u", 0x5A") << "the last item is whole";
  }
}

}  // namespace
