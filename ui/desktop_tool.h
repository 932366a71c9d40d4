// The desktop's own tool for its windows (xdotool), run from the program under Wine: a Windows
// program there has no other way to ask the desktop for the keyboard as a pager does, or to learn
// which window of the desktop holds it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// The desktop's (X) window that shows the top-level window of `window`; 0 where there is none (not
// under Wine, or not shown yet).
uint64_t DesktopWindowOf(HWND window);

// Runs the tool with `arguments` (its command and numbers: never a text from outside) without
// waiting for it. False where it could not be started (not under Wine, no shell).
bool StartDesktopTool(const char* arguments);

// Runs the tool with `arguments` as above and returns the first line it printed, without its end;
// empty where it printed nothing (its own failure) within the wait. `ran` (where given) tells
// whether it could be run at all.
std::string AskDesktopTool(const char* arguments, bool* ran = nullptr);
