// Names in a script's text (see text_names.h).
#include "script/text_names.h"

#include <cstring>

#include "script/lexer.h"

namespace {

// The cast matters: where char is signed, Cyrillic letters are negative and would not reach the
// lexer's test as byte values 128 to 255.
bool IsWordByte(char c) { return ScriptNamePart(static_cast<unsigned char>(c)); }

// Appends [begin, end) of blanks and comments to `out`, each whole word `renames` holds written as
// the name it maps to.
void AppendRenamingWords(std::string& out, const char* begin, const char* end,
                         const std::unordered_map<std::string, std::string>& renames) {
  for (const char* p = begin; p < end;) {
    if (!IsWordByte(*p)) {
      out.push_back(*p++);
      continue;
    }
    const char* word = p;
    while (p < end && IsWordByte(*p)) ++p;
    // The whole run is looked up, so a rename of "a" leaves "ab" alone.
    const auto renamed = renames.find(std::string(word, p));
    if (renamed != renames.end()) {
      out += renamed->second;
    } else {
      out.append(word, p);
    }
  }
}

}  // namespace

std::unordered_set<std::string> ScriptTextWords(const char* text) {
  std::unordered_set<std::string> words;
  for (const char* p = text; p && *p;) {
    if (!IsWordByte(*p)) {
      ++p;
      continue;
    }
    const char* start = p;
    while (IsWordByte(*p)) ++p;
    words.emplace(start, p);
    // "#x" yields both "x" and "#x"; the first test keeps start[-1] inside the text.
    if (start > text && start[-1] == '#') words.emplace(start - 1, p);
  }
  return words;
}

bool ScriptTextHoldsWord(const char* text, const char* name) {
  if (!text || !name || !*name) return false;
  const size_t length = std::strlen(name);
  // The search resumes one byte on, so a rejected hit hides no later one: "x" in "xx x" fails
  // twice, then matches at 3.
  for (const char* at = std::strstr(text, name); at; at = std::strstr(at + 1, name)) {
    const bool startsWord = at == text || !IsWordByte(at[-1]);
    // at[length] is at worst the terminating zero, which strstr guarantees lies within the text.
    if (startsWord && !IsWordByte(at[length])) return true;
  }
  return false;
}

bool IsScriptNameToken(const char* name) {
  if (!name) return false;
  ScriptLexeme token;
  const char* end = ScriptNextToken(name, token);
  // The start test rejects leading blanks or comments, the end test rejects anything after the
  // name, as in "a b".
  return token.kind == SCRIPT_TOKEN_NAME && token.start == name && end && *end == '\0';
}

std::string RenameInScriptText(const char* text, const std::unordered_map<std::string, std::string>& renames) {
  std::string out;
  if (!text) return out;
  out.reserve(std::strlen(text));
  for (const char* p = text; *p;) {
    const char* start = ScriptSkipSpace(p);
    // What the lexer skipped between `p` and `start` is blanks and comments, which must be copied
    // too or the text would lose them.
    AppendRenamingWords(out, p, start, renames);
    if (!*start) break;
    ScriptLexeme token;
    const char* end = ScriptNextToken(start, token);
    if (!end) {  // a character that starts no token
      // Copying one byte and stepping past it keeps the loop moving on text the lexer cannot read.
      out.push_back(*start);
      p = start + 1;
      continue;
    }
    const auto renamed = token.kind == SCRIPT_TOKEN_NAME ? renames.find(token.text) : renames.end();
    if (renamed != renames.end()) {
      out += renamed->second;
    } else {
      out.append(start, end);
    }
    p = end;
  }
  return out;
}
