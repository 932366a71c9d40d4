// Fuzz target of the engine library's loader: LoadDalvSchemeFromMemory over hostile bytes, then a
// reset, a few ticks, the lists and Free. While the load runs, the heap it holds may not grow past
// a small multiple of the input's size.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lib/dalvlib.h"
#include "script/script_file.h"

namespace {

// Live heap bytes allocated while a load is watched, and their peak.
bool g_watching = false;
int64_t g_live = 0;
int64_t g_peak = 0;

void OnMalloc(const volatile void*, size_t size) {
  if (!g_watching) return;
  g_live += static_cast<int64_t>(size);
  if (g_live > g_peak) g_peak = g_live;
}

void OnFree(const volatile void* p) {
  if (g_watching) g_live -= static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

// Every block record costs at least a class name, a length and a common record (about 40 bytes)
// and becomes objects of a few hundred bytes; the constant covers the load's own bookkeeping.
constexpr int64_t kHeapPerInputByte = 64;
constexpr int64_t kHeapConstant = 256 * 1024;
constexpr int kTicks = 8;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  // The first load builds the block registry once per process: not part of any input's cost.
  static const unsigned char empty[] = {'d', 'a', 'l', 'v', '2', '0', '2', '3', 0, 0, 0, 0, 0, 0, 0, 0};
  FreeDalvScheme(LoadDalvSchemeFromMemory(empty, sizeof empty));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Script blocks in the input may name files: scripts here reach none.
  static bool noFiles = (SetScriptFileAccess(false), true);
  (void)noFiles;
  g_live = g_peak = 0;
  g_watching = true;
  DalvScheme* scheme = LoadDalvSchemeFromMemory(data, size);
  g_watching = false;
  int64_t limit = kHeapConstant + kHeapPerInputByte * static_cast<int64_t>(size);
  if (g_peak > limit) {
    std::fprintf(stderr, "a load of %zu bytes held %lld heap bytes at its peak\n", size, static_cast<long long>(g_peak));
    std::abort();
  }
  if (!scheme) return 0;
  double dt = GetDalvMaxDT(scheme);
  if (ResetDalvScheme(scheme, dt)) {
    for (int i = 0; i < kTicks; ++i) TickDalvScheme(scheme, dt);
  }
  char list[64];
  GetDalvPointListA(scheme, list, sizeof list);
  GetDalvVarListA(scheme, list, sizeof list);
  FreeDalvScheme(scheme);
  return 0;
}
