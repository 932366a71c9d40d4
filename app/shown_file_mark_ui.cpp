// The marks of shown files: a small named shared memory per file identity that holds its holder.
#include "app/shown_file_mark.h"

#include <algorithm>
#include <cstdint>

#include "model/format.h"
#include "platform/file.h"
#include "platform/wide.h"

namespace {

// What the mark holds; all zero until its holder has written it.
struct HolderRecord {
  uint64_t process;
  uint64_t window;
};

// The whole identity: under Wine two files of two file systems share volume and index, and only
// where each file system is mounted tells them apart. A kernel object's name holds no backslash,
// the final path's separator: "/", which no file name holds, stands for it.
std::u16string MarkName(const FileIdentity& identity) {
  std::u16string fileSystem = identity.fileSystem;
  std::replace(fileSystem.begin(), fileSystem.end(), u'\\', u'/');
  return FormatString(u"Dalv2023ShownFile-%016llX-%016llX-", static_cast<unsigned long long>(identity.volume),
                      static_cast<unsigned long long>(identity.index)) +
         fileSystem;
}

}  // namespace

bool FindShownFileHolder(const std::u16string& path, ShownFileHolder& holder) {
  FileIdentity identity;
  if (!GetFileIdentity(path.c_str(), identity)) return false;
  HANDLE object = OpenFileMappingW(FILE_MAP_READ, FALSE, AsWide(MarkName(identity).c_str()));
  if (!object) return false;
  // Read and let go at once: a reader's handle would keep the mark after its holder has gone.
  HolderRecord record = {};
  if (const void* view = MapViewOfFile(object, FILE_MAP_READ, 0, 0, sizeof record)) {
    record = *static_cast<const HolderRecord*>(view);
    UnmapViewOfFile(view);
  }
  CloseHandle(object);
  holder.process = static_cast<DWORD>(record.process);
  holder.window = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.window));
  return true;
}

void ShownFileMark::Take(const std::u16string& path, HWND main) {
  HANDLE previous = object_;
  object_ = nullptr;
  FileIdentity identity;
  HANDLE object = nullptr;
  if (GetFileIdentity(path.c_str(), identity))
    object = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HolderRecord),
                                AsWide(MarkName(identity).c_str()));
  const bool existed = object && GetLastError() == ERROR_ALREADY_EXISTS;
  void* view = object ? MapViewOfFile(object, FILE_MAP_WRITE, 0, 0, sizeof(HolderRecord)) : nullptr;
  if (view) {
    auto* record = static_cast<HolderRecord*>(view);
    const HolderRecord own = {GetCurrentProcessId(), static_cast<uint64_t>(reinterpret_cast<uintptr_t>(main))};
    // A mark that existed is this window's only when it marked this very file before (a save that
    // kept the file); another's stays another's.
    if (!existed || (record->process == own.process && record->window == own.window)) {
      *record = own;
      object_ = object;
    }
    UnmapViewOfFile(view);
  }
  if (object && object != object_) CloseHandle(object);
  // The new mark first, then the old one goes: the file is never unmarked in between.
  if (previous) CloseHandle(previous);
}

void ShownFileMark::Release() {
  if (object_) CloseHandle(object_);
  object_ = nullptr;
}
