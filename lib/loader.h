// The library's scheme loader: the file signature, the scheme stream, and the one-line load
// messages on the standard error stream.
#pragma once
#include <cstdio>
#include <vector>

#include "model/point_names.h"
#include "model/scheme.h"

class CStream;

namespace dalvlib {

// A root scheme handed to a host. Ticks wait for a successful reset: before one, blocks may hold
// no run state at all.
class LoadedScheme : public Scheme {
 public:
  // The first view point named `name` (Scheme::FindPoint), else the first point renamed at the load
  // whose stored name it is: a host keeps reaching a point by the name the file gave it.
  blk::Point* FindPointByName(const char16_t* name);

  bool prepared = false;
  std::vector<blk::AlikePointRename> renamedPoints;  // at the load
};

// Reads the signature and a root scheme from the stream's position, its names stored alike renamed
// as the program's open renames them (RenameAlikeStoredNames); null, after its message, on failure
// (nothing of the scheme survives). The first call of the process builds the block registry (and,
// on Windows, sets LC_CTYPE to "Russian"), whatever its outcome.
LoadedScheme* LoadSchemeFromStream(CStream* stream);

// Loads the scheme of an open file (and closes it): the file is read front to back in large chunks
// through one buffer, since the stream's many small reads and seeks cost far more through the C
// library; a file that cannot be read so (no size, or no memory for the buffer) loads through the
// C library.
LoadedScheme* LoadSchemeFromFile(FILE* file);

// Opens a file for the loader: null for an empty path or one that names no readable regular file.
FILE* OpenSchemeFile(const char16_t* path);

// One load message on the standard error stream: as wide text on Windows (the C run time converts
// it by the locale), as UTF-8 on Linux, so a host's own narrow writes to the stream keep working.
void WriteLoadMessage(const char16_t* text);
// The 8-bit "can't load file" message with the caller's Windows-1251 path (UTF-8 on Linux).
void WriteLoadFileMessageA(const char* path);
// The same with a UTF-16 path.
void WriteLoadFileMessage(const char16_t* path);

}  // namespace dalvlib
