// The plug-in loader and the host table (see plugin.h).
//
// Search for a stored path, first file that exists wins: the path itself when it is a local
// absolute one (UNC and device paths from a scheme are refused); then, in the executable's folder
// and (inside a host) the engine library's own folder: the file name, "plugin" + the file name,
// and the file name in the subfolder "plugin". The current folder is never searched: a scheme
// opened from a downloads folder must not pull in a DLL lying beside it. Candidates longer than
// the classic path limit are skipped, never cut. On Linux the file name's ".dll" becomes ".so".
#include "comm/plugin.h"

#include <cstring>
#include <new>

#include "comm/dll_block.h"
#include "comm/limits.h"
#include "model/format.h"
#include "model/notifier.h"
#include "model/text.h"
#include "platform/dynamic_library.h"
#include "platform/file.h"
#include "platform/system.h"

namespace {

PluginLibrary* g_first = nullptr;
// The library whose InitDalvPlugin is running: registrations go to it.
PluginLibrary* g_initialising = nullptr;
PluginMainWindowFn g_mainWindow = nullptr;
PluginParameterDialogFn g_parameterDialog = nullptr;

// Runs `body` and gives its result, or `fallback` when it throws: nothing unwinds into a plug-in.
template <typename Result, typename Body>
Result Guarded(Result fallback, Body body) {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

const char16_t* Text(const dalv_char16* text) { return reinterpret_cast<const char16_t*>(text); }

blk::DLLBlock* HostBlock(void* hostBlock) { return static_cast<blk::DLLBlock*>(hostBlock); }

// The host block while its kind's create call runs, else null: ports and parameters are declared
// there only (a plug-in adding them on every tick would grow its block without end).
blk::DLLBlock* CreatingBlock(void* hostBlock) {
  blk::DLLBlock* block = HostBlock(hostBlock);
  return block && block->creating ? block : nullptr;
}

// ---- The host table ----------------------------------------------------------------------------

void* DALV_CDECL RegisterBlockKind(const dalv_char16* displayName, const char* kindId, DalvCreateFn create) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    PluginLibrary* library = g_initialising;
    if (!library || !create || library->kinds.size() >= static_cast<size_t>(limits::kMaxPluginKinds)) return nullptr;
    library->kinds.push_back({kindId, displayName, create});
    return library;
  });
}

void DALV_CDECL SetBlockCaption(void* hostBlock, const dalv_char16* text) {
  Guarded(0, [&] {
    if (hostBlock) HostBlock(hostBlock)->caption = text ? Text(text) : u"";
    return 0;
  });
}

void* DALV_CDECL GetMainWindow() {
  return Guarded<void*>(nullptr, [] { return g_mainWindow ? g_mainWindow() : nullptr; });
}

int32_t DALV_CDECL AddInput(void* hostBlock, const dalv_char16* name, const dalv_char16* description) {
  return Guarded(-1, [&] {
    blk::DLLBlock* block = CreatingBlock(hostBlock);
    return block ? block->DeclareInput(Text(name), Text(description)) : -1;
  });
}

double DALV_CDECL GetInput(void* hostBlock, int32_t index) {
  return Guarded(0.0, [&] { return hostBlock ? HostBlock(hostBlock)->InputValue(index) : 0.0; });
}

int32_t DALV_CDECL AddOutput(void* hostBlock, const dalv_char16* name, const dalv_char16* description) {
  return Guarded(-1, [&] {
    blk::DLLBlock* block = CreatingBlock(hostBlock);
    return block ? block->DeclareOutput(Text(name), Text(description)) : -1;
  });
}

void DALV_CDECL SetOutput(void* hostBlock, int32_t index, double value) {
  Guarded(0, [&] {
    if (hostBlock) HostBlock(hostBlock)->SetOutputValue(index, value);
    return 0;
  });
}

void* DALV_CDECL AddDoubleParameter(void* hostBlock, const dalv_char16* caption, double* value, double minimum,
                                    double maximum) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    blk::DLLBlock* block = CreatingBlock(hostBlock);
    return block && value ? block->AddDoubleParameter(Text(caption), value, minimum, maximum) : nullptr;
  });
}

