// Editing a fuzzy block's system as its dialog and editors do, without any window: names and their
// checks, adding, deleting and moving variables together with their ports, the rules' entries and
// the Sugeno weights, adding functions within the limits, and replacing a function's kind.
// Every edit leaves a system whose ".fis" text loads back and whose rules still mean what they did:
// a rule that would lose a condition goes with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzy/fuzzy_block.h"
#include "fuzzy/system.h"

namespace fuzzy {

// ---- Names ---------------------------------------------------------------------------------------

enum class NameCheck {
  kAccepted,
  kEmpty,            // nothing left after trimming: the name stays as it is, silently
  kForbidden,        // a character the rules cannot read or one outside Windows-1251, a keyword, a number
  kInputExists,      // another input has it (case folded)
  kOutputExists,     // another output has it
  kFunctionExists,   // another function of the same variable has it
};

// The text (its first kNameEditLength characters) without blanks of any kind at either end (tabs,
// CR, LF, no-break and zero-width spaces among them).
std::u16string TrimName(const char16_t* text);
// A blank, tab, CR, LF, double quote, one of ! < > & * ( ) = ~ : ' ? | , (the rule text splits
// words there), an invisible character (a control, the no-break space, the soft hyphen), or a
// character that Windows-1251 cannot hold (the ".fis" text would drop it).
bool HasForbiddenNameCharacter(const std::u16string& name);
// The check of a trimmed name for `variable` (null: a new one), against both sides.
NameCheck CheckVariableName(const FuzzySystem& system, const FuzzyVariable* variable, const std::u16string& name);
// The check of a trimmed name for `function` (null: a new one) among its variable's functions.
NameCheck CheckFunctionName(const FuzzyVariable& variable, const MembershipFunction* function,
                            const std::u16string& name);
// The message of a refusal: a variable name's, or with forFunction a function name's; null for
// kAccepted and kEmpty.
const char16_t* NameCheckMessage(NameCheck check, bool forFunction);

// A typed name that looks like another one without being the same word (Cyrillic "К" beside Latin
// "K", in any case): a rule typed with one letter would name the other. The refusal naming both,
// for a variable's name against every other variable, or for a function's name against the other
// functions of its variable; empty when there is no such name.
std::u16string VariableLookAlikeRefusal(const FuzzySystem& system, const FuzzyVariable* variable,
                                        const std::u16string& name);
std::u16string FunctionLookAlikeRefusal(const FuzzyVariable& variable, const MembershipFunction* function,
                                        const std::u16string& name);

// prefix + the first n from 1 on that no variable of either side is named, in any case, nor looks
// like: a rule could not tell the two apart, and a load would rename one.
std::u16string FreeVariableName(const FuzzySystem& system, const char16_t* prefix);
// prefix + the first n from `first` on that no function of `variable` is named, in any case, nor
// looks like.
std::u16string FreeFunctionName(const FuzzyVariable& variable, const char16_t* prefix, int first);
// The name of a mirror copy of a function named `name`: the name (its first kMirrorBaseLength
// characters) without its trailing digits, or "mf" when nothing is left, with the first number
// from 2 on that is free.
std::u16string MirrorName(const FuzzyVariable& variable, const char16_t* name);

// A name that the rule text cannot name (brought by a ".fis" text, or by a scheme an older program
// or another hand wrote), and the one it was given.
struct NameChange {
  bool isOutput;
  int32_t variable;   // index on its side
  int32_t function;   // index among the variable's functions; -1: the variable's own name
  std::u16string from;
  std::u16string to;
};
// Gives every variable and function whose name the rule text could not name a free one, as a typed
// name is checked: none, a forbidden character, a keyword, a number, or a name that is, or looks
// like (Cyrillic "К" and Latin "K"), one an earlier variable (inputs first, both sides) or an
// earlier function of the same variable has. Variables become
// "in%d" or "out%d" and functions "mf%d", each with the first number after the last one given whose
// name no variable (no function of the variable) has or looks like, in any case. Each name's
// compared form is made once: a text of a thousand inputs loads in about linear time. The
// changes in order (a name the system cannot store for lack of memory stays, and is left out).
std::vector<NameChange> RenameUnnamable(FuzzySystem& system);
// The changes RenameUnnamable would make, the system left as it is.
std::vector<NameChange> UnnamableNames(const FuzzySystem& system);
// Where the names came from, as the message says it.
enum class NamesFrom { kFisFile, kScheme };
// What a load (or the dialog, of a block a scheme brought) says of the changes made to `system`:
// each old name with the new one; empty for none.
std::u16string NameChangesMessage(const FuzzySystem& system, const std::vector<NameChange>& changes,
                                  NamesFrom from);

// The first numbers of the names each command gives.
constexpr int kFirstNewFunctionNumber = 2;    // the editor's New and Mirror
constexpr int kFirstAddedFunctionNumber = 1;  // the editor's Paste and the dialog's add command

// ---- Variables with their ports ------------------------------------------------------------------

std::vector<FuzzyVariable*>& Side(FuzzySystem& system, bool isOutput);
const std::vector<FuzzyVariable*>& Side(const FuzzySystem& system, bool isOutput);
// The variable, or null when the index is out of range.
FuzzyVariable* VariableAt(FuzzySystem& system, bool isOutput, int32_t index);

// Whether the side is below its limit (kMaxInputs, kMaxOutputs).
bool CanAddVariable(const FuzzySystem& system, bool isOutput);
// Appends "in%d" (or "out%d") with range 0..10, value 5 and no functions, and a port of that name;
// every rule gets a 0 entry for it and every Sugeno linear function a 0 weight. The block is fitted
// to its port names. The new index, or -1 (at the limit, or out of memory: nothing changed).
int32_t AddVariable(blk::Fuzzy& block, bool isOutput);
// Deletes the variable with its functions and the port at its index (an output's readers are
// unlinked), takes its entry out of every rule and, for an input, its weight out of every Sugeno
// linear function; ports are renumbered and the block fitted. A rule with a condition on a deleted
// input is deleted (without it the rule would fire where it did not), and so is one whose only
// conclusions were on a deleted output. False for an index out of range.
bool DeleteVariable(blk::Fuzzy& block, bool isOutput, int32_t index);
// Whether variable `index` may move by direction (-1 up, +1 down): it stays in range and the side
// has as many ports as variables.
bool CanMoveVariable(const blk::Fuzzy& block, bool isOutput, int32_t index, int direction);
// Swaps the variable with its neighbour, and likewise their ports (links follow), the rules'
// entries and the Sugeno weights; false when CanMoveVariable refuses.
bool MoveVariable(blk::Fuzzy& block, bool isOutput, int32_t index, int direction);
// Gives the variable and its port the name (the block keeps its size); false when memory runs out.
bool RenameVariable(blk::Fuzzy& block, bool isOutput, int32_t index, const std::u16string& name);

// The limits of the range's fields, by the parameters' rule (LimitsBesideNeighbours): each end's own
// [-kRangeLimit, kRangeLimit], kept kMinRangeSpan short of the other end (at ends so large that the
// span rounds away, the next double short of it), so that no end typed or stepped within them turns
// the range upside down; an other end a file put beyond kRangeLimit pins the field to it.
ParameterLimits RangeMinimumLimits(const FuzzyVariable& variable);
ParameterLimits RangeMaximumLimits(const FuzzyVariable& variable);
// The range edits: the end set to the value held within its limits.
void SetRangeMinimum(FuzzyVariable& variable, double value);
void SetRangeMaximum(FuzzyVariable& variable, double value);

// The type chosen by the user, with the defuzzification method it comes with, as a ".fis" Type
// line gives it (DefaultDefuzzMethod): a method of the other type would leave the outputs unset.
void SetSystemType(FuzzySystem& system, int32_t type);

// ---- Functions -----------------------------------------------------------------------------------

// Whether the variable holds fewer than kMaxFunctionsPerVariable functions.
bool CanAddFunction(const FuzzyVariable& variable);
// A new "trapmf" over the middle of the range: with c the centre and s the span, (c - s/10,
// c - s/20, c + s/20, c + s/10); unnamed; null when memory runs out.
MembershipFunction* MakeMiddleTrapezoid(const FuzzyVariable& variable);
// Names the function (null or "" leaves none), adapts it to the system's inputs and appends it to
// the variable: its index. At the limit or out of memory the function is deleted and the answer -1.
int32_t AppendFunction(const FuzzySystem& system, FuzzyVariable& variable, MembershipFunction* function,
                       const char16_t* name);
// Deletes function `index` of a variable of the system. A rule with a condition on it is deleted;
// a rule that concludes it loses that conclusion, and is deleted when none is left. Every entry
// that names a later function moves down with it, its negation kept.
void RemoveFunction(FuzzySystem& system, FuzzyVariable& variable, int32_t index);
// Deletes function `index` and appends a new default one of kind `kindIndex` (into
// g_membershipFunctionKinds) with the given name: the new function, or null when the kind cannot
// be made (the old one is gone then, and the rules naming it go as RemoveFunction says). The rule
// entries that named the old function name the new one. The caller forgets the old function first.
MembershipFunction* ReplaceFunctionKind(FuzzySystem& system, FuzzyVariable& variable, int32_t index, int kindIndex,
                                        const char16_t* name);
// Whether a rule names function `functionIndex` (0-based; -1: any function) of the variable at
// `variableIndex` of a side, in a condition or a conclusion: deleting it changes the rules.
bool RulesUse(const FuzzySystem& system, bool isOutput, int32_t variableIndex, int32_t functionIndex);
// The variable holding the function (inputs first) with its side and index; false when none does.
bool FindFunctionVariable(FuzzySystem& system, const MembershipFunction* function, bool& isOutput,
                          int32_t& variableIndex, int32_t& functionIndex);

}  // namespace fuzzy
