// Editing a fuzzy block's system: names, variables with their ports, rules and weights, functions.
#include "fuzzy/system_editing.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "model/format.h"
#include "model/look_alike_index.h"
#include "model/span.h"
#include "model/text.h"
#include "model/typed_characters.h"
#include "model/typed_number.h"

namespace fuzzy {

using namespace spans;

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsForbidden(char16_t c) {
  // The code page holds the no-break space and the soft hyphen: a name keeps no invisible character.
  if (IsBlank(c) || IsInvisibleCharacter(c)) return true;
  switch (c) {
    case u'"': case u'!': case u'<': case u'>': case u'&': case u'*': case u'(': case u')': case u'=':
    case u'~': case u':': case u'\'': case u'?': case u'|': case u',':
      return true;
    default:
      return WideCharToCp1251Byte(c) < 0;
  }
}

std::u16string Numbered(const char16_t* prefix, int n) {
  char16_t buffer[32];
  FormatText(buffer, 32, u"%s%d", prefix, n);
  return buffer;
}

bool SideHasName(const std::vector<FuzzyVariable*>& side, const FuzzyVariable* skip, const char16_t* name) {
  for (const FuzzyVariable* v : side)
    if (v && v != skip && SameWord(v->name, name)) return true;
  return false;
}

bool FunctionNameUsed(const FuzzyVariable& variable, const MembershipFunction* skip, const char16_t* name) {
  for (const MembershipFunction* f : variable.functions)
    if (f && f != skip && SameWord(f->name, name)) return true;
  return false;
}

// Every Sugeno linear function of the outputs, with `change` applied to its weights.
template <typename Change>
void ForEachLinear(FuzzySystem& system, Change change) {
  for (FuzzyVariable* output : system.outputs)
    if (output)
      for (MembershipFunction* f : output->functions)
        if (auto* linear = dynamic_cast<SugenoLinearMF*>(f)) change(*linear);
}

void AdaptAll(FuzzySystem& system) {
  ForEachLinear(system, [&](SugenoLinearMF& f) { f.AdaptToInputs(system); });
}

std::vector<int32_t> FuzzyRule::*Entries(bool isOutput) {
  return isOutput ? &FuzzyRule::consequent : &FuzzyRule::antecedent;
}

// Whether an entry names the function (1-based; 0: any function).
bool Names(int32_t entry, int32_t function) {
  const int64_t magnitude = entry < 0 ? -static_cast<int64_t>(entry) : entry;
  return entry != 0 && (function == 0 || magnitude == function);
}

bool HasConclusion(const FuzzyRule& rule) {
  return std::any_of(rule.consequent.begin(), rule.consequent.end(), [](int32_t e) { return e != 0; });
}

// Takes entry `index` of one side out of every rule, or with `erase` false clears it where it
// names `function` (1-based; 0: any function). A rule that so loses a condition would fire where
// it did not before (alone it would fire always), and one that loses its last conclusion does
// nothing: both are deleted, the others keep their order.
void TakeEntryOutOfRules(FuzzySystem& system, bool isOutput, int32_t index, int32_t function, bool erase) {
  size_t kept = 0;
  for (FuzzyRule* rule : system.rules) {
    std::vector<int32_t>* entries = rule ? &(rule->*Entries(isOutput)) : nullptr;
    bool lost = false;
    if (entries && static_cast<size_t>(index) < entries->size()) {
      int32_t& e = (*entries)[static_cast<size_t>(index)];
      lost = Names(e, function);
      if (lost) e = 0;
      if (erase) entries->erase(entries->begin() + index);
    }
    if (lost && (!isOutput || !HasConclusion(*rule))) {
      delete rule;
      continue;
    }
    system.rules[kept++] = rule;
  }
  system.rules.resize(kept);
}

}  // namespace

// ---- Names ---------------------------------------------------------------------------------------

