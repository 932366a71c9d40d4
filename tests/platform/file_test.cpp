// One file however its path is spelled, two files whatever their names share: what the program
// compares before it opens a scheme that may already be open in a window; and the stamp by which a
// save tells another program's change of the file.
#include "platform/file.h"
#include "platform/safe_write.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/system.h"
#include "support/file_links.h"
#include "support/fixtures.h"
#include "support/linux_commands.h"
#include "support/scratch_file_system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include "model/text.h"
#endif

namespace {

std::u16string FolderPart(const std::u16string& path) { return path.substr(0, path.find_last_of(u"\\/") + 1); }
std::u16string NamePart(const std::u16string& path) { return path.substr(path.find_last_of(u"\\/") + 1); }

std::u16string Upper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}

#ifdef _WIN32
std::u16string ForwardSlashes(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'\\') c = u'/';
  return text;
}
std::u16string ShortName(const std::u16string& path) {
  wchar_t shortPath[MAX_PATH] = {};
  const DWORD n = GetShortPathNameW(reinterpret_cast<const wchar_t*>(path.c_str()), shortPath, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::u16string(reinterpret_cast<const char16_t*>(shortPath)) : path;
}
// The folder in Wine's namespace of Linux paths, with its separator; empty outside Wine.
std::u16string LinuxFolder(const std::u16string& folder) {
  std::u16string path = LinuxNamespacePath(folder);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path;
}
#endif

// Writes the bytes into a new file; false when one of that name exists.
bool WriteNewFile(const std::u16string& path, const std::string& bytes) {
  FILE* file = CreateNewFile(path.c_str());
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return FlushAndCloseFile(file) && written;
}

// A folder made and removed by a test (the platform layer makes none).
bool MakeTestFolder(const std::u16string& path) {
#ifdef _WIN32
  return CreateDirectoryW(reinterpret_cast<const wchar_t*>(path.c_str()), nullptr) != FALSE;
#else
  char* narrow = WideToUtf8(path.c_str());
  const bool made = narrow && mkdir(narrow, 0777) == 0;
  std::free(narrow);
  return made;
#endif
}

bool RemoveTestFolder(const std::u16string& path) {
#ifdef _WIN32
  return RemoveDirectoryW(reinterpret_cast<const wchar_t*>(path.c_str())) != FALSE;
#else
  char* narrow = WideToUtf8(path.c_str());
  const bool removed = narrow && rmdir(narrow) == 0;
  std::free(narrow);
  return removed;
#endif
}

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
  cases.push_back({"short name", ShortName(path), true});
  cases.push_back({"the other file's short name", ShortName(other), false});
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

// Where a folder tells letter case apart (Linux, and Linux folders under Wine), two names that
// differ only in case are two files, each the same as itself.
TEST(IsSameFile, NamesThatDifferOnlyInCaseAreTwoFiles) {
  const std::u16string lower = ScratchPath(u"letter case.dalv");
  const std::u16string upper = FolderPart(lower) + Upper(NamePart(lower));
  ASSERT_TRUE(WriteNewFile(lower, "lower"));
#ifdef _WIN32
  const std::u16string linuxFolder = LinuxFolder(FolderPart(lower));
  if (linuxFolder.empty()) {
    DeleteFileAt(lower.c_str());
    GTEST_SKIP() << "no folder that tells letter case apart outside Wine";
  }
  ASSERT_TRUE(WriteNewFile(linuxFolder + Upper(NamePart(lower)), "UPPER")) << Utf8(linuxFolder);
#else
  ASSERT_TRUE(WriteNewFile(upper, "UPPER"));
#endif
  ASSERT_EQ(ReadFileBytes(lower), "lower");
  ASSERT_EQ(ReadFileBytes(upper), "UPPER");
  EXPECT_FALSE(IsSameFile(lower.c_str(), upper.c_str()));
  EXPECT_FALSE(IsSameFile(upper.c_str(), lower.c_str()));
  EXPECT_TRUE(IsSameFile(upper.c_str(), upper.c_str()));
  EXPECT_TRUE(IsSameFile(lower.c_str(), lower.c_str()));
  EXPECT_TRUE(DeleteFileAt(upper.c_str()));
  EXPECT_EQ(ReadFileBytes(lower), "lower") << "the other file stays";
  EXPECT_TRUE(DeleteFileAt(lower.c_str()));
}

// Each file system numbers its files from the start, and under Wine every one but a drive's own
// has volume number 0: the first files of two of them share volume and index. With the same bytes
// and times (a copy that keeps them) they are still two files, with two identities, and each is
// itself through another spelling and through a link from a third file system.
TEST(IsSameFile, FilesOfTwoFileSystemsWithOneIndexAreTwo) {
  ScratchFileSystem one(ScratchPath(u"file system one")), two(ScratchPath(u"file system two"));
  if (!one.Mounted() || !two.Mounted()) GTEST_SKIP() << "mounting a file system needs root";
  const std::u16string first = one.Folder() + u"scheme.dalv", second = two.Folder() + u"scheme.dalv";
  ASSERT_TRUE(WriteNewFile(first, "one scheme"));
  ASSERT_TRUE(WriteNewFile(second, "one scheme"));
  ASSERT_TRUE(GiveSameTimes(first, second));
  FileIdentity a, b;
  ASSERT_TRUE(GetFileIdentity(first.c_str(), a));
  ASSERT_TRUE(GetFileIdentity(second.c_str(), b));
  ASSERT_EQ(a.index, b.index) << "each file system's first file";
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsSameFile(first.c_str(), second.c_str()));
  EXPECT_FALSE(IsSameFile(second.c_str(), first.c_str()));

  const std::u16string folder = one.Folder();
  const char16_t separator = folder.back();
  const std::u16string respelled = folder + u".." + separator + NamePart(folder.substr(0, folder.size() - 1)) +
                                   separator + u"scheme.dalv";
  const std::u16string link = ScratchPath(u"link to the first file system.dalv");
  ASSERT_TRUE(MakeSymbolicLink(link, first));
  for (const std::u16string& spelling : {respelled, link}) {
    FileIdentity again;
    EXPECT_TRUE(GetFileIdentity(spelling.c_str(), again) && again == a) << Utf8(spelling);
    EXPECT_TRUE(IsSameFile(spelling.c_str(), first.c_str())) << Utf8(spelling);
    EXPECT_FALSE(IsSameFile(spelling.c_str(), second.c_str())) << Utf8(spelling);
  }
  EXPECT_TRUE(DeleteSymbolicLink(link));
}

