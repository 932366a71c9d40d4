// Script texts: loading include files under the path rules, and the token form of a text.
#include "script/script_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "model/format.h"
#include "model/text.h"
#include "platform/file.h"
#include "script/engine.h"
#include "script/limits.h"
#include "script/script_text.h"

namespace {

// While this is false, ScriptResolvePath returns an empty path for everything, so every Load ends
// in its "not found" error. It is one flag for the whole process, not one per engine.
bool g_fileAccess = true;

// The copy comes from malloc because the destructor releases it with free. Returns null when
// memory runs out; the text itself must not be null, so SetText passes "" in place of a null
// argument.
char* DuplicateText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Only A to Z change, so the result does not depend on the locale and bytes above 127 stay as they
// are.
inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 in any case, with or without an extension.
bool IsDeviceName(const char* name) {
  // The name counts up to its first dot, without the spaces before it: "con .txt" gives length 3
  // and matches as "con".
  size_t length = 0;
  while (name[length] && name[length] != '.') ++length;
  while (length > 0 && name[length - 1] == ' ') --length;
  char base[5] = {0};
  if (length < 3 || length > 4) return false;
  for (size_t i = 0; i < length; ++i) base[i] = Lower(name[i]);
  if (length == 3)
    return !std::strcmp(base, "con") || !std::strcmp(base, "prn") || !std::strcmp(base, "aux") ||
           !std::strcmp(base, "nul");
  return (!std::strncmp(base, "com", 3) || !std::strncmp(base, "lpt", 3)) && base[3] >= '1' && base[3] <= '9';
}

}  // namespace

void SetScriptFileAccess(bool allowed) { g_fileAccess = allowed; }

std::u16string ScriptResolvePath(const char* includeFolder, const char* path) {
  if (!g_fileAccess || !path || !path[0]) return std::u16string();
  // Network and device namespaces: "\\server", "//server", "\\?\", "\\.\".
  if (IsSeparator(path[0]) && IsSeparator(path[1])) return std::u16string();
  // A single leading backslash does not count as absolute, so such a path is joined to the include
  // folder. Reading path[1] is within bounds because path[0] is not the terminator.
  const bool absolute = path[0] == '/' || path[1] == ':';
  // No separator is put between the two parts, so the folder must bring its own: "lib/" and
  // "a.txt" give "lib/a.txt", but "lib" would give "liba.txt".
  std::string joined = absolute || !includeFolder ? std::string() : std::string(includeFolder);
  joined += path;
  if (joined.size() > script_limits::kMaxIncludePath) return std::u16string();
  // Checked again after joining, since the folder can supply the leading separators: "/" and "\x"
  // give "/\x".
  if (IsSeparator(joined[0]) && IsSeparator(joined[1])) return std::u16string();
  // Finds the last component, after the last separator or colon, so "lib/con.txt" is tested as
  // "con.txt" and refused.
  size_t nameStart = joined.size();
  while (nameStart > 0 && !IsSeparator(joined[nameStart - 1]) && joined[nameStart - 1] != ':') --nameStart;
  if (IsDeviceName(joined.c_str() + nameStart)) return std::u16string();
#ifndef _WIN32
  std::replace(joined.begin(), joined.end(), '\\', '/');
#endif
  // The path is script text: its bytes are the code page's own ("§" is 0xA7).
  return ScriptTextToWide(joined.c_str());
}

CScriptFile::CScriptFile(CScriptEngine* owner) : engine(owner) {}

CScriptFile::~CScriptFile() {
  std::free(name);
  std::free(text);
}

// Neither argument may point into this object's own name or text, as both are freed before the
// copies are made.
bool CScriptFile::SetText(const char* fileName, const char* source) {
  std::free(name);
  std::free(text);
  name = DuplicateText(fileName ? fileName : "");
  text = DuplicateText(source ? source : "");
  if (!name || !text) {
    std::free(text);
    // Cleared so that the destructor does not free it a second time; the name stays owned and is
    // freed there.
    text = nullptr;
    return false;
  }
  length = static_cast<int32_t>(std::strlen(text));
  Tokenize();
  return true;
}

bool CScriptFile::Load(const char* path) {
  std::free(name);
  std::free(text);
  // Both error returns below rely on this: they leave a null text and a zero length, not a pointer
  // to freed memory.
  text = nullptr;
  length = 0;
  name = DuplicateText(path ? path : "");
  const std::u16string resolved = ScriptResolvePath(engine->includeFolder, path);
  FILE* file = nullptr;
  if (!resolved.empty() && IsRegularFile(resolved.c_str())) file = OpenFile(resolved.c_str(), "rb");
  // Raised as the include's error, so its place (the include's line) follows.
  if (!file) {
    engine->Error(FormatString("File \"%s\" not found", path ? path : "").c_str());
    return false;
  }
  const int64_t size = FileSeek(file, 0, SEEK_END);
  char* buffer = nullptr;
  // A failed seek or a file over the size limit leaves the buffer null, and so ends in the same
  // error as a failed allocation. The extra byte holds the terminator, so an empty file still gets
  // a buffer.
  if (size >= 0 && size <= script_limits::kMaxScriptFileSize && FileSeek(file, 0, SEEK_SET) == 0)
    buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (!buffer) {
    std::fclose(file);
    engine->Error(FormatString("Can't alloc memory for file \"%s\"", path ? path : "").c_str());
    return false;
  }
  const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), file);
  std::fclose(file);
  // Terminated at the count really read, which can be less than the size found by seeking.
  buffer[read] = 0;
  // A NUL byte inside the file ends its text, as it ends every script text.
  text = buffer;
  length = static_cast<int32_t>(std::strlen(text));
  Tokenize();
  return true;
}

