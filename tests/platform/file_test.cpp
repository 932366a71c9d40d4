// One file however its path is spelled: what the program compares before it opens a scheme that
// may already be open in a window.
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system.h"
#include "support/fixtures.h"

#ifndef _WIN32
#include <unistd.h>

#include "model/text.h"
#endif

namespace {

std::u16string FolderPart(const std::u16string& path) { return path.substr(0, path.find_last_of(u"\\/") + 1); }
std::u16string NamePart(const std::u16string& path) { return path.substr(path.find_last_of(u"\\/") + 1); }

#ifdef _WIN32
std::u16string Upper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}
std::u16string ForwardSlashes(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'\\') c = u'/';
  return text;
}
#endif

TEST(IsSameFile, OneFileThroughEverySpelling) {
  const std::u16string path = ScratchPath(u"same.dalv");
  const std::u16string other = ScratchPath(u"other.dalv");
  ASSERT_EQ(WriteFileSafely(path.c_str(), "x", 1), SafeWriteResult::Ok);
  ASSERT_EQ(WriteFileSafely(other.c_str(), "x", 1), SafeWriteResult::Ok);
  const std::u16string folder = FolderPart(path), name = NamePart(path);
  const std::u16string parent = folder.substr(0, folder.size() - 1);
  const std::u16string last = NamePart(parent);
  const std::u16string before = GetCurrentFolder();
  ASSERT_TRUE(SetCurrentFolder(parent.c_str()));
  struct Case {
    const char* what;
    std::u16string spelling;
    bool same;
  };
  std::vector<Case> cases = {
      {"as written", path, true},
      {"relative to the current folder", name, true},
      {"with . and ..", folder + u"." + folder.back() + u".." + folder.back() + last + folder.back() + name, true},
      {"relative with ..", u".." + std::u16string(1, folder.back()) + last + folder.back() + name, true},
      {"another file", other, false},
      {"a missing file", folder + u"missing.dalv", false},
      {"the folder", parent, false},
  };
#ifdef _WIN32
  cases.push_back({"forward slashes", ForwardSlashes(path), true});
  cases.push_back({"letter case", Upper(path), true});
#else
  const std::u16string link = folder + u"link-" + name;
  char* target = WideToUtf8(path.c_str());
  char* linkName = WideToUtf8(link.c_str());
  ASSERT_EQ(symlink(target, linkName), 0);
  std::free(target);
  std::free(linkName);
  cases.push_back({"through a link", link, true});
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameFile(path.c_str(), c.spelling.c_str()), c.same) << c.what;
    EXPECT_EQ(IsSameFile(c.spelling.c_str(), path.c_str()), c.same) << c.what << ", the other way";
  }
  EXPECT_FALSE(IsSameFile(path.c_str(), nullptr));
  EXPECT_FALSE(IsSameFile(nullptr, nullptr));
  EXPECT_FALSE(IsSameFile(u"", u""));
  ASSERT_TRUE(SetCurrentFolder(before.c_str()));
#ifndef _WIN32
  DeleteFileAt(link.c_str());
#endif
  DeleteFileAt(path.c_str());
  DeleteFileAt(other.c_str());
}

}  // namespace
