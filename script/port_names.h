// The names of a script block's ports: each is a global variable of the script, so it must be a
// name the lexer reads whole and one the language and the scheme do not use already.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Scheme;
namespace blk {
class Block;
}

// The names the language has before a script's own: its keywords, then every global of a fresh
// engine after the library is registered (the built-ins, then null, false, true, PI and dT).
const std::vector<std::u16string>& ScriptLanguageNames();

// The names no port of a block of `scheme` may take: the language's and the scheme's variables.
std::vector<std::u16string> ReservedPortNames(const Scheme* scheme);

// Why `name` cannot name input (isInput) or output `index` of `block`: the message the user sees,
// empty when the name passes. The port at `index` of its own kind is left out of the duplicate
// checks (-1: none), so a port may take its own name again.
std::u16string ValidatePortName(const char16_t* name, bool isInput, int32_t index, const blk::Block& block,
                                const std::vector<std::u16string>& reserved);

// The name of a new port: "in%d" (or "out%d") with n from the count of that kind + 1 up, the
// first that passes every check.
std::u16string ProposePortName(bool isInput, const blk::Block& block, const std::vector<std::u16string>& reserved);