// One file system mounted again at a second folder (a bind mount of its root), and a folder of it
// at a third: a file is one file through every mount point, with one identity (the name of the
// mark other programs find it by), and stays apart from the file of another file system that has
// its index, bytes and times.
TEST(IsSameFile, OneFileSystemThroughEveryMountPointIsOneFile) {
  ScratchFileSystem system(ScratchPath(u"mounted once")), other(ScratchPath(u"another file system"));
  if (!system.Mounted() || !other.Mounted()) GTEST_SKIP() << "mounting a file system needs root";
  const std::u16string folder = system.Folder();
  const char16_t separator = folder.back();
  const std::u16string first = folder + u"scheme.dalv", elsewhere = other.Folder() + u"scheme.dalv";
  ASSERT_TRUE(WriteNewFile(first, "one scheme"));
  ASSERT_TRUE(WriteNewFile(elsewhere, "one scheme"));
  ASSERT_TRUE(GiveSameTimes(first, elsewhere));
  const std::u16string inner = folder + u"inner";
  ASSERT_TRUE(MakeTestFolder(inner));
  const std::u16string nested = inner + separator + u"nested.dalv";
  ASSERT_TRUE(WriteNewFile(nested, "nested"));
  ScratchFileSystem again(ScratchPath(u"mounted again"), folder), innerAgain(ScratchPath(u"inner again"), inner);
  ASSERT_TRUE(again.Mounted() && innerAgain.Mounted());

  struct Case {
    const char* what;
    std::u16string file, through;
  };
  const Case cases[] = {
      {"the file system mounted again", first, again.Folder() + u"scheme.dalv"},
      {"its folder through it", nested, again.Folder() + u"inner" + separator + u"nested.dalv"},
      {"its folder mounted again", nested, innerAgain.Folder() + u"nested.dalv"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(FileExists(c.through.c_str())) << c.what;
    EXPECT_TRUE(IsSameFile(c.file.c_str(), c.through.c_str())) << c.what;
    EXPECT_TRUE(IsSameFile(c.through.c_str(), c.file.c_str())) << c.what;
    FileIdentity direct, mounted;
    EXPECT_TRUE(GetFileIdentity(c.file.c_str(), direct) && GetFileIdentity(c.through.c_str(), mounted) &&
                direct == mounted)
        << c.what;
  }
  const std::u16string firstAgain = cases[0].through;
  FileIdentity a, b;
  ASSERT_TRUE(GetFileIdentity(firstAgain.c_str(), a) && GetFileIdentity(elsewhere.c_str(), b));
  ASSERT_EQ(a.index, b.index) << "each file system's first file";
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsSameFile(firstAgain.c_str(), elsewhere.c_str()));
  EXPECT_FALSE(IsSameFile(elsewhere.c_str(), first.c_str()));
}

