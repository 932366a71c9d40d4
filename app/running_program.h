// A scheme another running program of this system shows is that program's: an open or a start
// naming it hands it over (that program's window comes to the front), and a save under its name is
// refused, so two programs never save one file over each other's changes. Which program shows a
// file its mark tells (app/shown_file_mark.h), however busy that program is.
#pragma once
#include <windows.h>

#include <string>

// The marks of the requests in WM_COPYDATA (a message another program may send with anything in
// it): show the file when it is open there, only say whether it is, or bring forward the question
// for whose answer the file waits there.
constexpr ULONG_PTR kShowOpenFileRequest = 0x44414C56;
constexpr ULONG_PTR kIsFileOpenRequest = 0x44414C57;
constexpr ULONG_PTR kShowQuestionRequest = 0x44414C58;
// The answers to them.
constexpr LRESULT kFileNotShownHere = 0;
// Shown there; to a show request, shown once that program takes it up from its loop (and its user
// has answered the question open there).
constexpr LRESULT kFileShownHere = 1;
// To a show request: shown, but this program is asking its close questions, or they were agreed,
// and may be gone soon; the asking program asks again.
constexpr LRESULT kFileShownAskLater = 2;

enum class HandOver {
  kShownThere,  // another program has shown the file: it needs nothing more here
  kOpenHere,    // no other program shows it (any more)
  kCancelled,   // the user stopped waiting for the busy program that shows it
};
// Hands the file to the other running program that shows it. While that program is busy, or
// asking its close questions, this waits for it, with a word and "Отмена" once it takes long
// (the program's main form must exist: the word is one of its forms); each question it waits for
// comes to the front once the word shows, whatever covered it.
HandOver HandFileToRunningProgram(const std::u16string& path);

// True when another running program shows the file in a window, however busy it is; nothing is
// shown.
bool IsFileOpenInRunningProgram(const std::u16string& path);

// Marks the program's main window as the one the other programs ask (until it is destroyed).
void MarkRunningProgram(HWND main);
void UnmarkRunningProgram(HWND main);

enum class FileRequest { kNone, kShow, kIsOpen, kShowQuestion };
// The kind and path of a WM_COPYDATA request from another program; kNone when the message is not
// one of them.
FileRequest ReadFileRequest(LPARAM lParam, std::u16string& path);
