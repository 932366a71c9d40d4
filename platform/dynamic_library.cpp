// Shared libraries and plug-in paths on Windows and Linux (see dynamic_library.h).
#include "platform/dynamic_library.h"

#include <cstdlib>

#include "model/text.h"
#include "platform/system.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide.h"


// Opens shared libraries, looks up their symbols and works on plug-in paths, with one set of
// functions for Windows and one for other systems. Paths are UTF-16 at the interface; the second
// set converts them to UTF-8 and back around its system calls.
void* OpenDynamicLibrary(const char16_t* fullPath) {
  return LoadLibraryExW(AsWide(fullPath), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void* FindLibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseDynamicLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::u16string GetCodeModuleFolder() { return GetProgramFolder(); }

bool IsLocalAbsolutePath(const char16_t* path) {
  if (!path) return false;
  bool letter = (path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z');
  // Each test guards the next read, so a short string is not read past its terminator; "C:x",
  // relative to the drive's current folder, fails.
  return letter && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

std::u16string NormalisePath(const char16_t* path) {
  // The sizing call counts the terminator, the filling call does not: 5, then 4 for "C:\a". A
  // second result that is not smaller means the path grew in between.
  DWORD n = GetFullPathNameW(AsWide(path), 0, nullptr, nullptr);
  if (n == 0) return std::u16string();
  std::u16string full(n, u'\0');
  n = GetFullPathNameW(AsWide(path), n, AsWide(&full[0]), nullptr);
  if (n == 0 || n >= full.size()) return std::u16string();
  full.resize(n);
  return full;
}

#else
#include <climits>
#include <dlfcn.h>

namespace {
std::u16string Wide(const char* utf8) {
  char16_t* wide = Utf8ToWide(utf8);
  std::u16string result = wide ? wide : u"";
  std::free(wide);
  return result;
}
}  // namespace

void* OpenDynamicLibrary(const char16_t* fullPath) {
  char* narrow = WideToUtf8(fullPath);
  // dlopen would search the library folders for a name without a slash. RTLD_NOW makes an
  // unresolved symbol fail here, not at a later call.
  void* library = narrow && narrow[0] == '/' ? dlopen(narrow, RTLD_NOW | RTLD_LOCAL) : nullptr;
  std::free(narrow);
  return library;
}

void* FindLibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseDynamicLibrary(void* library) { dlclose(library); }

std::u16string GetCodeModuleFolder() {
  Dl_info info;
  // The function's own address leads dladdr to the module that contains it.
  if (!dladdr(reinterpret_cast<void*>(&GetCodeModuleFolder), &info) || !info.dli_fname) return std::u16string();
  // The main program's name may come back as it was started ("./program"): make it absolute.
  std::u16string path = NormalisePath(Wide(info.dli_fname).c_str());
  size_t cut = path.find_last_of(u'/');
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

bool IsLocalAbsolutePath(const char16_t* path) { return path && path[0] == u'/'; }

std::u16string NormalisePath(const char16_t* path) {
  char* narrow = WideToUtf8(path);
  if (!narrow) return std::u16string();
  char resolved[PATH_MAX + 1];
  // realpath looks the path up on disk, so a missing file gives an empty result.
  std::u16string result = realpath(narrow, resolved) ? Wide(resolved) : std::u16string();
  std::free(narrow);
  return result;
}
#endif