// A file's stamp as written, as opened and after another write of the same size; none without a
// file.
TEST(FileStamp, TellsAnotherWriteOfTheFile) {
  const std::u16string path = ScratchPath(u"stamped.dalv");
  EXPECT_FALSE(GetFileStamp(path.c_str()).Known());
  EXPECT_FALSE(GetFileStamp(FolderPart(path).c_str()).Known()) << "a folder";
  EXPECT_FALSE(GetOpenFileStamp(nullptr).Known());
  FileStamp written;
  ASSERT_EQ(WriteFileSafely(path.c_str(), "abc", 3, &written), SafeWriteResult::Ok);
  EXPECT_EQ(written.size, 3);
  EXPECT_EQ(GetFileStamp(path.c_str()), written) << "the file as it took its place";
  FILE* file = OpenFile(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetOpenFileStamp(file), written);
  std::fclose(file);

  // Another program writes as many bytes: the time tells (written again until the clock moved).
  FileStamp after;
  for (int attempt = 0; attempt < 200 && (after = GetFileStamp(path.c_str())) == written; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    FILE* other = OpenFile(path.c_str(), "wb");
    ASSERT_NE(other, nullptr);
    std::fwrite("xyz", 1, 3, other);
    std::fclose(other);
  }
  EXPECT_EQ(after.size, 3);
  EXPECT_NE(after, written);
  EXPECT_TRUE(DeleteFileAt(path.c_str()));
  EXPECT_FALSE(GetFileStamp(path.c_str()).Known());
}

// A save reaches the file the user named: through a symbolic link the file it leads to, which the
// link goes on leading to; a file of several names is written in place, so every name shows the
// new bytes (a shorter text cut to its length) and its stamp is the one every name shows.
TEST(SafeWriter, WritesTheFileItsNameLeadsTo) {
  struct Case {
    const char* what;
    bool (*makeLink)(const std::u16string& link, const std::u16string& target);
    bool (*deleteLink)(const std::u16string& link);
  };
  const auto deleteName = [](const std::u16string& name) { return DeleteFileAt(name.c_str()); };
  const Case cases[] = {{"a symbolic link", &MakeSymbolicLink, &DeleteSymbolicLink},
                        {"a hard link", &MakeHardLink, +deleteName}};
  for (const Case& c : cases) {
    const std::u16string file = ScratchPath(u"linked.bin");
    const std::u16string link = ScratchPath(u"second name.bin");
    ASSERT_TRUE(WriteNewFile(file, "the old contents")) << c.what;
    if (!c.makeLink(link, file)) {
      ADD_FAILURE() << "cannot make " << c.what;
      DeleteFileAt(file.c_str());
      continue;
    }
    FileStamp written;
    ASSERT_EQ(WriteFileSafely(link.c_str(), "saved", 5, &written), SafeWriteResult::Ok) << c.what;
    EXPECT_EQ(ReadFileBytes(file), "saved") << c.what;
    EXPECT_EQ(ReadFileBytes(link), "saved") << c.what;
    EXPECT_TRUE(IsSameFile(link.c_str(), file.c_str())) << c.what << ": one file under both names";
    EXPECT_EQ(GetFileStamp(file.c_str()), written) << c.what;
    EXPECT_FALSE(FileExists((file + u".tmp").c_str())) << c.what;
    EXPECT_FALSE(FileExists((link + u".tmp").c_str())) << c.what;
    EXPECT_TRUE(c.deleteLink(link)) << c.what;
    DeleteFileAt(file.c_str());
  }
}

