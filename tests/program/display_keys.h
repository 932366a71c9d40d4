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

// Runs the shell command on the test's display; its output, once it has ended, or "<none>" when
// it did not end (or failed) within the wait.
inline std::string DisplayCommandOutput(const std::string& command) {
  static int runs = 0;
  const std::wstring answer = TempFolder() + L"dalv_display_command_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                              std::to_wstring(++runs);
  const std::wstring done = answer + L".done";
  const std::string linuxAnswer = LinuxPathOf(std::u16string(answer.begin(), answer.end()));
  if (linuxAnswer.empty()) return "<none>";
  const bool ended = RunOnLinux("/bin/sh -c \"(" + command + ") >'" + linuxAnswer + "' 2>&1 && : >'" + linuxAnswer +
                                    ".done'\"",
                                [&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; });
  const std::string output = ended ? ReadBytes(answer) : "<none>";
  DeleteFileW(answer.c_str());
  DeleteFileW(done.c_str());
  return output;
}

// Presses the keys (xdotool's names, e.g. "Tab Return ctrl+o") one after another, a moment apart
// as a hand types them; true once the display has taken them. What the program does with them is
// waited for as a user waits: on what it shows.
inline bool DisplayKeys(const std::string& keys) {
  return DisplayCommandOutput("xdotool key --delay 60 " + keys) != "<none>";
}

// A click of the display's own mouse at that point of the screen, as a user's: the display (and a
// window manager) give the window there the keyboard.
inline bool DisplayClick(POINT screen) {
  return DisplayCommandOutput("xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                              " click 1") != "<none>";
}

// True when a window manager runs on the test's display.
inline bool DisplayHasWindowManager() {
  static const bool managed =
      DisplayCommandOutput("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
  return managed;
}

// The user's choice of the window in the desktop's list of windows (its task bar, Alt+Tab): the
// window manager brings it forward with the keyboard. The window must be a top-level one.
inline bool DisplayChoose(HWND window) {
  const auto x = reinterpret_cast<uintptr_t>(GetPropW(window, L"__wine_x11_whole_window"));
  return x && DisplayCommandOutput("xdotool windowactivate " + std::to_string(x)) != "<none>";
}

// The user brings the top-level window forward: under a window manager by its choice in the
// desktop's list of windows, on a bare display by a click low in it (where a main window's document
// area lies, empty or a scheme's background).
inline bool DisplayBringForward(HWND window) {
  if (DisplayHasWindowManager()) return DisplayChoose(window);
  RECT r;
  GetWindowRect(window, &r);
  return DisplayClick(POINT{(r.left + r.right) / 2, r.bottom - 20});
}

// The display's window with the keyboard, for the word of a test whose keys went elsewhere: its
// number, name and program.
inline std::string DescribeDisplayFocus() {
  std::string described =
      DisplayCommandOutput("w=$(xdotool getwindowfocus -f); echo $w; xprop -id $w WM_NAME WM_CLASS; :");
  std::replace(described.begin(), described.end(), '\n', ' ');
  return "the display's keyboard in window " + described;
}

// The display's window with the keyboard, as a number (0 when none could be read).
inline uintptr_t DisplayFocusWindow() {
  return std::strtoull(DisplayCommandOutput("xdotool getwindowfocus -f").c_str(), nullptr, 10);
}

// The window the display's keys go to: the one with its keyboard, or where that is the display's
// root window (or the pointer's), the top-level window under the pointer; 0 when none was read.
inline uintptr_t DisplayKeysWindow() {
  const std::string read = DisplayCommandOutput(
      "xdotool getwindowfocus -f; echo; xwininfo -root | grep -o 'Window id: 0x[0-9a-f]*'; echo; "
      "xdotool getmouselocation");
  const uintptr_t focus = std::strtoull(read.c_str(), nullptr, 10);
  const size_t root = read.find("Window id: 0x"), pointer = read.find("window:");
  if (root == std::string::npos || pointer == std::string::npos) return focus;
  const bool toPointer = focus == 1 || focus == std::strtoull(read.c_str() + root + 13, nullptr, 16);
  return toPointer ? std::strtoull(read.c_str() + pointer + 7, nullptr, 10) : focus;
}

// True when the display's window is one of the program's top-level windows (Wine's own display
// window of it).
inline bool IsDisplayWindowOfProgram(uintptr_t display, DWORD processId) {
  struct Search {
    uintptr_t display;
    DWORD processId;
    bool found;
  } search = {display, processId, false};
  EnumWindows(
      [](HWND top, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(top, &owner);
        s->found = owner == s->processId &&
                   reinterpret_cast<uintptr_t>(GetPropW(top, L"__wine_x11_whole_window")) == s->display;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits until the display gives its keyboard where the window's keys go and keeps it there a
// moment, as a user waits to see the window drawn active before typing. Under a window manager
// that is the window's top-level window itself (Wine's own display window of it): the manager
// gives it a moment after the window shows, and under load it may first pass through the window's
// owner as that comes forward. On a display without one, Wine gives the keyboard itself and leaves
// it on the program's main window while the program's own boxes ask (it passes the keys on to
// them): any top-level window of the window's program will do, and a window of another program
// is a keyboard not yet there. There a keyboard change of a program that was busy may be refused
// as its window goes, leaving the keyboard to the display's root window, which hands the keys to
// the window under the pointer: that one counts then. False when it is elsewhere after the wait.
inline bool WaitForDisplayFocus(HWND window) {
  const bool managed = DisplayHasWindowManager();
  const auto wanted = reinterpret_cast<uintptr_t>(GetPropW(GetAncestor(window, GA_ROOT), L"__wine_x11_whole_window"));
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  constexpr DWORD kSteadyMs = 400;
  const auto focused = [&] {
    return managed ? DisplayFocusWindow() == wanted : IsDisplayWindowOfProgram(DisplayKeysWindow(), processId);
  };
  return (managed ? wanted != 0 : processId != 0) && WaitUntil([&] {
           if (!focused()) return false;
           Sleep(kSteadyMs);
           return focused();
         });
}

// The user goes to a program of the desktop that is not Wine's, of which Wine hears no window: an
// xmessage named `name` (without buttons, so that no key ends it), chosen in the desktop's list of
// windows once it shows; a loaded machine may show it late, and a choice made before is lost. True
// once it has the display's keyboard. EndXProgram ends it.
inline bool XProgramHasDisplayFocus(const std::string& name) {
  return DescribeDisplayFocus().find(name) != std::string::npos;
}
inline bool VisitXProgram(const std::string& name) {
  if (DisplayCommandOutput("(xmessage -buttons '' -name " + name + " -geometry +200+200 'another program' &); :") ==
      "<none>")
    return false;
  constexpr int kChoices = 3;
  for (int choice = 0; choice < kChoices; ++choice) {
    if (DisplayCommandOutput("xdotool search --sync --onlyvisible --classname " + name + " windowactivate") == "<none>")
      continue;
    if (WaitUntil([&] { return XProgramHasDisplayFocus(name); })) return true;
  }
  return false;
}
inline void EndXProgram(const std::string& name) { DisplayCommandOutput("pkill -f " + name + "; :"); }
