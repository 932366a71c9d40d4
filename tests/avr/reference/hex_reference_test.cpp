// HEX files from avr-objcopy and avra load to the image `avr-objcopy -I ihex -O binary` makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "avr/hex.h"
#include "avr/reference/tool_run.h"
#include "support/avr_machine.h"
#include "support/fixtures.h"

namespace {

// Each fixture's HEX file is converted to a flat binary by avr-objcopy and loaded into the core's
// flash, and the two are compared byte by byte.
TEST(AvrHexReference, ImagesEqualObjcopyBinary) {
  for (const char* name : {"crc16", "sprintf", "muldiv", "progmem", "recursion", "toggle", "echo", "busy", "blink"}) {
    std::string hex = std::string(DALV_FIXTURES_DIR) + "/avr/" + name + ".hex";
    std::string bin = avr_reference::ScratchFile((std::string(name) + ".bin").c_str());
    std::string output;
    // Gaps are filled with 0xff so that they compare equal to flash words the loader leaves
    // erased.
    ASSERT_TRUE(avr_reference::RunTool("avr-objcopy --gap-fill 0xff -I ihex -O binary " + hex + " " + bin, output)) << name;
    std::string image = ReadFileBytes(U16(bin.c_str()));
    std::remove(bin.c_str());
    ASSERT_FALSE(image.empty()) << name;
    auto a = avr_test::MakeAvr();
    ASSERT_TRUE(avr_test::LoadFixtureHex(*a, name)) << name;
    for (size_t i = 0; i < image.size(); ++i) {
      uint16_t word = a->flash[i / 2];
      // Flash words are little-endian: byte 5 is the high half of word 2.
      uint8_t byte = static_cast<uint8_t>(i & 1 ? word >> 8 : word);
      ASSERT_EQ(byte, static_cast<uint8_t>(image[i])) << name << " byte " << i;
    }
    // Rounding up skips a half-used last word: 5 bytes occupy words 0 to 2, so word 3 is checked.
    EXPECT_EQ(a->flash[(image.size() + 1) / 2], 0xFFFF) << name << ": nothing beyond the image";
  }
}

}  // namespace
