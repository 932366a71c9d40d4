// The script text's Windows-1251 conversion: Python's codec for every byte, and the round trip.
#include "script/script_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/text.h"
#include "support/fixtures.h"

TEST(ScriptText, EveryByteMatchesPythonsCodecAndComesBack) {
  std::ifstream table(Utf8(FixturePath("codecs/cp1251_decode.txt")));
  ASSERT_TRUE(table.good());
  std::string all;
  int checked = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    unsigned byte = 0, python = 0;
    std::istringstream(line) >> std::hex >> byte >> python;
    if (byte == 0) continue;
    // 0x98 is undefined in the code page: it stands for itself.
    const char16_t want = python == 0xFFFF ? static_cast<char16_t>(byte) : static_cast<char16_t>(python);
    EXPECT_EQ(ScriptByteToChar(static_cast<unsigned char>(byte)), want) << std::hex << byte;
    EXPECT_EQ(ScriptCharToByte(want), static_cast<int>(byte)) << std::hex << byte;
    all.push_back(static_cast<char>(byte));
    ++checked;
  }
  EXPECT_EQ(checked, 255);
  EXPECT_EQ(ScriptByteToChar(0x98), char16_t(0x98));
  const std::u16string wide = ScriptTextToWide(all.c_str());
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(WideToScriptText(wide.c_str()), all);
}

TEST(ScriptText, SignsTheSystemsTableLosesSurvive) {
  const std::u16string signs = u"«x» € § © ® ± № µ ‰ ™ Ђ ў";
  const std::string bytes = WideToScriptText(signs.c_str());
  EXPECT_EQ(ScriptTextToWide(bytes.c_str()), signs);
  // The system's own conversion drops some of them: the reason this pair exists.
  char* lossy = WideToCp1251(signs.c_str());
  EXPECT_LT(std::string(lossy).size(), bytes.size());
  std::free(lossy);
}

TEST(ScriptText, CharactersOutsideTheCodePageAreDroppedAndZeroEnds) {
  const char16_t text[] = {u'a', 0x4E2D, u'б', 0xD83D, 0xDE00, u'c', 0, u'd', 0};
  EXPECT_EQ(WideToScriptText(text), std::string("a\xE1" "c"));
  EXPECT_EQ(WideToScriptText(text, 8), std::string("a\xE1" "c"));  // a length does not pass the zero
  EXPECT_EQ(ScriptTextToWide(nullptr), u"");
  EXPECT_EQ(WideToScriptText(nullptr), "");
  EXPECT_EQ(ScriptCharToByte(0), -1);
}
