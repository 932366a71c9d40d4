// The kernel's table of mounts as the program reads it under Wine: which file system each mount
// point shows, one name for every mount of one file system.
#include "platform/mount_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines as the kernel writes them: the root file system, a tmpfs mounted at a folder whose name
// holds blanks and a backslash, the same tmpfs bound at a second folder and one of its folders at
// a third, a second tmpfs, two btrfs subvolumes of one device, a mount over another at one folder,
// and lines that are no mount.
constexpr char kTable[] =
    "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
    "47 27 0:42 / /tmp/dalv\\040file\\040system\\134one rw,relatime - tmpfs dalvtest rw,size=1024k\n"
    "48 27 0:42 / /tmp/bound rw,relatime shared:5 master:1 - tmpfs dalvtest rw,size=1024k\n"
    "50 27 0:42 /d /tmp/sub rw,relatime - tmpfs dalvtest rw,size=1024k\n"
    "49 27 0:43 / /tmp/two rw,relatime - tmpfs dalvtest rw,size=1024k\n"
    "60 27 0:34 /@ /mnt/root rw - btrfs /dev/sdb rw,ssd,subvolid=256,subvol=/@\n"
    "61 27 0:34 /@home /mnt/home rw - btrfs /dev/sdb rw,ssd,subvolid=257,subvol=/@home\n"
    "62 49 0:44 / /tmp/two rw - tmpfs over rw\n"
    "not a mount\n"
    "63 27 0:45 / relative rw - tmpfs x rw\n"
    "64 27 0:46 / /no/separator rw tmpfs x rw\n"
    "\n";

TEST(MountTable, NamesTheFileSystemOfEveryMountPoint) {
  const std::vector<MountEntry> mounts = ParseMountTable(kTable);
  struct Expected {
    const char* folder;
    const char* fileSystem;
  };
  const Expected expected[] = {
      {"/", "254:0"},
      {"/tmp/dalv file system\\one", "0:42"},
      {"/tmp/bound", "0:42"},
      {"/tmp/sub", "0:42"},
      {"/tmp/two", "0:43"},
      {"/mnt/root", "0:34:256"},
      {"/mnt/home", "0:34:257"},
      {"/tmp/two", "0:44"},  // the later mount at one folder lies over the earlier one
  };
  ASSERT_EQ(mounts.size(), sizeof expected / sizeof expected[0]) << "the lines that are no mount left out";
  for (size_t i = 0; i < mounts.size(); ++i) {
    EXPECT_EQ(mounts[i].folder, expected[i].folder) << i;
    EXPECT_EQ(mounts[i].fileSystem, expected[i].fileSystem) << i;
  }
}

TEST(MountTable, ReadsNothingFromNoTable) {
  EXPECT_TRUE(ParseMountTable("").empty());
  EXPECT_TRUE(ParseMountTable("1 2 3\n\\\n- - -\n").empty());
}

}  // namespace