void* DALV_CDECL AddIntParameter(void* hostBlock, const dalv_char16* caption, int32_t* value, int32_t minimum,
                                 int32_t maximum) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    blk::DLLBlock* block = CreatingBlock(hostBlock);
    return block && value ? block->AddIntParameter(Text(caption), value, minimum, maximum) : nullptr;
  });
}

void* DALV_CDECL AddChoiceParameter(void* hostBlock, const dalv_char16* caption, int32_t* value,
                                    const dalv_char16* choices) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    blk::DLLBlock* block = CreatingBlock(hostBlock);
    return block && value ? block->AddChoiceParameter(Text(caption), value, Text(choices)) : nullptr;
  });
}

void* DALV_CDECL AddBoolParameter(void* hostBlock, const dalv_char16* caption, dalv_bool* value) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    blk::DLLBlock* block = CreatingBlock(hostBlock);
    return block && value ? block->AddBoolParameter(Text(caption), value) : nullptr;
  });
}

int32_t DALV_CDECL ShowPropertyDialog(void* hostBlock, DalvChangeCallback onChange, void* userData) {
  return Guarded(0, [&] { return hostBlock && g_parameterDialog ? g_parameterDialog(hostBlock, onChange, userData) : 0; });
}

const PluginHostCallbacks kHostCallbacks = {
    RegisterBlockKind,  SetBlockCaption,    GetMainWindow,   AddInput,         GetInput,         AddOutput,
    SetOutput,          AddDoubleParameter, AddIntParameter, AddChoiceParameter, AddBoolParameter, ShowPropertyDialog,
};

// ---- Search ------------------------------------------------------------------------------------

// The part after the last '\', '/' or '|'.
std::u16string FileNameOf(const std::u16string& path) {
  size_t cut = path.find_last_of(u"\\/|");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

#ifndef _WIN32
// A Windows plug-in name stands for the Linux shared library of the same name.
std::u16string LinuxLibraryName(std::u16string name) {
  size_t n = name.size();
  if (n >= 4 && name[n - 4] == u'.' && (name[n - 3] | 0x20) == u'd' && (name[n - 2] | 0x20) == u'l' &&
      (name[n - 1] | 0x20) == u'l')
    name.replace(n - 4, 4, u".so");
  return name;
}
#endif

void AddCandidate(std::vector<std::u16string>& candidates, const std::u16string& path) {
  if (path.size() <= limits::kMaxPluginPathChars) candidates.push_back(path);
}

// Whether two found paths name one file: Windows file names ignore letter case, Linux ones do not.
bool SamePath(const std::u16string& a, const std::u16string& b) {
#ifdef _WIN32
  std::u16string x = a, y = b;
  ToUpperCyrillic(&x[0]);
  ToUpperCyrillic(&y[0]);
  return x == y;
#else
  return a == b;
#endif
}

// The first candidate that exists, normalised; empty when none does.
std::u16string FindPluginFile(const char16_t* storedPath) {
  for (const std::u16string& candidate : PluginCandidates(storedPath)) {
    if (!FileExists(candidate.c_str())) continue;
    std::u16string full = NormalisePath(candidate.c_str());
    if (!full.empty()) return full;
  }
  return std::u16string();
}

void ShowMissingExport(const char* exportName, const std::u16string& path) {
  char16_t text[512];
  FormatText512(text, u"Отсутствует функция \"%hs\" в DLL-библиотеке \"%s\"!", exportName, path.c_str());
  ShowError(text, u"Ошибка");
}

void Unlink(PluginLibrary* library) {
  if (library->previous) library->previous->next = library->next;
  else if (g_first == library) g_first = library->next;
  if (library->next) library->next->previous = library->previous;
  library->next = library->previous = nullptr;
}

void Unload(PluginLibrary* library) {
  Unlink(library);
  if (library->module) CloseDynamicLibrary(library->module);
  delete library;
}

// The seven Block exports in their lookup order, after InitDalvPlugin.
template <typename Fn>
bool Bind(PluginLibrary* library, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(library->GetExport(name));
  if (slot) return true;
  ShowMissingExport(name, library->path);
  return false;
}

}  // namespace

