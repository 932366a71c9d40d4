// Checks and proposals for the names of a script block's ports.
#include "script/port_names.h"

#include <algorithm>

#include "model/block.h"
#include "model/format.h"
#include "model/scheme.h"
#include "model/typed_characters.h"
#include "model/variables.h"
#include "script/engine.h"
#include "script/limits.h"
#include "script/script_text.h"
#include "script/value.h"

namespace {

bool IsNameCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'a' && c <= u'z') ||
         (c >= u'А' && c <= u'я');  // Ё and ё are no letters to the lexer
}

constexpr char16_t kLikeSchemeVariable[] = u"Название %s похоже на переменную схемы %s!";

bool SameName(const char16_t* a, const char16_t* b) { return std::u16string_view(a ? a : u"") == (b ? b : u""); }

template <typename Ports>
bool NameTaken(const Ports& ports, const char16_t* name, int32_t skipped) {
  for (int32_t i = 0; i < static_cast<int32_t>(ports.size()); ++i)
    if (i != skipped && SameName(ports[i]->name, name)) return true;
  return false;
}

// The name of a port other than `skipped` that `name` looks like (the same text is the exact check's);
// null for none.
template <typename Ports>
const char16_t* PortLookedLike(const Ports& ports, const ComparedName& name, int32_t skipped) {
  for (int32_t i = 0; i < static_cast<int32_t>(ports.size()); ++i)
    if (i != skipped && ports[i]->name && ComparedName(ports[i]->name).LooksLike(name)) return ports[i]->name;
  return nullptr;
}

}  // namespace

const std::vector<std::u16string>& ScriptLanguageNames() {
  static const std::vector<std::u16string> names = [] {
    CScriptEngine engine;
    std::vector<std::u16string> all;
    for (int32_t symbol = 0; symbol < CScriptEngine::kFixedSymbols; ++symbol)
      all.push_back(ScriptTextToWide(engine.SymbolName(symbol)));
    engine.RegisterBuiltins();
    std::vector<std::u16string> globals;  // newest first in the scope
    for (ScriptVariable* variable = engine.globalScope->first; variable; variable = variable->next)
      if (variable->name) globals.push_back(ScriptTextToWide(variable->name));
    all.insert(all.end(), globals.rbegin(), globals.rend());
    return all;
  }();
  return names;
}

ReservedNames::ReservedNames(const Scheme* scheme) {
  for (const std::u16string& name : ScriptLanguageNames()) index_.Add(name.c_str(), true);
  if (scheme && scheme->variables) {
    for (const SchemeVariable* variable = scheme->variables->first; variable; variable = variable->next)
      if (variable->name) index_.Add(variable->name, false);
  }
}

bool ReservedNames::Holds(const char16_t* name, bool& language) const {
  const auto* held = index_.Find(index_.Compared(name), [&](const auto& e) { return e.name == name; });
  if (held) language = held->owner;
  return held != nullptr;
}

const char16_t* ReservedNames::LookedLike(const char16_t* name, bool& language) const {
  const auto* alike = index_.Find(index_.Compared(name), [&](const auto& e) { return e.name != name; });
  if (!alike) return nullptr;
  language = alike->owner;
  return alike->name.c_str();
}

namespace {

// The checks of a name that no port takes part in: the characters the lexer reads as one name.
std::u16string CharacterRefusal(const char16_t* name) {
  if (!name || !*name) return u"Название не должно быть пустым!";
  if (*name >= u'0' && *name <= u'9') return u"Название не должно начинаться с цифры!";
  const std::u16string_view text(name);
  size_t units = 0;
  for (size_t at = 0; at < text.size(); at += units) {
    const char32_t c = CharacterAt(text.data() + at, &units);
    if (units == 1 && IsNameCharacter(text[at])) continue;
    // A character the quotes would not show (U+FFFC, a joiner, a combining mark) is named by its
    // code too; a character beyond U+FFFF is quoted whole, not half of it.
    std::u16string shown = u"\"" + std::u16string(text.substr(at, units)) + u"\"";
    if ((c != u' ' && IsInvisibleCharacter(c)) || ClassOfCharacter(c) == TypedCharacterClass::kMark)
      shown += FormatString(u" (U+%04X)", static_cast<unsigned>(c));
    return u"Запрещенный символ " + shown + u" в названии!";
  }
  // A longer name would read as two tokens: the script could never reach the port.
  if (text.size() > static_cast<size_t>(script_limits::kMaxNameLength))
    return FormatString(u"Название не должно быть длиннее %d символов!", script_limits::kMaxNameLength);
  return u"";
}

// A reserved name that is `name` itself.
std::u16string HeldRefusal(const char16_t* name, const ReservedNames& reserved) {
  bool language = false;
  if (!reserved.Holds(name, language)) return u"";
  if (language)
    return u"Название не должно совпадать с названием операторов или иными встроенными идентификаторами языка!";
  // A scheme variable is none of the language's names: the refusal names it.
  return LookAlikeRefusal(kLikeSchemeVariable, name, name);
}

// A reserved name that `name` looks like without being it.
std::u16string LookedLikeRefusal(const char16_t* name, const ReservedNames& reserved) {
  bool language = false;
  const char16_t* alike = reserved.LookedLike(name, language);
  if (!alike) return u"";
  return LookAlikeRefusal(language ? u"Название %s похоже на встроенный идентификатор языка %s!" : kLikeSchemeVariable,
                          name, alike);
}

}  // namespace

std::u16string ScriptNameRefusal(const char16_t* name, const ReservedNames& reserved) {
  std::u16string refusal = CharacterRefusal(name);
  if (refusal.empty()) refusal = HeldRefusal(name, reserved);
  if (refusal.empty()) refusal = LookedLikeRefusal(name, reserved);
  return refusal;
}

std::u16string ValidatePortName(const char16_t* name, bool isInput, int32_t index, const blk::Block& block,
                                const ReservedNames& reserved) {
  std::u16string refusal = CharacterRefusal(name);
  if (refusal.empty()) refusal = HeldRefusal(name, reserved);
  if (!refusal.empty()) return refusal;
  if (NameTaken(block.inputs, name, isInput ? index : -1)) return u"Вход с таким названем уже существует!";
  if (NameTaken(block.outputs, name, isInput ? -1 : index)) return u"Выход с таким названем уже существует!";
  refusal = LookedLikeRefusal(name, reserved);
  if (!refusal.empty()) return refusal;
  const ComparedName compared(name);
  if (const char16_t* alike = PortLookedLike(block.inputs, compared, isInput ? index : -1))
    return LookAlikeRefusal(u"Название %s похоже на название входа %s!", name, alike);
  if (const char16_t* alike = PortLookedLike(block.outputs, compared, isInput ? -1 : index))
    return LookAlikeRefusal(u"Название %s похоже на название выхода %s!", name, alike);
  return u"";
}

std::u16string ProposePortName(bool isInput, const blk::Block& block, const ReservedNames& reserved) {
  for (int32_t n = (isInput ? block.InputCount() : block.OutputCount()) + 1;; ++n) {
    std::u16string name = FormatString(isInput ? u"in%d" : u"out%d", n);
    if (ValidatePortName(name.c_str(), isInput, -1, block, reserved).empty()) return name;
  }
}
