// The code window's text: line ends, the Windows-1251 program as UTF-16, the save filter, and the
// saved file through the safe writer.
#include "codegen/code_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "platform/file.h"
#include "platform/safe_write.h"
#include "support/fixtures.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(CodeViewerText, EveryLoneLineEndBecomesCrLf) {
  struct Case {
    const char* name;
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {"CR LF kept", u"a\r\nb\r\n", u"a\r\nb\r\n"},
      {"lone LF", u"a\nb", u"a\r\nb"},
      {"lone CR", u"a\rb", u"a\r\nb"},
      {"LF CR is two breaks", u"a\n\rb", u"a\r\n\r\nb"},
      {"LF LF", u"; x\n\n\tneg", u"; x\r\n\r\n\tneg"},
      {"CR CR LF", u"a\r\r\nb", u"a\r\n\r\nb"},
      {"ends in CR", u"a\r", u"a\r\n"},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) EXPECT_TRUE(codegen::ToCrLfLineEnds(c.text) == c.expected) << c.name;
}

TEST(CodeViewerText, ProgramBytesAreReadAsWindows1251) {
  // "// Код\n\r" in Windows-1251, as a generator writes it.
  const char program[] = "// \xCA\xEE\xE4\n\r\tx;";
  EXPECT_TRUE(codegen::CodeViewerText(program) == u"// Код\r\n\r\n\tx;");
  EXPECT_TRUE(codegen::CodeViewerText(nullptr).empty());
}

TEST(CodeViewerText, FilterNamesTheExtensionTwice) {
  const std::u16string filter = codegen::CodeFileFilter(u"c");
  const char16_t expected[] = u"c-файлы\0*.c\0Все файлы (*.*)\0*.*\0";
  EXPECT_TRUE(filter == std::u16string(expected, std::size(expected) - 1));
}

TEST(CodeViewerSave, SavesAnsiBytesAndKeepsTheOldFileOnFailure) {
  const std::u16string path = ScratchPath(u"code.c");
  const std::u16string text = u"// Код\r\nint x;\r\n";
  ASSERT_TRUE(codegen::SaveCodeFile(path.c_str(), text.c_str(), text.size()));
  // The ANSI code page: Windows-1251 here and under a Russian Windows; Wine's default is 1252,
  // which has no Cyrillic letters.
#ifdef _WIN32
  const std::string word = GetACP() == 1251 ? "\xCA\xEE\xE4" : "???";
#else
  const std::string word = "\xCA\xEE\xE4";
#endif
  EXPECT_EQ(ReadFileBytes(path), "// " + word + "\r\nint x;\r\n");
  ASSERT_TRUE(codegen::SaveCodeFile(path.c_str(), u"", 0));
  EXPECT_EQ(ReadFileBytes(path), "") << "an empty text saves an empty file";

  EXPECT_FALSE(codegen::SaveCodeFile(ScratchPath(u"no-such-folder/x.c").c_str(), text.c_str(), text.size()));
  DeleteFileAt(path.c_str());
}

// A character typed into the code that Windows-1251 lacks is named with its line before any file is
// asked for: the save wrote '?' for it.
TEST(CodeViewerSave, RefusesACharacterTheFileCannotHold) {
  const std::u16string text = u"int x;\r\nint y = 1; // \u4E2D\r\n";
  EXPECT_EQ(Utf8(codegen::CodeFileRefusal(text.c_str(), text.size())),
            Utf8(u"Код не сохранён: символа \"\u4E2D\" (U+4E2D) нет в кодировке Windows-1251 (строка 2)"));
  const std::u16string plain = u"int x; // Код «§»\r\n";
  EXPECT_EQ(codegen::CodeFileRefusal(plain.c_str(), plain.size()), u"");
  EXPECT_EQ(codegen::CodeFileRefusal(text.c_str(), 8), u"") << "only the units given are read";
}

TEST(SafeWriter, ReplacesTheTargetOnlyAfterACompleteWrite) {
  const std::u16string path = ScratchPath(u"safe.bin");
  ASSERT_EQ(WriteFileSafely(path.c_str(), "new", 3), SafeWriteResult::Ok) << "a new name";
  EXPECT_EQ(ReadFileBytes(path), "new");
  ASSERT_EQ(WriteFileSafely(path.c_str(), "longer", 6), SafeWriteResult::Ok) << "over a file";
  EXPECT_EQ(ReadFileBytes(path), "longer");
  EXPECT_FALSE(FileExists((path + u".tmp").c_str()));

  EXPECT_EQ(WriteFileSafely(u"", "x", 1), SafeWriteResult::CreateFailed);
  EXPECT_EQ(WriteFileSafely(path.c_str(), nullptr, 1), SafeWriteResult::CreateFailed);
  EXPECT_EQ(WriteFileSafely(path.c_str(), "x", -1), SafeWriteResult::CreateFailed);
  EXPECT_EQ(ReadFileBytes(path), "longer");
  DeleteFileAt(path.c_str());
}

}  // namespace
