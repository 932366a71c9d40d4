// Test helper: a file system of its own (a small tmpfs) mounted on a new folder for one test, or
// a folder of one mounted again at a second folder (a bind mount), and gone with it. Files made
// first in two such file systems have one index (inode) number.
#pragma once
#include <string>

class ScratchFileSystem {
 public:
  // Makes the folder (its parent must exist) and mounts a new file system on it, or with `shown`
  // the folder `shown` (of a file system mounted before) again; mounting needs root, and without it
  // nothing is mounted (`Mounted` tells).
  explicit ScratchFileSystem(const std::u16string& folder, const std::u16string& shown = {});
  // Unmounts it (a file system of its own with whatever it holds) and removes the folder. A bind
  // mount must go before the file system it shows: declared after it, it does.
  ~ScratchFileSystem();
  ScratchFileSystem(const ScratchFileSystem&) = delete;
  ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  // The folder with its trailing separator, for the paths of files in it.
  std::u16string Folder() const;

 private:
  std::u16string folder_;
  std::u16string hidden_;  // a file in the folder that the mounted file system hides
  bool made_ = false;
  bool mounted_ = false;
};

// Gives `to` the times of `from`, as a copy that keeps them does (cp -p, an archive's unpacking);
// false when it could not.
bool GiveSameTimes(const std::u16string& from, const std::u16string& to);