// A symbolic link whose file does not exist yet: a save writes that file, and the link goes on
// leading to it (a new file put in the link's place would leave the file the link names unmade).
// Where that file cannot be made (its folder is missing) nothing is written anywhere and the link
// stays. A writer abandoned before its commit leaves no file behind.
TEST(SafeWriter, WritesTheFileALinkNamesThatDoesNotExistYet) {
  const std::u16string folder = ScratchPath(u"link targets");
  ASSERT_TRUE(MakeTestFolder(folder));
  const std::u16string target = folder + FolderPart(folder).back() + u"target.bin";
  const std::u16string link = ScratchPath(u"dangling link.bin");
  // The link is made to a file that is then deleted: Wine tells a link is made by its file.
  ASSERT_TRUE(WriteNewFile(target, "x"));
  ASSERT_TRUE(MakeSymbolicLink(link, target));
  ASSERT_TRUE(DeleteFileAt(target.c_str()));
  ASSERT_FALSE(FileExists(link.c_str()));

  {
    SafeFileWriter abandoned;
    ASSERT_TRUE(abandoned.Begin(link.c_str()));
    EXPECT_TRUE(FileExists((target + u".tmp").c_str())) << "the new file beside the file the link names";
    EXPECT_FALSE(FileExists(target.c_str())) << "no empty file stands meanwhile";
    EXPECT_FALSE(FileExists((link + u".tmp").c_str()));
  }
  EXPECT_FALSE(FileExists((target + u".tmp").c_str())) << "an abandoned write leaves no file behind";
  EXPECT_FALSE(FileExists(target.c_str()));

  FileStamp written;
  ASSERT_EQ(WriteFileSafely(link.c_str(), "saved", 5, &written), SafeWriteResult::Ok);
  EXPECT_EQ(ReadFileBytes(target), "saved") << "the file the link names";
  EXPECT_TRUE(IsSameFile(link.c_str(), target.c_str())) << "the link still leads to it";
  EXPECT_EQ(GetFileStamp(link.c_str()), written);
  EXPECT_FALSE(FileExists((link + u".tmp").c_str()));
  EXPECT_FALSE(FileExists((target + u".tmp").c_str()));

  // Its folder gone, the file cannot be made: the link is not replaced by one either.
  ASSERT_TRUE(DeleteFileAt(target.c_str()));
  ASSERT_TRUE(RemoveTestFolder(folder));
  EXPECT_EQ(WriteFileSafely(link.c_str(), "lost", 4), SafeWriteResult::CreateFailed);
  EXPECT_FALSE(FileExists(link.c_str())) << "still a link to a missing file";
  EXPECT_FALSE(FileExists((link + u".tmp").c_str()));

  // Cleaned up with its file there: Wine tells a link is gone by its file.
  ASSERT_TRUE(MakeTestFolder(folder));
  ASSERT_TRUE(WriteNewFile(target, "x"));
  EXPECT_EQ(ReadFileBytes(link), "x") << "the link was left leading to the file";
  EXPECT_TRUE(DeleteSymbolicLink(link));
  DeleteFileAt(target.c_str());
  RemoveTestFolder(folder);
}

// A file another program holds open, sharing it, is saved all the same: its bytes go in place
// where the new file may not take its place (Wine refuses that for any open file).
TEST(SafeWriter, WritesAFileAnotherProgramHoldsOpen) {
  const std::u16string path = ScratchPath(u"held open.bin");
  ASSERT_TRUE(WriteNewFile(path, "the old contents"));
  FILE* held = OpenFile(path.c_str(), "rb");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(WriteFileSafely(path.c_str(), "saved", 5), SafeWriteResult::Ok);
  std::fclose(held);
  EXPECT_EQ(ReadFileBytes(path), "saved");
  EXPECT_FALSE(FileExists((path + u".tmp").c_str()));
  DeleteFileAt(path.c_str());
}

}  // namespace
