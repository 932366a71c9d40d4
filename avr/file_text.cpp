// Whole-file reads for the AVR readers.
#include "avr/file_text.h"

#include <cstdio>

#include "platform/file.h"

namespace avr {

bool ReadFileText(const char16_t* path, int64_t maxSize, std::string& text) {
  text.clear();
  if (!path) return false;
  FILE* file = OpenFile(path, "rb");
  if (!file) return false;
  bool ok = false;
  int64_t size = FileSeek(file, 0, SEEK_END);  // the new position: the size
  if (size >= 0 && size <= maxSize && FileSeek(file, 0, SEEK_SET) == 0) {
    text.resize(static_cast<size_t>(size));
    ok = size == 0 || std::fread(&text[0], 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  }
  std::fclose(file);
  if (!ok) text.clear();
  return ok;
}

}  // namespace avr
