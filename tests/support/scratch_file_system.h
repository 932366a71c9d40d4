// Test helper: a file system of its own (a small tmpfs) mounted on a new folder for one test, and
// gone with it. Files made first in two such file systems have one index (inode) number.
#pragma once
#include <string>

class ScratchFileSystem {
 public:
  // Makes the folder (its parent must exist) and mounts the file system on it; mounting needs
  // root, and without it nothing is mounted (`Mounted` tells).
  explicit ScratchFileSystem(const std::u16string& folder);
  // Unmounts it, with whatever it holds, and removes the folder.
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
