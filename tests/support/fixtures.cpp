// Test helpers (see fixtures.h).
#include "support/fixtures.h"

#include <cstdio>
#include <cstdlib>

#include "model/stream.h"
#include "model/text.h"
#include "platform/file.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide.h"
#else
#include <unistd.h>
#endif

// Converts text between UTF-8 and UTF-16, builds the paths tests read and write, and moves whole
// files in and out as bytes. Paths stay UTF-16 throughout, and are turned to UTF-8 just for the C
// library's file call.
std::u16string U16(const char* utf8) {
  char16_t* wide = Utf8ToWide(utf8);
  std::u16string result = wide ? wide : u"";
  std::free(wide);
  return result;
}

std::string Utf8(const std::u16string& text) {
  char* narrow = WideToUtf8(text.c_str());
  std::string result = narrow ? narrow : "";
  std::free(narrow);
  return result;
}

std::u16string StreamText(CMemoryStream& stream) {
  std::u16string text;
  // Reads whole pairs, low byte first; an odd last byte is dropped. With 5 bytes, i = 0 and 2 are
  // read and i = 4 stops the loop.
  for (int64_t i = 0; i + 1 < stream.GetSize(); i += 2)
    text += static_cast<char16_t>(stream.GetData()[i] | stream.GetData()[i + 1] << 8);
  return text;
}

std::u16string FixturePath(const char* relative) { return U16(DALV_FIXTURES_DIR "/") + U16(relative); }

std::u16string ScratchPath(const char16_t* name) {
  static int serial = 0;
#ifdef _WIN32
  wchar_t folder[MAX_PATH + 1];
  GetTempPathW(MAX_PATH, folder);
  std::u16string base = AsU16(folder);
  unsigned long pid = GetCurrentProcessId();
#else
  const char* tmp = std::getenv("TMPDIR");
  std::u16string base = U16(tmp && *tmp ? tmp : "/tmp") + u"/";
  unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  // The process id keeps test programs running side by side apart, and the serial number keeps the
  // calls within one program apart.
  std::u16string path = base + U16(("dalv_" + std::to_string(pid) + "_" + std::to_string(++serial) + "_").c_str()) + name;
  // A file left by an earlier process with the same id and serial number would otherwise still be
  // there.
  DeleteFileAt(path.c_str());
  return path;
}

std::string ReadFileBytes(const std::u16string& path) {
  CMemoryStream stream;
  if (!stream.LoadFromFile(path.c_str())) return std::string();
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

bool RewriteFixtureIfAsked(const std::u16string& path, const std::string& bytes) {
  if (!std::getenv("DALV_WRITE_FIXTURES")) return true;
  FILE* f = std::fopen(Utf8(path).c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close counts too, as buffered bytes
  // may be written just then.
  return std::fclose(f) == 0 && written;
}
