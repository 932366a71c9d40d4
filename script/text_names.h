// Names in a script's text (8-bit Windows-1251): the words the text mentions, whether a name is one
// the text can spell, and the text with names read as others.
#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>

// The words of `text`, comments and strings included (a string may be code a timer runs or the
// name of a port a device opens): each longest run of name characters, and with the "#" before it
// where one stands there ("#x" is a name of its own). Empty for a null text.
std::unordered_set<std::string> ScriptTextWords(const char* text);
// Whether `text` holds `name` with no name character on either side, comments and strings
// included. False for a null text or an empty name.
bool ScriptTextHoldsWord(const char* text, const char* name);

// Whether `name` is read by the lexer as one name token, so that a script's text can spell it.
bool IsScriptNameToken(const char* name);

// `text` with every name token of its code that `renames` holds, and every such whole word of its
// comments, written as the name it maps to; its strings stay as they are (a string may be a file's
// name or a text shown). With new names the text does not hold, the script reads each new name
// wherever it read the old one.
std::string RenameInScriptText(const char* text, const std::unordered_map<std::string, std::string>& renames);
