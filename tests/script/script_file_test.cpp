// Script files: the path rules every script file access goes through (network names, the length
// limit) and the size limit of an included file.
#include "script/script_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script/engine.h"
#include "script/limits.h"
#include "support/script_builtins.h"

namespace {

// A scratch path a script string can hold: forward slashes only (Windows takes them too).
std::string ScriptScratchPath(const char* name) {
  std::string path = ::testing::TempDir() + name;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(ScriptPaths, NetworkAndDeviceNamespacesAreRefused) {
  const char* const refused[] = {"\\\\server\\share\\x.i", "//server/share/x.i", "\\\\?\\C:\\x.i", "\\\\.\\COM1",
                                 "/\\server\\x.i"};
  for (const char* path : refused) EXPECT_EQ(ScriptResolvePath(nullptr, path), u"") << path;
  // A folder that is itself a network name refuses every relative path under it.
  EXPECT_EQ(ScriptResolvePath("\\\\server\\share\\", "x.i"), u"");
  EXPECT_EQ(ScriptResolvePath("//server/", "x.i"), u"");
  EXPECT_EQ(Narrow(ScriptResolvePath("lib/", "x.i")), "lib/x.i");
}

// A path is script text: its bytes read as the editor showed them ("§" is 0xA7, not 'Ї').
TEST(ScriptPaths, PathsReadTheScriptsCodePage) {
  EXPECT_EQ(ScriptResolvePath("lib/", "\xA7\x88\xE6.i"), u"lib/§€ж.i");
}

// A path longer than the limit is refused whole, never cut to a shorter one that may exist.
TEST(ScriptPaths, OverLongPathsAreRefusedNotCut) {
  const std::string longest(script_limits::kMaxIncludePath - 2, 'a');
  EXPECT_EQ(Narrow(ScriptResolvePath(nullptr, (longest + ".i").c_str())), longest + ".i");
  EXPECT_EQ(ScriptResolvePath(nullptr, (longest + "a.i").c_str()), u"");
  // The joined path counts: folder and name each within the limit, together beyond it.
  const std::string half(script_limits::kMaxIncludePath / 2 + 1, 'b');
  EXPECT_EQ(ScriptResolvePath((half + "/").c_str(), half.c_str()), u"");

  // The file a cut would name exists, and still the longer path finds nothing.
  const std::string folder = ScriptScratchPath("");
  std::string existing = folder + std::string(script_limits::kMaxIncludePath - folder.size(), 'c');
  ASSERT_EQ(existing.size(), script_limits::kMaxIncludePath);
  FILE* file = std::fopen(existing.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("r = 1;", file);
  std::fclose(file);
  script_test::CapturingConsole console;
  CScriptEngine engine;
  CScriptFile exact(&engine), longer(&engine);
  EXPECT_TRUE(exact.Load(existing.c_str()));
  engine.errorFlag = false;
  EXPECT_FALSE(longer.Load((existing + "cc").c_str()));
  EXPECT_EQ(longer.text, nullptr);
  std::remove(existing.c_str());
}

// An included file may hold at most 64 MiB; one byte more is refused before anything is read.
TEST(ScriptFiles, SizeLimitOfAnIncludedFile) {
  const std::string path = ScriptScratchPath("dalv_script_size_test.i");
  for (int64_t size : {script_limits::kMaxScriptFileSize, script_limits::kMaxScriptFileSize + 1}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Zeros after a short text: the text ends at the first of them, as every script text does.
    std::fputs("r = 1;", file);
    ASSERT_EQ(std::fseek(file, static_cast<long>(size - 1), SEEK_SET), 0);
    std::fputc(0, file);
    std::fclose(file);
    script_test::CapturingConsole console;
    CScriptEngine engine;
    CScriptFile script(&engine);
    const bool fits = size <= script_limits::kMaxScriptFileSize;
    EXPECT_EQ(script.Load(path.c_str()), fits) << size;
    EXPECT_EQ(engine.errorFlag, !fits) << size;
    if (fits) {
      EXPECT_EQ(std::string(script.text), "r = 1;");
    } else {
      // Loaded with no script running: no place to name.
      EXPECT_EQ(console.output, "Can't alloc memory for file \"" + path + "\"! Unkhown place!\r\n");
    }
  }
  std::remove(path.c_str());
}

}  // namespace
