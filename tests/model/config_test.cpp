// The settings file: the line rules, newest entry first, a missing file; the program folder cut.
#include "model/config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "support/fixtures.h"

namespace {

// Writes short settings texts to a scratch file, loads them through CConfig and compares the
// linked list of entries with expectations worked out by hand. A test that writes a file also
// deletes it at its end. Cutting a path to its folder is checked separately, on strings alone.
std::u16string WriteConfig(const char* text) {
  std::u16string path = ScratchPath(u"config.txt");
  FILE* f = OpenFile(path.c_str(), "wb");
  std::fputs(text, f);
  std::fclose(f);
  return path;
}

TEST(Config, LineRules) {
  std::u16string path = WriteConfig(
      "x=1\n"
      "; comment=no\n"
      "\n"
      "word\n"
      "two words\n"
      "step = 0.01 \r\n"
      "a=b=c\n"
      "key =\n"
      " lead=1\n"
      "x=2");
  CConfig config(path.c_str());
  config.Load();
  struct Case {
    // Ten lines give six entries: the comment, the blank line and the two lines without "=" leave
    // none. " lead=1" gets an empty key, and "key =" a null value.
    const char* key;
    const char* value;
  } expected[] = {{"x", "2"}, {"", "1"}, {"key", nullptr}, {"a", "b=c"}, {"step", "0.01 "}, {"x", "1"}};
  const ConfigEntry* e = config.first;
  for (const Case& c : expected) {
    ASSERT_NE(e, nullptr) << c.key;
    EXPECT_STREQ(e->key, c.key);
    if (c.value)
      EXPECT_STREQ(e->value, c.value) << c.key;
    else
      EXPECT_EQ(e->value, nullptr) << c.key;
    EXPECT_EQ(e->flag, 0);
    e = e->next;
  }
  EXPECT_EQ(e, nullptr);
  EXPECT_STREQ(config.Find("x")->value, "2");
  DeleteFileAt(path.c_str());
}

TEST(Config, LongLinesAreReadInPieces) {
  std::string text = "k=" + std::string(600, 'v') + "\n";
  std::u16string path = WriteConfig(text.c_str());
  CConfig config(path.c_str());
  config.Load();
  ASSERT_NE(config.first, nullptr);
  EXPECT_EQ(config.first->next, nullptr);  // the 91-byte rest has no '=' and is skipped
  // The first piece holds 511 characters: "k=" and 509 of the 600 letters.
  EXPECT_EQ(std::strlen(config.first->value), 509u);
  DeleteFileAt(path.c_str());
}

TEST(Config, MissingFileGivesNoEntries) {
  CConfig config(ScratchPath(u"absent.txt").c_str());
  config.Load();
  EXPECT_EQ(config.first, nullptr);
}

TEST(Config, ProgramFolder) {
  struct Case {
    const char16_t* path;
    const char16_t* folder;
  } cases[] = {{u"C:\\Tools\\prog.exe", u"C:\\Tools"}, {u"/opt/dalv/prog", u"/opt/dalv"}, {u"prog.exe", u""},
               {u"C:prog.exe", u"C"}, {u"a|b", u"a"}};
  // The cut falls at the last separator, which is dropped too; "prog.exe" has none and gives an
  // empty folder.
  for (const Case& c : cases) EXPECT_EQ(CutToFolder(c.path), c.folder);
}

}  // namespace
