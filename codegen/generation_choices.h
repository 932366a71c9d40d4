// The window-free half of code generation in the program: the choices the language dialog
// remembers, its OK checks in their order, and what each options dialog shows and sets.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "codegen/limits.h"

namespace blk {
class Point;
}

namespace codegen {

class Language;
class CLanguage;
class AVRAsmLanguage;

// The language dialog's choices, kept for the whole process (never stored on disk).
struct GenerationChoices {
  int32_t languageIndex = 0;  // -1 after an OK without a selected language
  std::u16string startName;   // at most kMaxRememberedPointName characters
  std::u16string endName;
  double period = 0.01;
};
GenerationChoices& RememberedGenerationChoices();

// The language list's entries, in the order of their indices.
constexpr int32_t kLanguageCount = 4;
extern const char16_t* const kLanguageNames[kLanguageCount];

// The control an OK refusal puts the focus on.
enum class ChoiceControl { None, LanguageList, StartList, EndList, PeriodField };

// What the dialog holds when OK is pressed.
struct GenerationRequest {
  int32_t languageIndex = -1;            // -1: nothing selected
  blk::Point* start = nullptr;           // the selected points, or null
  blk::Point* end = nullptr;
  double period = 0;                     // the period field's value, as the user typed it
};

// Why OK stopped: the message for the "Ошибка" box and the control to focus.
struct ChoiceRefusal {
  const char16_t* message = nullptr;
  ChoiceControl focus = ChoiceControl::None;
};

// OK's checks in their order: a start point, an end point, two different sources, a language, a
// period above 0. Each choice is remembered once its check is reached, also when a later check
// refuses. Returns the generator of the chosen language with its period, or null and the refusal.
std::unique_ptr<Language> AcceptGenerationRequest(const GenerationRequest& request, ChoiceRefusal& refusal);

// A period of 0 or below, refused by OK and by the dialog's field as typed.
constexpr const char16_t* kPeriodNotPositive = u"Шаг расчета должен быть строго больше нуля!";

// A new generator for the language list's index (dT still its default), or null.
std::unique_ptr<Language> CreateLanguage(int32_t index);

// The C options dialog: the type list, its suffix rule and example, and OK.
extern const char* const kCTypeNames[limits::kCTypeCount];
// The list entry of a type name, or -1.
int32_t FindCType(const char* typeName);
// The example beside the suffix: "0.1" for the floating types, "5" for the others (also with no
// type selected), followed by the suffix text.
std::u16string CExampleText(int32_t typeEntry, const char16_t* suffix);
// Why OK refuses a typed suffix: a character Windows-1251, the code's encoding, has no byte for
// (named); empty when the suffix can be written.
std::u16string CSuffixRefusal(const char16_t* suffix);
// OK: the entry's type and the suffix text (Windows-1251) into the generator and the remembered
// options. With no entry selected the type stays as it was.
void ApplyCOptions(CLanguage& language, int32_t typeEntry, const char16_t* suffix);

// The C# options form's list ("float", "double", "decimal") and the entry of a type name, or -1.
extern const char16_t* const kCSharpTypeNames[limits::kCSharpTypeCount];
int32_t FindCSharpType(const std::string& typeName);

// The AVR options dialog: box i stands for register r(i + 2).
bool AvrRegisterChecked(int32_t registerMask, int32_t box);
// OK: width entry 0 is 8 bits, anything else 16; the checked boxes make the register mask.
void ApplyAvrOptions(AVRAsmLanguage& language, int32_t widthEntry,
                     const bool (&checked)[limits::kAvrGlobalRegisterChecks]);

}  // namespace codegen
