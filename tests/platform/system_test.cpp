// Platform folders (the program's folder and the current folder) and the ANSI code page.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/fixtures.h"

TEST(Platform, Folders) {
  std::u16string program = GetProgramFolder();
  ASSERT_FALSE(program.empty());
  EXPECT_NE(program.back(), u'\\');
  EXPECT_NE(program.back(), u'/');
  // The current folder belongs to the whole process, so it is saved here and put back below.
  std::u16string before = GetCurrentFolder();
  ASSERT_TRUE(SetCurrentFolder(program.c_str()));
  EXPECT_EQ(GetCurrentFolder(), program);
  EXPECT_TRUE(SetCurrentFolder(before.c_str()));
  EXPECT_FALSE(SetCurrentFolder(u"/no/such/folder/at/all"));
}

TEST(Conversions, UnicodeBytesToAnsi) {
  size_t length = 99;
  const char16_t withMark[] = {0xFEFF, u'a', u'b', 0};
  // The size counts bytes: 6 is the mark and two letters, without the terminator. The caller frees
  // the result.
  char* ansi = UnicodeBytesToAnsi(withMark, 6, &length);
  ASSERT_NE(ansi, nullptr);
  EXPECT_STREQ(ansi, "ab");
  std::free(ansi);
  EXPECT_EQ(length, 2u);
  // Two bytes hold only the mark: null comes back and the length goes from 2 to 0.
  EXPECT_EQ(UnicodeBytesToAnsi(withMark, 2, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(UnicodeBytesToAnsi(nullptr, 4, &length), nullptr);
}
