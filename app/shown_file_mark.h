// Which running program shows a scheme file, readable by every program without asking it (a
// program busy in a long operation answers nothing): a named kernel object per file identity,
// held by the window that shows the file until that window is gone (a program that ends, however
// it ends, lets go of its objects).
#pragma once
#include <windows.h>

#include <string>

// The program that marked a file as shown: its process and main window.
struct ShownFileHolder {
  DWORD process = 0;
  HWND window = nullptr;
};

// The holder of the mark of the file the path names now; false when no program marked it (or the
// path names no file). A holder whose mark is still being written has no window yet.
bool FindShownFileHolder(const std::u16string& path, ShownFileHolder& holder);

// A document window's mark of the file it shows.
class ShownFileMark {
 public:
  ShownFileMark() = default;
  ~ShownFileMark() { Release(); }
  ShownFileMark(const ShownFileMark&) = delete;
  ShownFileMark& operator=(const ShownFileMark&) = delete;

  // Marks the file the path names now as shown by the program of `main`, in place of the file
  // marked before (a save puts a new file in the old one's place). Nothing is marked when the path
  // names no file, or when another window still holds its mark (one that has not gone yet).
  void Take(const std::u16string& path, HWND main);
  void Release();

 private:
  HANDLE object_ = nullptr;
};
