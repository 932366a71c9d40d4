// Script texts of an engine: the main text and included files, each an owned 8-bit text read once
// into tokens. The interpreter runs on those tokens; positions stay plain pointers into the text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/lexer.h"

class CScriptEngine;

// One token of a loaded text.
struct ScriptCodeToken {
  int32_t start;  // offset of its first character (after blanks and comments)
  int32_t end;    // offset just after it
  uint8_t kind;   // ScriptTokenKind
  uint8_t punct;  // ScriptPunct of a punctuation token
  uint8_t error;  // number constants: index of their error message (ScriptConstantErrorText), 0 when well formed
  // Names: the engine's symbol; integers: the value; floats: index in `numbers`; strings: index in
  // `strings`; "(", "[" and "{": the index of the matching closer of the same kind, -1 when none.
  int32_t data;
};

// Where the evaluator split a range: found once per range, then reused (the text never changes).
struct ScriptSplit {
  int16_t code;     // operator code, or -1 for a single operand
  bool declare;     // the range began with "var"
  int32_t begin;    // first token after "var"
  int32_t op;       // the operator's token; for a single operand its token (-1: none)
  int32_t close;    // calls and indexes: the matching ")" or "]"
};

class CScriptFile {
 public:
  CScriptFile(CScriptEngine* engine);
  virtual ~CScriptFile();
  CScriptFile(const CScriptFile&) = delete;
  CScriptFile& operator=(const CScriptFile&) = delete;

  // Reads the file at `path` (relative paths from the engine's include folder) as the text.
  // Failures are script errors at the include's place ("File \"%s\" not found! File main, line 3",
  // "Can't alloc memory for file \"%s\"! ..."); the file then has no text.
  virtual bool Load(const char* path);
  // Takes a copy of `text` under `name` (the main text of a script block, a timer's code).
  bool SetText(const char* name, const char* text);

  CScriptFile* next = nullptr;
  CScriptEngine* engine;
  char* name = nullptr;
  char* text = nullptr;  // NUL-terminated, null when loading failed
  int32_t length = 0;
  // A timer's code: not a file of the script, so include cannot reach it by name; its errors are
  // reported at the place of the SetTimer call that made it (`placeName`, `placeLine`; line 0:
  // none).
  bool timerCode = false;
  std::string placeName;
  int32_t placeLine = 0;

  // ---- Token form of the text (built by Tokenize)
  std::vector<ScriptCodeToken> tokens;  // the last one is SCRIPT_TOKEN_END
  std::vector<std::string> strings;
  std::vector<double> numbers;

  bool Contains(const char* position) const {
    return text && position >= text && position < text + length;
  }
  // Line of a position in the text: 1 + the line feeds before it.
  int32_t LineOf(const char* position) const;
  // The same, trying the line `hint` and the one after it first (statements mostly run in text
  // order, so a watcher that passes its last answer rarely searches).
  int32_t LineOf(const char* position, int32_t hint) const;
  // Index of the first token that starts at or after `position`.
  int32_t TokenAt(const char* position) const;

  // Caches of the interpreter, filled as the text runs.
  std::vector<int32_t> semicolonAfter;  // statement start -> its ";" (or end) token, -1 unknown
  std::vector<int32_t> skipAfter;       // statement start -> token after the skipped statement
  // Splits by range: the chain of a range's first token lists the ranges that start there.
  const ScriptSplit* FindSplit(int32_t begin, int32_t end) const {
    for (int32_t i = splitHead[begin]; i >= 0; i = splitEntries[i].next)
      if (splitEntries[i].end == end) return &splitEntries[i].split;
    return nullptr;
  }
  void AddSplit(int32_t begin, int32_t end, const ScriptSplit& split) {
    splitEntries.push_back({end, splitHead[begin], split});
    splitHead[begin] = static_cast<int32_t>(splitEntries.size()) - 1;
  }

 private:
  struct SplitEntry {
    int32_t end;
    int32_t next;
    ScriptSplit split;
  };
  std::vector<int32_t> splitHead;
  std::vector<SplitEntry> splitEntries;
  void Tokenize();
  std::vector<int32_t> lineStarts_;
};

// The one place that decides which paths a script may read: regular files only, no network
// (UNC, "\\?\", "\\.\") or device names, at most the path limit. Returns the path to open as
// UTF-16 or an empty string when refused.
std::u16string ScriptResolvePath(const char* includeFolder, const char* path);
// Turns every path refusal on or off for the whole process (fuzzing runs scripts with files off).
void SetScriptFileAccess(bool allowed);
