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
// empty where it printed nothing (its own failure). `answered` (where given) tells whether its
// answer came whole within the wait: a tool that could not be run, or was too slow to start on a
// loaded machine, told nothing, which is no empty answer.
std::string AskDesktopTool(const char* arguments, bool* answered = nullptr);
