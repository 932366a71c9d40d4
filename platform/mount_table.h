// The kernel's table of a process's mounts as Linux writes it (/proc/self/mountinfo): which file
// system each folder of the table is mounted from, to tell one file system reached by two mount
// points from two file systems.
#pragma once
#include <string>
#include <vector>

struct MountEntry {
  // What tells the file system apart: its device ("0:42"), and where one device holds several
  // numberings of files (btrfs subvolumes) the subvolume as well ("0:34:256"). Every mount of one
  // file system shows the same, a bind mount of one of its folders included.
  std::string fileSystem;
  // The folder it is mounted at, as Linux spells it (UTF-8, "/" separators).
  std::string folder;
};

// The table's mounts in the order the kernel lists them (a mount over another one comes after
// it); a line that does not read as a mount is left out.
std::vector<MountEntry> ParseMountTable(const std::string& text);
