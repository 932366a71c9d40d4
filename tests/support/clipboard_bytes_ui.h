// Bytes on the clipboard in one format, as another program may leave them there: for the GUI and
// program tests of the pastes that read the program's own formats.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

// Empties the clipboard and puts `bytes` on it as `format`; false where it would not take them.
inline bool PutBytesOnClipboard(UINT format, const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  void* target = block ? GlobalLock(block) : nullptr;
  if (!target) {
    if (block) GlobalFree(block);
    return false;
  }
  std::memcpy(target, bytes.data(), bytes.size());
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  const bool placed = SetClipboardData(format, block) != nullptr;
  if (!placed) GlobalFree(block);
  CloseClipboard();
  return placed;
}