// Needs text and length to be set already. Rebuilds the tokens with their side tables and resets
// the interpreter's caches, whose entries are token indexes and would be meaningless for another
// text.
void CScriptFile::Tokenize() {
  tokens.clear();
  strings.clear();
  numbers.clear();
  splitEntries.clear();
  lineStarts_.assign(1, 0);
  for (int32_t i = 0; i < length; ++i)
    if (text[i] == '\n') lineStarts_.push_back(i + 1);
  // Each kind has its own stack and ignores the others: in "( [ )" the parenthesis gets index 2 as
  // its closer, while the bracket keeps -1.
  std::vector<int32_t> open[3];  // "(", "[", "{" waiting for their closers
  ScriptLexeme lexeme;
  const char* position = text;
  for (;;) {
    const char* after = ScriptNextToken(position, lexeme);
    ScriptCodeToken token{};
    token.start = static_cast<int32_t>(lexeme.start - text);
    token.end = static_cast<int32_t>(lexeme.end - text);
    token.kind = static_cast<uint8_t>(lexeme.kind);
    token.punct = lexeme.punct;
    token.data = -1;
    const int32_t index = static_cast<int32_t>(tokens.size());
    switch (lexeme.kind) {
      case SCRIPT_TOKEN_NAME: token.data = engine->Intern(lexeme.text.data(), lexeme.text.size()); break;
      case SCRIPT_TOKEN_INTEGER: {
        const char* error = nullptr;
        token.data = ScriptParseInteger(lexeme.text.c_str(), error);
        // A malformed constant raises nothing here; the token only carries the index of its
        // message.
        token.error = static_cast<uint8_t>(ScriptConstantErrorIndex(error));
        break;
      }
      case SCRIPT_TOKEN_FLOAT: {
        const char* error = nullptr;
        token.data = static_cast<int32_t>(numbers.size());
        numbers.push_back(ScriptParseFloat(lexeme.text.c_str(), error));
        token.error = static_cast<uint8_t>(ScriptConstantErrorIndex(error));
        break;
      }
      case SCRIPT_TOKEN_STRING:
        token.data = static_cast<int32_t>(strings.size());
        strings.push_back(lexeme.text);
        break;
      case SCRIPT_TOKEN_PUNCT: {
        int kind = -1;
        bool closer = false;
        switch (lexeme.punct) {
          case PUNCT_LPAREN: kind = 0; break;
          case PUNCT_LBRACKET: kind = 1; break;
          case PUNCT_LBRACE: kind = 2; break;
          case PUNCT_RPAREN: kind = 0; closer = true; break;
          case PUNCT_RBRACKET: kind = 1; closer = true; break;
          case PUNCT_RBRACE: kind = 2; closer = true; break;
          default: break;
        }
        if (kind >= 0 && !closer) open[kind].push_back(index);
        if (kind >= 0 && closer && !open[kind].empty()) {
          // The opener was stored with -1 and is filled in now that its closer's index is known. A
          // closer without an opener changes nothing.
          tokens[open[kind].back()].data = index;
          open[kind].pop_back();
        }
        break;
      }
      default: break;
    }
    tokens.push_back(token);
    // Tested after the push, so the token that ends the text is stored too.
    if (!after) break;
    position = after;
  }
  semicolonAfter.assign(tokens.size(), -1);
  skipAfter.assign(tokens.size(), -1);
  splitHead.assign(tokens.size(), -1);
}

int32_t CScriptFile::LineOf(const char* position) const {
  const int32_t offset = static_cast<int32_t>(position - text);
  return static_cast<int32_t>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin());
}

int32_t CScriptFile::LineOf(const char* position, int32_t hint) const {
  const int32_t offset = static_cast<int32_t>(position - text);
  const int32_t lines = static_cast<int32_t>(lineStarts_.size());
  for (int32_t line = std::max(hint, 1); line <= hint + 1 && line <= lines; ++line)
    if (lineStarts_[size_t(line - 1)] <= offset && (line == lines || offset < lineStarts_[size_t(line)])) return line;
  return LineOf(position);
}

// The binary search works because tokens are stored in text order. In "ab cd", offset 1 gives
// token 1, "cd"; a position beyond the last token's start gives the last token.
int32_t CScriptFile::TokenAt(const char* position) const {
  const int32_t offset = static_cast<int32_t>(position - text);
  auto found = std::lower_bound(tokens.begin(), tokens.end(), offset,
                                [](const ScriptCodeToken& t, int32_t value) { return t.start < value; });
  if (found == tokens.end()) return static_cast<int32_t>(tokens.size()) - 1;
  return static_cast<int32_t>(found - tokens.begin());
}
