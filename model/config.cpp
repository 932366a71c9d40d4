// The settings file (see config.h).
#include "model/config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/system.h"

namespace {

// The copy comes from malloc because Clear releases keys and values with free; null means memory
// ran out.
char* CopyRange(const char* begin, const char* end) {
  size_t n = static_cast<size_t>(end - begin);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, begin, n);
  copy[n] = 0;
  return copy;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

CConfig::CConfig(const char16_t* name) : fileName(name ? name : u"") {}

CConfig::~CConfig() { Clear(); }

void CConfig::Clear() {
  while (first) {
    ConfigEntry* next = first->next;
    std::free(first->key);
    std::free(first->value);
    std::free(first);
    first = next;
  }
}

void CConfig::Load() {
  Clear();
  FILE* file = OpenFile(fileName.c_str(), "rt");
  if (!file) return;
  char line[kLineBufferSize];
  while (std::fgets(line, sizeof line, file)) {
    line[std::strcspn(line, "\r\n")] = 0;
    if (!line[0] || line[0] == ';') continue;
    // The key ends at the first blank or '=', so "gain = 5" gives "gain" and "5", and anything
    // between that blank and the '=' is dropped. Blanks after the value stay in it.
    const char* keyEnd = std::strpbrk(line, " \t=");
    if (!keyEnd) continue;
    const char* equals = std::strchr(keyEnd, '=');
    if (!equals) continue;
    const char* value = equals + 1;
    while (IsBlank(*value)) ++value;
    auto* entry = static_cast<ConfigEntry*>(std::malloc(sizeof(ConfigEntry)));
    char* key = CopyRange(line, keyEnd);
    char* text = *value ? CopyRange(value, value + std::strlen(value)) : nullptr;
    // A null text counts as a failure only when the line has a value; entries linked earlier stay
    // in the list.
    if (!entry || !key || (*value && !text)) {  // out of memory: reading stops
      std::free(entry);
      std::free(key);
      std::free(text);
      break;
    }
    *entry = {key, text, 0, first};
    // Linking at the head makes Find return the last of several lines with the same key.
    first = entry;
  }
  std::fclose(file);
}

const ConfigEntry* CConfig::Find(const char* key) const {
  for (const ConfigEntry* e = first; e; e = e->next)
    if (key && std::strcmp(e->key, key) == 0) return e;
  return nullptr;
}

CConfig& GetConfig() {
  static CConfig config;
  return config;
}

std::u16string CutToFolder(const std::u16string& modulePath) {
  // "C:\run.exe" gives "C:", without the backslash.
  size_t cut = modulePath.find_last_of(u"\\/:|");
  return cut == std::u16string::npos ? std::u16string() : modulePath.substr(0, cut);
}

void InitialiseProgramSettings() {
  std::u16string folder = GetProgramFolder();
  // The default file name is relative, so the folder must be set before Load opens it; an empty
  // folder leaves the current one in place.
  if (!folder.empty()) SetCurrentFolder(folder.c_str());
  GetConfig().Load();
}
