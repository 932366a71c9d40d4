// A scheme another running program of this system shows is that program's: an open or a start
// naming it hands it over (that program's window comes to the front), and a save under its name is
// refused, so two programs never save one file over each other's changes.
#pragma once
#include <windows.h>

#include <string>

// The marks of the two requests in WM_COPYDATA (a message another program may send with anything
// in it): show the file when it is open there, or only say whether it is.
constexpr ULONG_PTR kShowOpenFileRequest = 0x44414C56;
constexpr ULONG_PTR kIsFileOpenRequest = 0x44414C57;

// Asks every other running program whether it shows the file; true when one does and has shown it
// (or will, once its user has answered the dialog it shows): the file needs nothing more here.
// False, and nothing shown, otherwise.
bool ShowFileInRunningProgram(const std::u16string& path);

// True when another running program shows the file in a window; nothing is shown.
bool IsFileOpenInRunningProgram(const std::u16string& path);

// Marks the program's main window as the one the other programs ask (until it is destroyed).
void MarkRunningProgram(HWND main);
void UnmarkRunningProgram(HWND main);

enum class FileRequest { kNone, kShow, kIsOpen };
// The kind and path of a WM_COPYDATA request from another program; kNone when the message is not
// one of them.
FileRequest ReadFileRequest(LPARAM lParam, std::u16string& path);
