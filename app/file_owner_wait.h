// The word shown while a file waits for the program that shows it, busy or asking its user a
// question: the file, why it waits, and "Отмена".
#pragma once
#include <windows.h>

#include <functional>
#include <string>

// What one look at the program that shows the file found.
struct FileOwnerLook {
  bool over = false;         // the wait is over
  HWND question = nullptr;   // not over: the question that program waits for its user to answer (none: busy)
  // Not over, and that program did not answer within the look's wait (a loaded machine): what it
  // does is not known, and the word keeps what it said.
  bool silent = false;
};

// Shows the word over the program's windows, off the other program's question, and runs `look`
// every little while until it answers that the wait is over; false when the user cancelled first.
// `first` is what the look before the word found. Once the word shows, `bringForward` is run for
// each question the other program asks, once (a question brought forward again would take the
// keyboard from wherever the user went meanwhile); a start (its main form not shown) cancelled by
// the user runs it once more, for the question still waiting. The program's main form must exist.
bool WaitForFileOwner(const std::u16string& path, const FileOwnerLook& first,
                      const std::function<FileOwnerLook()>& look, const std::function<void(HWND)>& bringForward);
