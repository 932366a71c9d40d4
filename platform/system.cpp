// Folders, registry and code page on Windows and Linux (see system.h).
#include "platform/system.h"

#include <cstdlib>
#include <cstring>

#include "model/text.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide.h"

namespace {
// The module holding this code: the program, or DalvLib when a host loaded it.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  // The first flag makes the call take the pointer as an address inside the module, not as a name.
  // The second leaves the reference count alone, so the handle must not be freed.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}
}  // namespace

// The folder of a module's file (the process's executable for null).
static std::u16string ModuleFolder(HMODULE module) {
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    // A buffer that is too small gets a cut path and a return value equal to its size, so only a
    // smaller result proves the path whole. Otherwise the buffer doubles from 260 until it has
    // passed 32768.
    DWORD n = GetModuleFileNameW(module, AsWide(&path[0]), static_cast<DWORD>(path.size()));
    if (n == 0) return std::u16string();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() > 32768) return std::u16string();
    path.resize(path.size() * 2);
  }
  size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

// Inside a host process this can differ from GetExecutableFolder; on Linux both read the
// executable's path.
std::u16string GetProgramFolder() { return ModuleFolder(ThisModule()); }

std::u16string GetExecutableFolder() { return ModuleFolder(nullptr); }

std::u16string GetModuleFolder() { return ModuleFolder(ThisModule()); }

std::u16string GetCurrentFolder() {
  // Called without a buffer, this returns the size including the terminating zero; the second call
  // returns the length without it, which the resize then applies.
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return std::u16string();
  std::u16string path(n, u'\0');
  n = GetCurrentDirectoryW(n, AsWide(&path[0]));
  path.resize(n);
  return path;
}

bool SetCurrentFolder(const char16_t* path) { return path && SetCurrentDirectoryW(AsWide(path)); }

// Null stands for a missing value, one over 8192 bytes, one that is not a string, and an empty
// string alike. Variables in a REG_EXPAND_SZ value stay unexpanded.
char16_t* ReadRegistryString(void* key, const char16_t* valueName) {
  constexpr DWORD kBufferBytes = 8192;
  BYTE buffer[kBufferBytes + 2];
  DWORD type = 0, size = kBufferBytes;
  if (RegQueryValueExW(static_cast<HKEY>(key), AsWide(valueName), nullptr, &type, buffer, &size) != ERROR_SUCCESS)
    return nullptr;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return nullptr;
  // Registry strings may be stored without a terminator; the two spare bytes of the buffer make
  // room for one.
  buffer[size] = 0;
  buffer[size + 1] = 0;
  const char16_t* text = reinterpret_cast<const char16_t*>(buffer);
  return *text ? CopyString(text) : nullptr;
}

void PlatformWideToAnsi(const char16_t* text, size_t count, char* out) {
  // WideCharToMultiByte treats a zero length as an error.
  if (count == 0) return;
  int n = WideCharToMultiByte(CP_ACP, 0, AsWide(text), static_cast<int>(count), out, static_cast<int>(count),
                              nullptr, nullptr);
  if (n < 0) n = 0;
  // Whatever the conversion did not fill becomes '?', so all count bytes are set even when it
  // fails.
  for (size_t i = static_cast<size_t>(n); i < count; ++i) out[i] = '?';
}

#else
#include <dlfcn.h>
#include <climits>
#include <unistd.h>

namespace {
std::u16string FromUtf8(const char* text) {
  char16_t* wide = Utf8ToWide(text);
  std::u16string result = wide ? wide : u"";
  std::free(wide);
  return result;
}
}  // namespace

std::u16string GetProgramFolder() {
  char path[PATH_MAX + 1];
  // readlink writes no terminator, hence the spare byte in the buffer.
  ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
  if (n <= 0) return std::u16string();
  path[n] = 0;
  char* slash = std::strrchr(path, '/');
  if (!slash) return std::u16string();
  *slash = 0;
  return FromUtf8(path);
}

std::u16string GetExecutableFolder() { return GetProgramFolder(); }

std::u16string GetModuleFolder() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&GetModuleFolder), &info) || !info.dli_fname) return std::u16string();
  char path[PATH_MAX + 1];
  // The loader may report a relative name or a link; realpath makes it absolute and resolves
  // links.
  if (!realpath(info.dli_fname, path)) return std::u16string();
  char* slash = std::strrchr(path, '/');
  if (!slash) return std::u16string();
  *slash = 0;
  return FromUtf8(path);
}

std::u16string GetCurrentFolder() {
  char path[PATH_MAX + 1];
  if (!getcwd(path, sizeof path)) return std::u16string();
  return FromUtf8(path);
}

bool SetCurrentFolder(const char16_t* path) {
  char* narrow = WideToUtf8(path);
  bool ok = narrow && chdir(narrow) == 0;
  std::free(narrow);
  return ok;
}

// The same null that the Windows version returns for a missing value.
char16_t* ReadRegistryString(void*, const char16_t*) { return nullptr; }

void PlatformWideToAnsi(const char16_t* text, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) {
    int byte = WideCharToCp1251Byte(text[i]);
    out[i] = byte >= 0 ? static_cast<char>(byte) : '?';
  }
}
#endif

// The bytes FF FE 41 00 42 00 (count 6) lose their byte order mark and give "AB" with length 2. An
// odd last byte is dropped. The caller releases the result with free.
char* UnicodeBytesToAnsi(const char16_t* text, size_t byteCount, size_t* outLength) {
  if (outLength) *outLength = 0;
  if (!text) return nullptr;
  if (byteCount >= 2 && text[0] == 0xFEFF) {
    ++text;
    byteCount -= 2;
    // A mark with no text after it gives null, while zero bytes without a mark give an empty
    // string.
    if (byteCount < 2) return nullptr;
  }
  size_t n = byteCount / 2;
  char* out = static_cast<char*>(std::malloc(n + 1));
  if (!out) return nullptr;
  // This sets exactly one byte per UTF-16 unit and no terminator, which is why n + 1 bytes are
  // allocated.
  PlatformWideToAnsi(text, n, out);
  out[n] = 0;
  if (outLength) *outLength = n;
  return out;
}
