// Test helpers: a Linux command run from a test, natively or from a Windows test under Wine
// (which starts Linux programs as its own).
#pragma once
#include <functional>
#include <string>

// The Linux path of the test's path (under Wine the one Wine gives it, UTF-8); empty when it has
// none.
std::string LinuxPathOf(const std::u16string& path);
#ifdef _WIN32
// The path in Wine's namespace of Linux paths (\\?\unix\tmp\x for Z:\tmp\x), where a file
// created keeps its name's letter case even when another file's name differs from it only in case
// (the drive's path finds that one); empty outside Wine.
std::u16string LinuxNamespacePath(const std::u16string& path);
#endif
// Runs the Linux command line; true once `done` holds (under Wine a Linux process's handle does
// not tell its end, so the command's result is looked at instead).
bool RunOnLinux(const std::string& command, const std::function<bool()>& done);
