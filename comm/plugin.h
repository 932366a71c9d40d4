// Plug-in DLLs that supply blocks: the process-wide list of loaded plug-ins shared by reference
// count, their search and loading, their registered block kinds and the host table handed to them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "comm/dalv_plugin.h"

// One block kind a plug-in registered; both texts belong to the plug-in.
struct PluginBlockKind {
  const char* kindId;               // identifies the kind in scheme files
  const dalv_char16* displayName;
  DalvCreateFn create;
};

class PluginLibrary {
 public:
  // Drops one reference; at 0 the library leaves the list, is unloaded and deleted.
  void Release();
  void AddReference() { ++references; }
  // An export by name, or null.
  void* GetExport(const char* name) const;
  // The first kind whose id equals `kindId` byte for byte (null as ""), or null.
  const PluginBlockKind* FindKind(const char* kindId) const;

  PluginLibrary* next = nullptr;
  PluginLibrary* previous = nullptr;
  void* module = nullptr;
  std::u16string path;  // the full path it was found under
  int32_t references = 0;
  DalvBlockPropertyDialogFn blockPropertyDialog = nullptr;
  DalvBlockSaveFn blockSave = nullptr;
  DalvBlockLoadFn blockLoad = nullptr;
  DalvBlockGetMaxDTFn blockGetMaxDT = nullptr;
  DalvBlockResetFn blockReset = nullptr;
  DalvBlockTickFn blockTick = nullptr;
  DalvBlockDestroyFn blockDestroy = nullptr;
  std::vector<PluginBlockKind> kinds;
};

// Finds the plug-in file (see plugin.cpp), shares a library already loaded from the same path, or
// loads it and lets it register its kinds. Null when it is not found, does not load or lacks an
// export (the first and the last with a message). The caller takes its own reference.
PluginLibrary* LoadPlugin(const char16_t* path);
// The loaded libraries, newest first.
PluginLibrary* GetFirstPluginLibrary();
// Unloads every library whatever its count: the program calls it once its schemes are gone.
void ReleaseAllPlugins();
// The file a stored plug-in path names on this system: the candidates in search order.
std::vector<std::u16string> PluginCandidates(const char16_t* storedPath);
// The host table handed to every plug-in.
const PluginHostCallbacks* GetPluginHostCallbacks();
// The program's main window (for entry 2) and its standard parameter dialog (entry 11); until
// they are set entry 2 gives null and entry 11 does nothing.
using PluginMainWindowFn = void* (*)();
using PluginParameterDialogFn = int32_t (*)(void* hostBlock, DalvChangeCallback onChange, void* userData);
void SetPluginWindowHooks(PluginMainWindowFn mainWindow, PluginParameterDialogFn parameterDialog);
#ifdef DALV_UI
// The program's hooks: its main window, and the standard dialog over a plug-in block's parameters.
void InstallPluginWindowHooks();
#endif
