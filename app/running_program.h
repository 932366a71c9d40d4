// A scheme named on the command line that another running program already has open: that
// program's window comes to the front instead of a second copy of the file in this one.
#pragma once
#include <windows.h>

#include <string>

// The request's mark in WM_COPYDATA (a message another program may send with anything in it).
constexpr ULONG_PTR kShowOpenFileRequest = 0x44414C56;

// Asks every other running program whether it has the file open; true when one does and has shown
// its window (this start then has nothing to do). False, and nothing shown, otherwise.
bool ShowFileInRunningProgram(const std::u16string& path);

// The path of a WM_COPYDATA request from another start; false when the message is not one.
bool ReadShowFileRequest(LPARAM lParam, std::u16string& path);
