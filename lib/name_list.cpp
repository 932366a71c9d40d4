// The library's name lists.
#include "lib/name_list.h"

#include <cstdlib>
#include <cstring>

#include "model/text.h"

namespace dalvlib {
namespace {

bool HasName(const char16_t* name) { return name && *name; }

size_t QuerySize(const std::vector<const char16_t*>& names) {
  size_t size = 1;
  for (const char16_t* name : names) {
    if (HasName(name)) size += StringLength(name) + 1;
  }
  return size;
}

// Whether a name of n units fits after `written` units, with its separator and the terminator.
bool Fits(size_t written, size_t n, size_t length) {
  size_t separator = written > 0 ? 1 : 0;
  return n + 1 <= length && written + separator <= length - n - 1;
}

}  // namespace

size_t WriteNameList(const std::vector<const char16_t*>& names, char16_t* buffer, size_t length) {
  if (!buffer) return QuerySize(names);
  if (length == 0) return 0;
  size_t written = 0;
  for (const char16_t* name : names) {
    if (!HasName(name)) continue;
    size_t n = StringLength(name);
    if (!Fits(written, n, length)) break;
    if (written > 0) buffer[written++] = u'\n';
    std::memcpy(buffer + written, name, n * sizeof(char16_t));
    written += n;
  }
  buffer[written] = 0;
  return written + 1;
}

size_t WriteNameListA(const std::vector<const char16_t*>& names, char* buffer, size_t length) {
  if (!buffer) return QuerySize(names);
  if (length == 0) return 0;
  size_t written = 0;
  for (const char16_t* name : names) {
    // A name Windows-1251 cannot spell is left out: cut short ("Kα" as "K") it would name another
    // variable, and no A call could pass it back.
    if (!HasName(name) || FindUnwritableCp1251(name) != kCp1251AllWritable) continue;
    size_t n = StringLength(name);
    if (!Fits(written, n, length)) break;
    char* converted = WideToCp1251(name);
    if (!converted) break;
    if (written > 0) buffer[written++] = '\n';
    size_t bytes = std::strlen(converted);  // never more than n: one byte a unit at most
    std::memcpy(buffer + written, converted, bytes);
    written += bytes;
    std::free(converted);
  }
  buffer[written] = 0;
  return written + 1;
}

}  // namespace dalvlib
