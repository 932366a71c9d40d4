// Shared by the plug-in tests: where the test plug-ins are, their call log, and a fixture holding
// one reference on a loaded test plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "comm/plugin.h"
#include "support/block_harness.h"

#ifdef _WIN32
constexpr char16_t kTestPluginExtension[] = u".dll";
#else
constexpr char16_t kTestPluginExtension[] = u".so";
#endif

// The test plug-in's counters (see tests/comm/plugin/test_plugin.c).
enum {
  LOG_INITS, LOG_DESTROYS, LOG_LOADS, LOG_SAVES, LOG_ADD0, LOG_ADD1, LOG_ADD2, LOG_CREATES,
  LOG_MAIN_WINDOW, LOG_DIALOG_RESULT, LOG_DIALOGS, LOG_COUNT
};

// The build folder that holds the test plug-ins.
std::u16string TestPluginFolder();
// The built plug-in `name` (without extension) in the build folder.
std::u16string TestPluginPath(const char* name);
// The counters of the plug-in at `path`, read through a handle of the test's own.
std::vector<int32_t> PluginCallLog(const std::u16string& path);
void WriteFileBytes(const std::u16string& path, const std::string& bytes);
bool MakeFolder(const std::u16string& path);
void RemoveFolder(const std::u16string& path);

// A harness and one reference on a test plug-in, released at the end (the harness's blocks go
// first, so the library unloads).
struct PluginFixture {
  explicit PluginFixture(const char* name);
  ~PluginFixture();
  std::u16string path;
  PluginLibrary* library = nullptr;
  BlockHarness h;
};
