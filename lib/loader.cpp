// The library's scheme loader and its load messages.
#include "lib/loader.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "model/alike_names.h"
#include "model/chunked_file_reader.h"
#include "model/dalv_file.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/file.h"
#ifdef _WIN32
#include "platform/wide.h"
#else
#include <sys/stat.h>
#endif

namespace dalvlib {
namespace {

// Process-wide, unguarded: the library is called from one thread.
bool g_firstLoadDone = false;

// Both load paths, file and memory, reach this through LoadSchemeFromStream, so neither needs a
// start-up call from the host.
void PrepareFirstLoad() {
  if (g_firstLoadDone) return;
  // Set before the work, so BuildBlockPalette is entered once at most.
  g_firstLoadDone = true;
  BuildBlockPalette();
#ifdef _WIN32
  // Only the character category changes; the decimal point follows LC_NUMERIC, which keeps its
  // setting.
  std::setlocale(LC_CTYPE, "Russian");
#endif
}

}  // namespace

LoadedScheme* LoadSchemeFromStream(CStream* stream) {
  PrepareFirstLoad();
  // Reading the signature moves the stream on to the scheme's data, so it must come before
  // ReadDalvScheme.
  switch (ReadDalvSignature(stream)) {
    case DalvFileResult::Ok: break;
    case DalvFileResult::ShortSignature: WriteLoadMessage(u"Can't read file signature!\n"); return nullptr;
    default: WriteLoadMessage(u"Invalid file signature!\n"); return nullptr;
  }
  // Until release() the pointer owns the scheme, so an early return or a throw deletes whatever
  // was read so far.
  std::unique_ptr<LoadedScheme> scheme(new (std::nothrow) LoadedScheme());
  if (!scheme) return nullptr;
  if (ReadDalvScheme(stream, scheme.get()) != DalvFileResult::Ok) {
    WriteLoadMessage(u"Can't load scheme from stream!\n");
    return nullptr;
  }
  // The library's only reports are load failures: the renames go unsaid.
  scheme->renamedPoints = blk::RenameAlikeStoredNames(scheme.get()).points;
  return scheme.release();
}

blk::Point* LoadedScheme::FindPointByName(const char16_t* name) {
  // Present names win over stored ones: a stored name counts only when no point bears it now.
  // Among the renamed points, the first record that matches is taken.
  if (blk::Point* point = FindPoint(name, nullptr)) return point;
  for (const blk::AlikePointRename& renamed : renamedPoints)
    if (renamed.stored == (name ? name : u"")) return const_cast<blk::Point*>(renamed.point);
  return nullptr;
}

LoadedScheme* LoadSchemeFromFile(FILE* file) {
  CFileStream stream(file);  // closes the file whatever the result
  // The whole scheme is read inside this call, so the chunk stream and the file may end with it.
  return ReadFileInChunks(stream, [](CStream* chunks) { return LoadSchemeFromStream(chunks); });
}

FILE* OpenSchemeFile(const char16_t* path) {
  if (!path || !*path) return nullptr;
  FILE* file = OpenFile(path, "rb");
#ifndef _WIN32
  // fopen opens a directory for reading on Linux; only a regular file holds a scheme.
  struct stat info;
  if (file && (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
    // The caller gets null and could not close the file, so it is closed here. A failed fstat
    // counts as not regular.
    std::fclose(file);
    file = nullptr;
  }
#endif
  return file;
}

void WriteLoadMessage(const char16_t* text) {
#ifdef _WIN32
  std::fputws(AsWide(text), stderr);
#else
  char* utf8 = WideToUtf8(text);
  // When the conversion fails nothing is printed, and free accepts the null.
  if (utf8) std::fputs(utf8, stderr);
  std::free(utf8);
#endif
  std::fflush(stderr);
}

void WriteLoadFileMessage(const char16_t* path) {
  std::u16string text = u"Can't load file \"";
  // A null path leaves empty quotes: Can't load file ""!
  if (path) text += path;
  text += u"\"!\n";
  WriteLoadMessage(text.c_str());
}

void WriteLoadFileMessageA(const char* path) {
#ifdef _WIN32
  std::string text = "Can't load file \"";
  if (path) text += path;
  text += "\"!\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
#else
  char16_t* wide = Cp1251ToWide(path);
  WriteLoadFileMessage(wide);
  // The message has copied the path by now, so the text can go; a failed conversion arrives as
  // null and prints empty quotes.
  std::free(wide);
#endif
}

}  // namespace dalvlib