std::u16string TrimName(const char16_t* text) {
  std::u16string s;
  for (int i = 0; text && text[i] && i < kNameEditLength; ++i) s += text[i];
  // Every kind of blank, a no-break or zero-width space among them: one typed or pasted by accident
  // after a name is no part of it.
  const auto blank = [](char16_t c) { return IsBlank(c) || ClassOfCharacter(c) == TypedCharacterClass::kBlank; };
  size_t first = 0, last = s.size();
  while (first < last && blank(s[first])) ++first;
  while (last > first && blank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

bool HasForbiddenNameCharacter(const std::u16string& name) {
  return std::any_of(name.begin(), name.end(), IsForbidden);
}

namespace {

// A name the rules could not name: one with a forbidden character, a keyword of the rules, or one
// that reads as a number (a rule's weight "(1)" never names a function called "1").
bool IsRefusedName(const std::u16string& name) {
  if (HasForbiddenNameCharacter(name) || IsRuleKeyword(name.c_str())) return true;
  const TypedNumberKind kind = ReadTypedNumber(name.c_str()).kind;
  return kind == TypedNumberKind::kNumber || kind == TypedNumberKind::kOverflow;
}

}  // namespace

NameCheck CheckVariableName(const FuzzySystem& system, const FuzzyVariable* variable, const std::u16string& name) {
  if (name.empty()) return NameCheck::kEmpty;
  if (IsRefusedName(name)) return NameCheck::kForbidden;
  if (SideHasName(system.inputs, variable, name.c_str())) return NameCheck::kInputExists;
  if (SideHasName(system.outputs, variable, name.c_str())) return NameCheck::kOutputExists;
  return NameCheck::kAccepted;
}

NameCheck CheckFunctionName(const FuzzyVariable& variable, const MembershipFunction* function,
                            const std::u16string& name) {
  if (name.empty()) return NameCheck::kEmpty;
  if (IsRefusedName(name)) return NameCheck::kForbidden;
  if (FunctionNameUsed(variable, function, name.c_str())) return NameCheck::kFunctionExists;
  return NameCheck::kAccepted;
}

const char16_t* NameCheckMessage(NameCheck check, bool forFunction) {
  switch (check) {
    case NameCheck::kForbidden:
      return forFunction ? u"Запрещенные символы в названии функции принадлежности!" : u"Запрещенный символ в названии!";
    case NameCheck::kInputExists: return u"Такое название входа уже существует!";
    case NameCheck::kOutputExists: return u"Такое название выхода уже существует!";
    case NameCheck::kFunctionExists: return u"Такое имя уже существует!";
    default: return nullptr;
  }
}

namespace {

// The rules read a letter in either case, as Fold says.
const LetterCases& RuleCases() {
  static const LetterCases cases(Fold);
  return cases;
}

// Two names a rule tells apart only by letters that look alike, each letter in either case: Latin
// "mf1" beside Cyrillic "МF1", and Latin "mr" beside Cyrillic "мг", which a rule spells "Mr" and
// "Мг".
bool RuleNamesLookAlike(const char16_t* a, const char16_t* b) {
  if (!a || !b || SameWord(a, b)) return false;
  return ComparedName(a, &RuleCases()).LooksLike(ComparedName(b, &RuleCases()));
}

// Names as a rule reads them, found at once: one is held where a name of them is it in any case
// or looks like it (RuleNamesLookAlike), each compared form made once.
class RuleNames {
 public:
  RuleNames() : index_(&RuleCases()) {}
  void Add(const char16_t* name) { index_.Add(name, 0); }
  bool Holds(const char16_t* name) const {
    return index_.Find(index_.Compared(name), [](const auto&) { return true; }) != nullptr;
  }

 private:
  LookAlikeIndex<int> index_;
};

// prefix + the first number from `next` on whose name `names` does not hold; `next` then stands
// after it, so that a run of names asked for one after another is found in linear time.
std::u16string FirstFreeNumbered(const RuleNames& names, const char16_t* prefix, int& next) {
  for (;; ++next) {
    std::u16string name = Numbered(prefix, next);
    if (!names.Holds(name.c_str())) {
      ++next;
      return name;
    }
  }
}

RuleNames VariableNames(const FuzzySystem& system) {
  RuleNames names;
  for (bool outputs : {false, true})
    for (const FuzzyVariable* v : Side(system, outputs))
      if (v) names.Add(v->name);
  return names;
}

RuleNames FunctionNames(const FuzzyVariable& variable) {
  RuleNames names;
  for (const MembershipFunction* f : variable.functions)
    if (f) names.Add(f->name);
  return names;
}

}  // namespace

std::u16string VariableLookAlikeRefusal(const FuzzySystem& system, const FuzzyVariable* variable,
                                        const std::u16string& name) {
  for (bool outputs : {false, true})
    for (const FuzzyVariable* v : outputs ? system.outputs : system.inputs)
      if (v && v != variable && RuleNamesLookAlike(name.c_str(), v->name))
        return LookAlikeRefusal(outputs ? u"Название %s похоже на название выхода %s!"
                                        : u"Название %s похоже на название входа %s!",
                                name.c_str(), v->name);
  return {};
}

std::u16string FunctionLookAlikeRefusal(const FuzzyVariable& variable, const MembershipFunction* function,
                                        const std::u16string& name) {
  for (const MembershipFunction* f : variable.functions)
    if (f && f != function && RuleNamesLookAlike(name.c_str(), f->name))
      return LookAlikeRefusal(u"Имя %s похоже на имя функции %s!", name.c_str(), f->name);
  return {};
}

std::u16string FreeVariableName(const FuzzySystem& system, const char16_t* prefix) {
  int next = 1;
  return FirstFreeNumbered(VariableNames(system), prefix, next);
}

std::u16string FreeFunctionName(const FuzzyVariable& variable, const char16_t* prefix, int first) {
  return FirstFreeNumbered(FunctionNames(variable), prefix, first);
}

std::u16string MirrorName(const FuzzyVariable& variable, const char16_t* name) {
  std::u16string base;
  for (int i = 0; name && name[i] && i < kMirrorBaseLength; ++i) base += name[i];
  while (!base.empty() && base.back() >= u'0' && base.back() <= u'9') base.pop_back();
  if (base.empty()) base = u"mf";
  // "1e" and a number make a number ("1e2"), which the name field refuses: the name is checked as
  // a typed one, and one the rules could not name gives way to "mf".
  const std::u16string mirrored = FreeFunctionName(variable, base.c_str(), kFirstNewFunctionNumber);
  if (!IsRefusedName(mirrored)) return mirrored;
  return FreeFunctionName(variable, u"mf", kFirstNewFunctionNumber);
}

namespace {

// Names renamed that a load's message lists one by one; it counts the rest.
constexpr size_t kNameChangesListed = 10;

}  // namespace

std::vector<NameChange> UnnamableNames(const FuzzySystem& system) {
  std::vector<NameChange> changes;
  RuleNames kept;                               // the variables' names met so far, both sides
  RuleNames everyName = VariableNames(system);  // every variable's name, and those given
  int nextNumber[2] = {1, 1};                   // of the names given to inputs and to outputs
  for (bool isOutput : {false, true}) {
    const std::vector<FuzzyVariable*>& side = Side(system, isOutput);
    for (size_t i = 0; i < side.size(); ++i) {
      const FuzzyVariable* v = side[i];
      if (!v) continue;
      std::u16string name = v->name ? v->name : u"";
      if (name.empty() || IsRefusedName(name) || kept.Holds(name.c_str())) {
        const std::u16string given = FirstFreeNumbered(everyName, isOutput ? u"out" : u"in", nextNumber[isOutput]);
        changes.push_back({isOutput, static_cast<int32_t>(i), -1, name, given});
        everyName.Add(given.c_str());
        name = given;
      }
      kept.Add(name.c_str());
      RuleNames functions;
      RuleNames everyFunction = FunctionNames(*v);
      int nextFunction = kFirstAddedFunctionNumber;
      for (size_t k = 0; k < v->functions.size(); ++k) {
        const MembershipFunction* f = v->functions[k];
        if (!f) continue;
        std::u16string fname = f->name ? f->name : u"";
        if (fname.empty() || IsRefusedName(fname) || functions.Holds(fname.c_str())) {
          const std::u16string given = FirstFreeNumbered(everyFunction, u"mf", nextFunction);
          changes.push_back({isOutput, static_cast<int32_t>(i), static_cast<int32_t>(k), fname, given});
          everyFunction.Add(given.c_str());
          fname = given;
        }
        functions.Add(fname.c_str());
      }
    }
  }
  return changes;
}

std::vector<NameChange> RenameUnnamable(FuzzySystem& system) {
  std::vector<NameChange> made;
  for (NameChange& change : UnnamableNames(system)) {
    FuzzyVariable* v = Side(system, change.isOutput)[static_cast<size_t>(change.variable)];
    const bool named = change.function < 0 ? v->SetName(change.to.c_str())
                                           : v->functions[static_cast<size_t>(change.function)]->SetName(change.to.c_str());
    if (named) made.push_back(std::move(change));
  }
  return made;
}

std::u16string NameChangesMessage(const FuzzySystem& system, const std::vector<NameChange>& changes,
                                  NamesFrom from) {
  if (changes.empty()) return {};
  const std::u16string list = ListedItems(changes.size(), kNameChangesListed, [&](size_t i) {
    const NameChange& c = changes[i];
    const FuzzyVariable* v = Side(system, c.isOutput)[static_cast<size_t>(c.variable)];
    const char16_t* what = c.function < 0 ? (c.isOutput ? u"выход" : u"вход")
                                          : (c.isOutput ? u"функция выхода \"%s\"" : u"функция входа \"%s\"");
    const std::u16string owner = FormatString(what, v && v->name ? v->name : u"");
    return FormatString(u"\"%s\" (%s) на \"%s\"", c.from.c_str(), owner.c_str(), c.to.c_str());
  });
  return FormatString(u"Названия из %s, которые нельзя записать в правилах, заменены: %s!",
                      from == NamesFrom::kFisFile ? u"FIS-файла" : u"схемы", list.c_str());
}

// ---- Variables with their ports ------------------------------------------------------------------

std::vector<FuzzyVariable*>& Side(FuzzySystem& system, bool isOutput) {
  return isOutput ? system.outputs : system.inputs;
}

const std::vector<FuzzyVariable*>& Side(const FuzzySystem& system, bool isOutput) {
  return isOutput ? system.outputs : system.inputs;
}

FuzzyVariable* VariableAt(FuzzySystem& system, bool isOutput, int32_t index) {
  std::vector<FuzzyVariable*>& side = Side(system, isOutput);
  return index >= 0 && static_cast<size_t>(index) < side.size() ? side[index] : nullptr;
}

bool CanAddVariable(const FuzzySystem& system, bool isOutput) {
  return isOutput ? system.OutputCount() < kMaxOutputs : system.InputCount() < kMaxInputs;
}

int32_t AddVariable(blk::Fuzzy& block, bool isOutput) {
  FuzzySystem& system = block.system;
  if (!CanAddVariable(system, isOutput)) return -1;
  std::vector<FuzzyVariable*>& side = Side(system, isOutput);
  std::u16string name = FreeVariableName(system, isOutput ? u"out" : u"in");
  auto* variable = new (std::nothrow) FuzzyVariable();
  if (!variable || !variable->SetName(name.c_str())) {
    delete variable;
    return -1;
  }
  const int32_t index = static_cast<int32_t>(side.size());
  // Growing the count gives every rule its 0 entry and (for inputs) every linear function its 0
  // weight; the new slot is null until the variable takes it.
  bool grown = isOutput ? system.SetOutputCount(index + 1) : system.SetInputCount(index + 1);
  if (grown) {
    side[index] = variable;
    bool ported = isOutput ? new (std::nothrow) blk::Output(&block, name.c_str(), nullptr) != nullptr
                           : new (std::nothrow) blk::Input(&block, name.c_str(), nullptr) != nullptr;
    if (ported) {
      block.FitToPortNames();
      return index;
    }
  } else {
    delete variable;
  }
  if (isOutput)
    system.SetOutputCount(index);
  else
    system.SetInputCount(index);
  return -1;
}

bool DeleteVariable(blk::Fuzzy& block, bool isOutput, int32_t index) {
  FuzzySystem& system = block.system;
  std::vector<FuzzyVariable*>& side = Side(system, isOutput);
  if (index < 0 || static_cast<size_t>(index) >= side.size()) return false;
  TakeEntryOutOfRules(system, isOutput, index, 0, true);
  delete side[index];
  side.erase(side.begin() + index);
  if (!isOutput) {
    // The later weights move down with their inputs; the last row then goes.
    ForEachLinear(system, [&](SugenoLinearMF& f) {
      if (index < f.weightCount) std::copy(f.weights + index + 1, f.weights + f.weightCount, f.weights + index);
    });
    AdaptAll(system);
  }
  if (isOutput) {
    if (index < block.OutputCount()) block.RemoveOutputAt(index);
  } else if (index < block.InputCount()) {
    block.RemoveInputAt(index);
  }
  block.FitToPortNames();
  return true;
}

bool CanMoveVariable(const blk::Fuzzy& block, bool isOutput, int32_t index, int direction) {
  const int32_t count = isOutput ? block.system.OutputCount() : block.system.InputCount();
  const int32_t ports = isOutput ? block.OutputCount() : block.InputCount();
  const int64_t target = static_cast<int64_t>(index) + direction;
  return (direction == 1 || direction == -1) && index >= 0 && index < count && target >= 0 && target < count &&
         count == ports;
}

bool MoveVariable(blk::Fuzzy& block, bool isOutput, int32_t index, int direction) {
  if (!CanMoveVariable(block, isOutput, index, direction)) return false;
  FuzzySystem& system = block.system;
  const int32_t other = index + direction;
  std::vector<FuzzyVariable*>& side = Side(system, isOutput);
  std::swap(side[index], side[other]);
  for (FuzzyRule* rule : system.rules) {
    std::vector<int32_t>& entries = rule->*Entries(isOutput);
    if (static_cast<size_t>(std::max(index, other)) < entries.size()) std::swap(entries[index], entries[other]);
  }
  if (isOutput) {
    block.SwapOutputs(index, other);
  } else {
    ForEachLinear(system, [&](SugenoLinearMF& f) {
      if (std::max(index, other) < f.weightCount) std::swap(f.weights[index], f.weights[other]);
    });
    block.SwapInputs(index, other);
  }
  block.FitToPortNames();
  return true;
}

bool RenameVariable(blk::Fuzzy& block, bool isOutput, int32_t index, const std::u16string& name) {
  FuzzyVariable* variable = VariableAt(block.system, isOutput, index);
  if (!variable || !variable->SetName(name.c_str())) return false;
  if (isOutput && index < block.OutputCount()) block.outputs[index]->SetName(variable->name);
  if (!isOutput && index < block.InputCount()) block.inputs[index]->SetName(variable->name);
  return true;
}

namespace {

// The nearest value kMinRangeSpan from `end` toward `direction`: the next double where the span is
// lost in rounding, `end` itself where even that is no double (an end at the largest double).
double SpanAway(double end, double direction) {
  const double away = end + std::copysign(kMinRangeSpan, direction);
  if (away != end) return away;
  const double next = std::nextafter(end, direction);
  return std::isfinite(next) ? next : end;
}

double HeldWithin(double value, const ParameterLimits& limits) {
  return std::min(std::max(value, limits.minimum), limits.maximum);
}

}  // namespace

ParameterLimits RangeMinimumLimits(const FuzzyVariable& variable) {
  return LimitsBesideNeighbours(-kRangeLimit, kRangeLimit, -HUGE_VAL, SpanAway(variable.max, -HUGE_VAL));
}

ParameterLimits RangeMaximumLimits(const FuzzyVariable& variable) {
  return LimitsBesideNeighbours(-kRangeLimit, kRangeLimit, SpanAway(variable.min, HUGE_VAL), HUGE_VAL);
}

void SetRangeMinimum(FuzzyVariable& variable, double value) {
  variable.min = HeldWithin(value, RangeMinimumLimits(variable));
}

void SetRangeMaximum(FuzzyVariable& variable, double value) {
  variable.max = HeldWithin(value, RangeMaximumLimits(variable));
}

void SetSystemType(FuzzySystem& system, int32_t type) {
  system.type = type;
  system.defuzzMethod = DefaultDefuzzMethod(type);
}

// ---- Functions -----------------------------------------------------------------------------------

bool CanAddFunction(const FuzzyVariable& variable) { return variable.MFCount() < kMaxFunctionsPerVariable; }

MembershipFunction* MakeMiddleTrapezoid(const FuzzyVariable& variable) {
  auto* f = static_cast<TrapMF*>(CreateMembershipFunction("trapmf"));
  if (!f) return nullptr;
  // Halves: a file's range may span more than a double (-1e308..1e308), and an infinite point
  // would make the scheme one that no longer loads. Halving is exact, so wherever the span is a
  // double (subnormal ends aside) the points are the bits of c -+ span/10 and span/20.
  const double c = Middle(variable.min, variable.max), half = variable.max / 2 - variable.min / 2;
  f->a = c - half / 5;
  f->b = c - half / 10;
  f->c = c + half / 10;
  f->d = c + half / 5;
  return f;
}

int32_t AppendFunction(const FuzzySystem& system, FuzzyVariable& variable, MembershipFunction* function,
                       const char16_t* name) {
  if (!function) return -1;
  int32_t index = -1;
  if (CanAddFunction(variable) && function->SetName(name) && function->AdaptToInputs(system))
    index = variable.AddMF(function);
  if (index < 0) delete function;
  return index;
}

namespace {

// The side and index of a variable of the system; false when it holds none such.
bool PlaceOf(const FuzzySystem& system, const FuzzyVariable& variable, bool& isOutput, int32_t& index) {
  isOutput = false;
  index = system.IndexOfInput(&variable);
  if (index < 0) {
    isOutput = true;
    index = system.IndexOfOutput(&variable);
  }
  return index >= 0;
}

// Rewrites the rule entries of one variable: those naming function `removed` (1-based) name
// `replacement`, those naming a later function move down by one. With no replacement (0) the
// rules naming it lose that entry as TakeEntryOutOfRules says.
void RenumberRuleEntries(FuzzySystem& system, const FuzzyVariable& variable, int32_t removed, int32_t replacement) {
  bool isOutput;
  int32_t v;
  if (!PlaceOf(system, variable, isOutput, v)) return;
  if (replacement == 0) TakeEntryOutOfRules(system, isOutput, v, removed, false);
  for (FuzzyRule* rule : system.rules) {
    std::vector<int32_t>* entries = rule ? (isOutput ? &rule->consequent : &rule->antecedent) : nullptr;
    if (!entries || static_cast<size_t>(v) >= entries->size()) continue;
    int32_t& e = (*entries)[static_cast<size_t>(v)];
    const int32_t sign = e < 0 ? -1 : 1;
    const int64_t magnitude = e < 0 ? -static_cast<int64_t>(e) : e;
    if (magnitude == removed) e = sign * replacement;
    else if (magnitude > removed) e -= sign;
  }
}

}  // namespace

void RemoveFunction(FuzzySystem& system, FuzzyVariable& variable, int32_t index) {
  if (index < 0 || index >= variable.MFCount()) return;
  variable.RemoveMF(index);
  RenumberRuleEntries(system, variable, index + 1, 0);
}

MembershipFunction* ReplaceFunctionKind(FuzzySystem& system, FuzzyVariable& variable, int32_t index, int kindIndex,
                                        const char16_t* name) {
  if (index < 0 || index >= variable.MFCount()) return nullptr;
  variable.RemoveMF(index);
  MembershipFunction* f = nullptr;
  int32_t added = -1;
  if (kindIndex >= 0 && kindIndex < kMembershipFunctionKindCount) {
    f = CreateMembershipFunction(g_membershipFunctionKinds[kindIndex].typeName);
    added = AppendFunction(system, variable, f, name);
  }
  RenumberRuleEntries(system, variable, index + 1, added + 1);
  return added < 0 ? nullptr : f;
}

bool RulesUse(const FuzzySystem& system, bool isOutput, int32_t variableIndex, int32_t functionIndex) {
  if (variableIndex < 0) return false;
  for (const FuzzyRule* rule : system.rules) {
    const std::vector<int32_t>* entries = rule ? &(rule->*Entries(isOutput)) : nullptr;
    if (entries && static_cast<size_t>(variableIndex) < entries->size() &&
        Names((*entries)[static_cast<size_t>(variableIndex)], functionIndex + 1))
      return true;
  }
  return false;
}

bool FindFunctionVariable(FuzzySystem& system, const MembershipFunction* function, bool& isOutput,
                          int32_t& variableIndex, int32_t& functionIndex) {
  for (bool output : {false, true}) {
    std::vector<FuzzyVariable*>& side = Side(system, output);
    for (size_t i = 0; i < side.size(); ++i) {
      int32_t k = side[i] ? side[i]->IndexOfMF(function) : -1;
      if (k < 0) continue;
      isOutput = output;
      variableIndex = static_cast<int32_t>(i);
      functionIndex = k;
      return true;
    }
  }
  return false;
}

}  // namespace fuzzy
