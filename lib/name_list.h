// The library's name lists (view points, variables): names separated by "\n" and one terminating
// 0, written while they fit; a null buffer asks for the size.
#pragma once
#include <cstddef>
#include <vector>

namespace dalvlib {

// Null and empty names are skipped. The size query gives 1 + the sum of (length + 1), one more
// than the list needs. With a buffer of `length` characters, names are written until the first
// that does not fit (with its separator and the terminator); the result is the count written,
// terminator included, and 0 (nothing written) for a length of 0.
size_t WriteNameList(const std::vector<const char16_t*>& names, char16_t* buffer, size_t length);
// The same in Windows-1251: the space test counts UTF-16 units, the bytes are the converted name
// (a name with a character Windows-1251 has no byte for is left out whole); a failed conversion
// ends the list.
size_t WriteNameListA(const std::vector<const char16_t*>& names, char* buffer, size_t length);

}  // namespace dalvlib
