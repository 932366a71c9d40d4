// Fuzz target: the kernel's table of mounts read from arbitrary bytes, as the program reads the
// table's file under Wine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/mount_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<MountEntry> mounts = ParseMountTable(std::string(reinterpret_cast<const char*>(data), size));
  for (const MountEntry& mount : mounts)
    if (mount.folder.empty() || mount.fileSystem.empty()) __builtin_trap();  // every mount names both
  return 0;
}
