// Keys pressed and clicks made on the display's own keyboard and mouse: the X server's input
// (xdotool), which goes where the display gives it, as a user's does. SendInput's keys go to the
// window Wine has in front whatever holds the display's keyboard, so they cannot show a keyboard
// lost, and its clicks are never seen by a window manager.
#pragma once
#include <windows.h>

#include <string>

#include "program_runner.h"
#include "support/linux_commands.h"

// Runs xdotool with the arguments; true once the display has taken all it sent. What the program
// does with the input is waited for as a user waits: on what it shows.
inline bool RunDisplayInput(const std::string& arguments) {
  static int runs = 0;
  const std::wstring done = TempFolder() + L"dalv_display_input_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                            std::to_wstring(++runs);
  const std::string linuxDone = LinuxPathOf(std::u16string(done.begin(), done.end()));
  if (linuxDone.empty()) return false;
  const bool taken = RunOnLinux("/bin/sh -c \"xdotool " + arguments + " && : >'" + linuxDone + "'\"",
                                [&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; });
  DeleteFileW(done.c_str());
  return taken;
}

// Presses the keys (xdotool's names, e.g. "Tab Return ctrl+o") one after another, a moment apart
// as a hand types them.
inline bool DisplayKeys(const std::string& keys) { return RunDisplayInput("key --delay 60 " + keys); }

// A click of the display's mouse at that point of the screen (the display's pixels are the
// screen's): a window manager sees it, and gives the window there the keyboard.
inline bool DisplayClick(POINT screen) {
  return RunDisplayInput("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) + " click 1");
}
