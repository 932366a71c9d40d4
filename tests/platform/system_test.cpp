// Platform folders: the program's folder and the current folder.
#include "platform/system.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

TEST(Platform, Folders) {
  std::u16string program = GetProgramFolder();
  ASSERT_FALSE(program.empty());
  EXPECT_NE(program.back(), u'\\');
  EXPECT_NE(program.back(), u'/');
  std::u16string before = GetCurrentFolder();
  ASSERT_TRUE(SetCurrentFolder(program.c_str()));
  EXPECT_EQ(GetCurrentFolder(), program);
  EXPECT_TRUE(SetCurrentFolder(before.c_str()));
  EXPECT_FALSE(SetCurrentFolder(u"/no/such/folder/at/all"));
}
