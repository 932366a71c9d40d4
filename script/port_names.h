// The names of a script block's ports: each is a global variable of the script, so it must be a
// name the lexer reads whole and one the language and the scheme do not use already.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/look_alike_index.h"

class Scheme;
namespace blk {
class Block;
}

// The names the language has before a script's own: its keywords, then every global of a fresh
// engine after the library is registered (the built-ins, then null, false, true, PI and dT).
const std::vector<std::u16string>& ScriptLanguageNames();

// The names no port of a block of a scheme may be nor look like (NamesLookAlike): the language's
// and the scheme's variables, each compared form made once.
class ReservedNames {
 public:
  // The language's names and the variables of `scheme` (none for null).
  explicit ReservedNames(const Scheme* scheme = nullptr);
  // One more: the language's, or a scheme variable's.
  void Add(const char16_t* name, bool language) { index_.Add(name, language); }
  // Whether a reserved name is `name` itself, with `language` telling whether the language has it
  // (else a scheme variable; the language's come first).
  bool Holds(const char16_t* name, bool& language) const;
  // A reserved name that `name` looks like without being it, with `language` telling whether it is
  // the language's (else a scheme variable's); null for none.
  const char16_t* LookedLike(const char16_t* name, bool& language) const;

 private:
  LookAlikeIndex<bool> index_;  // by name, whether the language's
};

// Why `name` cannot name a port by the rules no other port takes part in: the characters the lexer
// reads as one name, and neither a reserved name nor one that looks like it. Empty when it passes.
std::u16string ScriptNameRefusal(const char16_t* name, const ReservedNames& reserved);

// Why `name` cannot name input (isInput) or output `index` of `block`: the message the user sees,
// empty when the name passes. The port at `index` of its own kind is left out of the duplicate
// checks (-1: none), so a port may take its own name again. After the exact checks, a name that
// looks like a reserved one or another port's (Cyrillic "х" beside Latin "x") is refused naming
// both: the script text would read either.
std::u16string ValidatePortName(const char16_t* name, bool isInput, int32_t index, const blk::Block& block,
                                const ReservedNames& reserved);

// The name of a new port: "in%d" (or "out%d") with n from the count of that kind + 1 up, the
// first that passes every check.
std::u16string ProposePortName(bool isInput, const blk::Block& block, const ReservedNames& reserved);