std::vector<std::u16string> PluginCandidates(const char16_t* storedPath) {
  std::vector<std::u16string> candidates;
  if (!storedPath || !*storedPath) return candidates;
  const std::u16string stored = storedPath;
  if (IsLocalAbsolutePath(storedPath)) AddCandidate(candidates, stored);
#ifdef _WIN32
  const std::u16string name = FileNameOf(stored);
#else
  const std::u16string name = LinuxLibraryName(FileNameOf(stored));
#endif
  if (name.empty()) return candidates;
  std::vector<std::u16string> folders{GetExecutableFolder()};
  std::u16string own = GetCodeModuleFolder();
  if (!own.empty() && own != folders[0]) folders.push_back(own);
  for (const std::u16string& folder : folders) {
    if (folder.empty()) continue;
    std::u16string base = folder + kPathSeparator;
    AddCandidate(candidates, base + name);
    AddCandidate(candidates, base + u"plugin" + name);
    AddCandidate(candidates, base + u"plugin" + kPathSeparator + name);
  }
  return candidates;
}

void* PluginLibrary::GetExport(const char* name) const { return module ? FindLibrarySymbol(module, name) : nullptr; }

const PluginBlockKind* PluginLibrary::FindKind(const char* kindId) const {
  const char* wanted = kindId ? kindId : "";
  for (const PluginBlockKind& kind : kinds)
    if (std::strcmp(kind.kindId ? kind.kindId : "", wanted) == 0) return &kind;
  return nullptr;
}

void PluginLibrary::Release() {
  if (--references <= 0) Unload(this);
}

PluginLibrary* LoadPlugin(const char16_t* path) {
  std::u16string found = FindPluginFile(path);
  if (found.empty()) {
    std::u16string name = FileNameOf(path ? path : u"");
    char16_t text[512];
    FormatText512(text, u"Файл плагина \"%s\" нигде не найден!", name.c_str());
    ShowError(text, u"Ошибка");
    return nullptr;
  }
  for (PluginLibrary* library = g_first; library; library = library->next)
    if (SamePath(library->path, found)) return library;

  PluginLibrary* library = new (std::nothrow) PluginLibrary();
  if (!library) return nullptr;
  library->path = found;
  library->next = g_first;
  if (g_first) g_first->previous = library;
  g_first = library;
  library->module = OpenDynamicLibrary(found.c_str());
  if (!library->module) {
    Unload(library);
    return nullptr;
  }
  DalvInitPluginFn init = nullptr;
  if (!Bind(library, "InitDalvPlugin", init) || !Bind(library, "BlockPropertyDialog", library->blockPropertyDialog) ||
      !Bind(library, "BlockSave", library->blockSave) || !Bind(library, "BlockLoad", library->blockLoad) ||
      !Bind(library, "BlockGetMaxDT", library->blockGetMaxDT) || !Bind(library, "BlockReset", library->blockReset) ||
      !Bind(library, "BlockTick", library->blockTick) || !Bind(library, "BlockDestroy", library->blockDestroy)) {
    Unload(library);
    return nullptr;
  }
  PluginLibrary* outer = g_initialising;
  g_initialising = library;
  bool initialised = true;
  try {
    init(&kHostCallbacks);
  } catch (...) {
    initialised = false;
  }
  g_initialising = outer;
  // A plug-in that threw is half registered: it goes as one without an export does, and the
  // next load of its path initialises it afresh.
  if (!initialised) {
    library->kinds.clear();
    Unload(library);
    return nullptr;
  }
  return library;
}

PluginLibrary* GetFirstPluginLibrary() { return g_first; }

void ReleaseAllPlugins() {
  while (g_first) Unload(g_first);
}

const PluginHostCallbacks* GetPluginHostCallbacks() { return &kHostCallbacks; }

void SetPluginWindowHooks(PluginMainWindowFn mainWindow, PluginParameterDialogFn parameterDialog) {
  g_mainWindow = mainWindow;
  g_parameterDialog = parameterDialog;
}
