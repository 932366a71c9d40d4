// Shared libraries opened by their full path (never searched for by a bare name), and the folders
// and path forms that plug-in search needs.
#pragma once
#include <string>

// LoadLibraryExW restricted to the library's own folder and the system folders on Windows,
// dlopen(RTLD_NOW | RTLD_LOCAL) elsewhere; null on failure.
void* OpenDynamicLibrary(const char16_t* fullPath);
void* FindLibrarySymbol(void* library, const char* name);
void CloseDynamicLibrary(void* library);

// The folder of the module that holds this code (the program, or DalvLib inside a host); without a
// trailing separator, empty when unknown. The executable's folder is GetExecutableFolder (system.h).
std::u16string GetCodeModuleFolder();
// Whether the path is absolute and local: a drive root on Windows (UNC and device paths are not),
// a '/' root elsewhere.
bool IsLocalAbsolutePath(const char16_t* path);
// The normalised absolute form of an absolute path ("." and ".." resolved; symbolic links too
// where the file exists on Linux); empty on failure.
std::u16string NormalisePath(const char16_t* path);
// The separator that joins folder and name.
constexpr char16_t kPathSeparator =
#ifdef _WIN32
    u'\\';
#else
    u'/';
#endif
