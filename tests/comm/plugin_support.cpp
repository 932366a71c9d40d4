// Helpers of the plug-in tests (see plugin_support.h).
#include "plugin_support.h"

#include <cstdio>
#include <cstdlib>

#include "model/text.h"
#include "platform/dynamic_library.h"
#include "platform/file.h"
#include "support/fixtures.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

// Builds the paths of the test plug-ins, reads their counters, and makes and removes the files and
// folders a test needs. The fixture loads through LoadPlugin and holds one counted reference,
// while PluginCallLog opens the module by itself, so it sees the running counters only while
// something else keeps the library loaded.
std::u16string TestPluginFolder() { return U16(DALV_TEST_PLUGIN_DIR); }

std::u16string TestPluginPath(const char* name) { return TestPluginFolder() + u"/" + U16(name) + kTestPluginExtension; }

std::vector<int32_t> PluginCallLog(const std::u16string& path) {
  // Slots stay at -1 when the module does not open or has no TestPluginCallLog, so a test that
  // expects a count fails.
  std::vector<int32_t> log(LOG_COUNT, -1);
  std::u16string full = NormalisePath(path.c_str());
  void* module = OpenDynamicLibrary(full.c_str());
  if (!module) return log;
  using LogFn = void(DALV_CDECL*)(int32_t*, int32_t);
  if (auto fn = reinterpret_cast<LogFn>(FindLibrarySymbol(module, "TestPluginCallLog"))) fn(log.data(), LOG_COUNT);
  CloseDynamicLibrary(module);
  return log;
}

void WriteFileBytes(const std::u16string& path, const std::string& bytes) {
  FILE* f = OpenFile(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

bool MakeFolder(const std::u16string& path) {
#ifdef _WIN32
  // A folder left by an earlier run counts as made.
  return CreateDirectoryW(AsWide(path.c_str()), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
#else
  char* narrow = WideToUtf8(path.c_str());
  bool ok = narrow && (mkdir(narrow, 0700) == 0 || FileExists(path.c_str()));
  std::free(narrow);
  return ok;
#endif
}

void RemoveFolder(const std::u16string& path) {
#ifdef _WIN32
  RemoveDirectoryW(AsWide(path.c_str()));
#else
  char* narrow = WideToUtf8(path.c_str());
  if (narrow) rmdir(narrow);
  std::free(narrow);
#endif
}

PluginFixture::PluginFixture(const char* name) : path(TestPluginPath(name)) {
  library = LoadPlugin(path.c_str());
  if (library) library->AddReference();
}

PluginFixture::~PluginFixture() {
  // Members are destroyed only after this body, so without Clear the blocks would outlive the
  // reference on the module that holds their BlockDestroy.
  h.scheme.Clear();
  if (library) library->Release();
}
