// The language dialog's remembered choices and OK checks, and the options dialogs' values.
#include "codegen/generation_choices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "codegen/avr_language.h"
#include "codegen/c_language.h"
#include "codegen/csharp_language.h"
#include "codegen/script_language.h"
#include "model/format.h"
#include "model/points.h"
#include "model/ports.h"
#include "model/text.h"
#include "model/typed_characters.h"

namespace codegen {

namespace {

// Used for two refusals: a negative index, and an index CreateLanguage does not know.
constexpr char16_t kNoLanguage[] = u"Выберите язык программирования!";

// Keeps its own copy, so the remembered name does not depend on the point staying alive. A null
// name becomes empty, and a 70-character name keeps its first 63.
std::u16string RememberedName(const char16_t* name) {
  std::u16string text = name ? name : u"";
  if (text.size() > limits::kMaxRememberedPointName) text.resize(limits::kMaxRememberedPointName);
  return text;
}

// Null when the point's input is unconnected; the point itself must not be null.
const blk::Output* Source(const blk::Point* point) { return point->inputs[0]->connected; }

}  // namespace

// The order must match the switch in CreateLanguage, as the list index selects both the name and
// the generator.
const char16_t* const kLanguageNames[kLanguageCount] = {u"C/C++", u"C#", u"IScript", u"AVR Assembler"};

GenerationChoices& RememberedGenerationChoices() {
  static GenerationChoices choices;
  return choices;
}

std::unique_ptr<Language> CreateLanguage(int32_t index) {
  switch (index) {
    case 0: return std::make_unique<CLanguage>();
    case 1: return std::make_unique<CSharpLanguage>();
    case 2: return std::make_unique<IScriptLanguage>();
    case 3: return std::make_unique<AVRAsmLanguage>();
    default: return nullptr;
  }
}

std::unique_ptr<Language> AcceptGenerationRequest(const GenerationRequest& request, ChoiceRefusal& refusal) {
  GenerationChoices& remembered = RememberedGenerationChoices();
  // Fills in the refusal and yields nullptr, which each return below turns into an empty
  // unique_ptr.
  auto refuse = [&refusal](const char16_t* message, ChoiceControl focus) {
    refusal = {message, focus};
    return nullptr;
  };
  // Both points are tested for null first because Source dereferences them.
  if (!request.start) return refuse(u"Выберите точку начала контура!", ChoiceControl::StartList);
  if (!request.end) return refuse(u"Выберите точку конца контура!", ChoiceControl::EndList);
  // Two unconnected points have the same (no) source; one unconnected point is the driver's to refuse.
  if (Source(request.start) == Source(request.end))
    return refuse(u"Точки начала и конца контура не должны совпадать!", ChoiceControl::EndList);
  // Stored before it is tested, so the next opening sees -1 as well. With a period of -1 the
  // language and period are remembered, but the names are not, as they come after the period
  // check.
  remembered.languageIndex = request.languageIndex;
  if (request.languageIndex < 0) return refuse(kNoLanguage, ChoiceControl::LanguageList);
  const double period = request.period;
  if (!std::isnan(period)) remembered.period = period;  // no number leaves the last one
  // Written as a negated comparison so that NaN is refused too; period <= 0 would let it through.
  if (!(period > 0))
    return refuse(kPeriodNotPositive, ChoiceControl::PeriodField);
  remembered.startName = RememberedName(request.start->name);
  remembered.endName = RememberedName(request.end->name);
  std::unique_ptr<Language> language = CreateLanguage(request.languageIndex);
  if (!language) return refuse(kNoLanguage, ChoiceControl::LanguageList);
  // Equal to the requested period by now, since a NaN has already been refused.
  language->dT = remembered.period;
  // Clears whatever an earlier refused attempt left in the caller's object.
  refusal = {};
  return language;
}

// The position is the list entry that FindCType returns and that CExampleText and ApplyCOptions
// take, so reordering changes what an entry means.
const char* const kCTypeNames[limits::kCTypeCount] = {
    "char",          "short",         "int",          "long",          "long long",
    "int8_t",        "int16_t",       "int32_t",      "int64_t",       "int_least8_t",
    "int_least16_t", "int_least32_t", "int_least64_t", "int_fast8_t",  "int_fast16_t",
    "int_fast32_t",  "int_fast64_t",  "float",        "double",        "long double"};

// The match is exact and case-sensitive; a null name or one outside the table gives -1.
int32_t FindCType(const char* typeName) {
  for (int32_t i = 0; i < limits::kCTypeCount; ++i)
    if (typeName && !std::strcmp(kCTypeNames[i], typeName)) return i;
  return -1;
}

std::u16string CExampleText(int32_t typeEntry, const char16_t* suffix) {
  // The range test must come first, as it guards the table access. Entry 17 (float) with suffix f
  // shows 0.1f, and entry 2 (int) with suffix L shows 5L.
  const bool floating = typeEntry >= 0 && typeEntry < limits::kCTypeCount && IsFloatingCType(kCTypeNames[typeEntry]);
  return FormatString(u"%s%s", floating ? u"0.1" : u"5", suffix ? suffix : u"");
}

std::u16string CSuffixRefusal(const char16_t* suffix) {
  // The position found is passed on, so the message can name the offending character.
  const size_t at = FindUnwritableCp1251(suffix);
  if (at == kCp1251AllWritable) return {};
  return FormatString(u"Суффикс констант не принят: %s", UnwritableCharacterRefusal(suffix, at).c_str());
}

void ApplyCOptions(CLanguage& language, int32_t typeEntry, const char16_t* suffix) {
  char* narrowSuffix = WideToCp1251(suffix ? suffix : u"");
  const bool chosen = typeEntry >= 0 && typeEntry < limits::kCTypeCount;
  // A copy, so with no entry selected SetOptions is not handed a pointer into the very typeName it
  // sets.
  const std::string type = chosen ? kCTypeNames[typeEntry] : language.typeName;
  language.SetOptions(type.c_str(), narrowSuffix ? narrowSuffix : "");
  // The converted suffix is a heap buffer owned here; it is released only after SetOptions has
  // used it.
  std::free(narrowSuffix);
}

const char16_t* const kCSharpTypeNames[limits::kCSharpTypeCount] = {u"float", u"double", u"decimal"};

int32_t FindCSharpType(const std::string& typeName) {
  // The narrow twin of kCSharpTypeNames in the same order, needed because typeName holds 8-bit
  // text.
  static const char* const kNames[limits::kCSharpTypeCount] = {"float", "double", "decimal"};
  for (int32_t i = 0; i < limits::kCSharpTypeCount; ++i)
    if (typeName == kNames[i]) return i;
  return -1;
}

bool AvrRegisterChecked(int32_t registerMask, int32_t box) {
  // Box 0 reads bit 2 and box 13 reads bit 15.
  return (registerMask >> (box + limits::kAvrFirstGlobalRegister)) & 1;
}

void ApplyAvrOptions(AVRAsmLanguage& language, int32_t widthEntry,
                     const bool (&checked)[limits::kAvrGlobalRegisterChecks]) {
  int32_t mask = 0;
  // The inverse of AvrRegisterChecked: boxes 0 and 13 alone give 4 + 32768 = 32772. Bits 0 and 1,
  // the scratch pair, are never set.
  for (int32_t box = 0; box < limits::kAvrGlobalRegisterChecks; ++box)
    if (checked[box]) mask |= 1 << (box + limits::kAvrFirstGlobalRegister);
  language.SetOptions(widthEntry == 0 ? 8 : 16, mask);
}

}  // namespace codegen
