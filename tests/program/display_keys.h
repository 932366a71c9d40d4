// Keys pressed on the display's own keyboard: the X server's input (xdotool), which goes to the
// window the display gives the keyboard, as a user's keys do. SendInput's keys go to the window
// Wine has in front whatever holds the display's keyboard, so they cannot show a keyboard lost.
#pragma once
#include <windows.h>

#include <string>

#include "program_runner.h"
#include "support/linux_commands.h"

// Presses the keys (xdotool's names, e.g. "Tab Return ctrl+o"), one after another; true once the
// display has taken them all. What the program does with them is waited for as a user waits: on
// what it shows.
inline bool DisplayKeys(const std::string& keys) {
  static int presses = 0;
  const std::wstring done = TempFolder() + L"dalv_display_keys_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                            std::to_wstring(++presses);
  const std::string linuxDone = LinuxPathOf(std::u16string(done.begin(), done.end()));
  if (linuxDone.empty()) return false;
  // A key a moment after the one before, as a hand types: the program reads each as it comes.
  const bool taken = RunOnLinux("/bin/sh -c \"xdotool key --delay 60 " + keys + " && : >'" + linuxDone + "'\"",
                                [&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; });
  DeleteFileW(done.c_str());
  return taken;
}
