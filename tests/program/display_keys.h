// Keys pressed on the display's own keyboard: the X server's input (xdotool), which goes to the
// window the display gives the keyboard, as a user's keys do. SendInput's keys go to the window
// Wine has in front whatever holds the display's keyboard, so they cannot show a keyboard lost.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "program_runner.h"
#include "support/linux_commands.h"

// Runs xdotool with the arguments; true once it has ended (the display has taken what it sent).
// What the program does with the keys is waited for as a user waits: on what it shows.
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

// The display's window with the keyboard, for the word of a test whose keys went elsewhere: its
// number, name and program.
inline std::string DescribeDisplayFocus() {
  const std::wstring answer = TempFolder() + L"dalv_display_focus_name_" + std::to_wstring(GetCurrentProcessId());
  const std::string linuxAnswer = LinuxPathOf(std::u16string(answer.begin(), answer.end()));
  DeleteFileW(answer.c_str());
  if (linuxAnswer.empty() ||
      !RunDisplayInput("getwindowfocus -f >'" + linuxAnswer + "'; w=$(cat '" + linuxAnswer +
                       "'); xprop -id $w WM_NAME WM_CLASS >>'" + linuxAnswer + "' 2>&1; :"))
    return "the display's keyboard: unknown";
  std::string described = ReadBytes(answer);
  DeleteFileW(answer.c_str());
  std::replace(described.begin(), described.end(), '\n', ' ');
  return "the display's keyboard in window " + described;
}

// Waits until the display gives its keyboard to the window's top-level window (Wine's own display
// window of it), as a user waits to see it drawn active before typing: a window manager gives it a
// moment after the window shows. False when the keyboard is elsewhere after the wait.
inline bool WaitForDisplayFocus(HWND window) {
  const auto wanted = reinterpret_cast<uintptr_t>(GetPropW(GetAncestor(window, GA_ROOT), L"__wine_x11_whole_window"));
  if (!wanted) return false;
  const std::wstring answer = TempFolder() + L"dalv_display_focus_" + std::to_wstring(GetCurrentProcessId());
  const std::string linuxAnswer = LinuxPathOf(std::u16string(answer.begin(), answer.end()));
  const bool focused = !linuxAnswer.empty() && WaitUntil([&] {
    DeleteFileW(answer.c_str());
    return RunDisplayInput("getwindowfocus -f >'" + linuxAnswer + "'") &&
           std::strtoull(ReadBytes(answer).c_str(), nullptr, 10) == wanted;
  });
  DeleteFileW(answer.c_str());
  return focused;
}
