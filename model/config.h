// The settings file "config.txt" in the program's folder: key=value lines, ';' comments. Read
// once at start-up and kept untouched (nothing in the system uses the entries yet).
#pragma once
#include <cstdint>
#include <string>

struct ConfigEntry {
  char* key;     // owned, 8-bit
  char* value;   // owned, 8-bit; null when empty
  int32_t flag;  // 0
  ConfigEntry* next;
};

class CConfig {
 public:
  // Lines are read in pieces of this many bytes (a longer line counts as several lines).
  static constexpr int kLineBufferSize = 512;

  explicit CConfig(const char16_t* fileName = u"config.txt");
  virtual ~CConfig();
  CConfig(const CConfig&) = delete;
  CConfig& operator=(const CConfig&) = delete;

  // Frees the entries and reads the file again; a missing file or a bad line is skipped silently.
  void Load();
  // Frees every entry.
  void Clear();
  // The newest entry with that key, or null.
  const ConfigEntry* Find(const char* key) const;

  std::u16string fileName;
  ConfigEntry* first = nullptr;  // newest first
};

// The process-wide settings.
CConfig& GetConfig();
// The folder part of a module path: cut at its last '\', '/', ':' or '|' (the separator dropped;
// no separator gives an empty text).
std::u16string CutToFolder(const std::u16string& modulePath);
// The program's start-up step: the program's folder becomes the current folder, then the settings
// are read from it.
void InitialiseProgramSettings();
