// The kernel's table of mounts, read (see mount_table.h).
#include "platform/mount_table.h"

#include <sstream>

namespace {

// The table writes a blank, tab, line break or backslash in a folder's name as "\" and three
// octal digits ("\040").
std::string Unescaped(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The subvolume a btrfs mount shows among its file system's options ("subvolid=256"); empty for
// every other file system.
std::string SubvolumeOf(const std::string& options) {
  std::istringstream in(options);
  for (std::string option; std::getline(in, option, ',');)
    if (option.compare(0, 9, "subvolid=") == 0) return option.substr(9);
  return {};
}

// One line: "36 35 98:0 /root /mnt/point rw,noatime master:1 - ext4 /dev/sda1 rw,errors=remount-ro":
// the mount's number, its parent's, the device, the folder of the file system it shows, the
// folder it is mounted at, its options, optional fields up to "-", then the file system's kind,
// source and options.
bool ParseMountLine(const std::string& line, MountEntry& entry) {
  std::istringstream in(line);
  std::string id, parent, device, root, folder, options;
  if (!(in >> id >> parent >> device >> root >> folder >> options)) return false;
  if (device.find(':') == std::string::npos || folder.empty() || folder[0] != '/') return false;
  std::string field;
  while (in >> field && field != "-") {
  }
  std::string kind, source, superOptions;
  if (field != "-" || !(in >> kind >> source)) return false;
  in >> superOptions;
  entry.fileSystem = device;
  const std::string subvolume = SubvolumeOf(superOptions);
  if (!subvolume.empty()) entry.fileSystem += ":" + subvolume;
  entry.folder = Unescaped(folder);
  return true;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(const std::string& text) {
  std::vector<MountEntry> entries;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    MountEntry entry;
    if (ParseMountLine(line, entry)) entries.push_back(std::move(entry));
  }
  return entries;
}
