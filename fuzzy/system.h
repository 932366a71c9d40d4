// The fuzzy inference system: variables with their membership functions, rules, the inference
// methods, one inference step, and the rule text and ".fis" text that read and write them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzy/limits.h"
#include "fuzzy/membership.h"

class CStream;

namespace fuzzy {

class FuzzySystem;

enum SystemType : int32_t { TYPE_MAMDANI = 0, TYPE_SUGENO = 1 };
enum AndMethod : int32_t { AND_MIN = 0, AND_PROD = 1 };
enum OrMethod : int32_t { OR_MAX = 0, OR_PROBOR = 1 };
enum ImplicationMethod : int32_t { IMP_MIN = 0, IMP_PROD = 1 };
enum AggregationMethod : int32_t { AGG_MAX = 0, AGG_SUM = 1, AGG_PROBOR = 2 };
enum DefuzzMethod : int32_t {
  DEFUZZ_CENTROID = 0,
  DEFUZZ_BISECTOR = 1,  // computes the centroid
  DEFUZZ_MOM = 2,
  DEFUZZ_SOM = 3,
  DEFUZZ_LOM = 4,
  DEFUZZ_WTAVER = 5,
  DEFUZZ_WTSUM = 6,
};
enum RuleConnection : int32_t { CONNECT_AND = 0, CONNECT_OR = 1 };

// What each defuzzification method is called where the user chooses it, in code order.
constexpr int kDefuzzMethodCount = 7;
extern const char16_t* const kDefuzzMethodCaptions[kDefuzzMethodCount];
// The method a type comes with when it is chosen (a ".fis" Type line, the dialog's type buttons):
// centroid for Mamdani, wtaver for Sugeno.
int32_t DefaultDefuzzMethod(int32_t type);
// Whether the method gives an output of that type a value: a Sugeno system takes wtaver and wtsum
// only, a Mamdani system the five others. With any other an output would keep its last value.
bool DefuzzMethodFitsType(int32_t type, int32_t method);

class FuzzyVariable {
 public:
  // No name, range 0..10, value 5, no functions.
  FuzzyVariable() = default;
  FuzzyVariable(const FuzzyVariable&) = delete;
  FuzzyVariable& operator=(const FuzzyVariable&) = delete;
  ~FuzzyVariable();

  int32_t MFCount() const { return static_cast<int32_t>(functions.size()); }
  // Deletes the functions at n and above or appends null slots (n < 0 counts as 0); false when
  // memory runs out while growing.
  bool SetMFCount(int64_t n);
  // Takes ownership; the new index, or -1 when memory runs out (the function is not taken).
  int32_t AddMF(MembershipFunction* function);
  int32_t IndexOfMF(const MembershipFunction* function) const;
  // Deletes function `index` and moves the later ones down; an index out of range does nothing.
  void RemoveMF(int32_t index);
  bool SetName(const char16_t* text);

  char16_t* name = nullptr;  // owned, null = empty
  double min = 0.0;
  double max = 10.0;
  double value = 5.0;
  std::vector<MembershipFunction*> functions;  // owned; a slot is null only while being filled
};

class FuzzyRule {
 public:
  // As many antecedent entries as the system has inputs and consequent entries as outputs, all
  // 0; weight 1, AND. Out of memory leaves an array empty.
  explicit FuzzyRule(FuzzySystem* system);

  // Fires the rule on the inputs' values, accumulates its strength into the consequent
  // functions' activations and returns the weighted strength.
  double Evaluate();

  // Reads one rule from text ("if in is minus then out is back", "ЕСЛИ ...", "in==minus =>
  // out=back (1)"). The first error is shown through the notifier (caption "Ошибка") and gives
  // false; some failures give false silently. Entries set before an error stay set.
  bool ParseText(const char16_t* text);
  // Writes the rule in the style g_ruleTextStyle into buffer (kRuleTextLength characters);
  // the buffer, or null (and "" in it) for a style other than 0, 1 or 2.
  char16_t* FormatText(char16_t* buffer) const;

  FuzzySystem* system;
  std::vector<int32_t> antecedent;  // per input: 0 unused, k function k, -k not function k
  std::vector<int32_t> consequent;  // per output, the same encoding
  double weight = 1.0;
  int32_t connection = CONNECT_AND;
};

class FuzzySystem {
 public:
  FuzzySystem() = default;
  FuzzySystem(const FuzzySystem&) = delete;
  FuzzySystem& operator=(const FuzzySystem&) = delete;
  ~FuzzySystem() { Clear(); }

  int32_t InputCount() const { return static_cast<int32_t>(inputs.size()); }
  int32_t OutputCount() const { return static_cast<int32_t>(outputs.size()); }
  int32_t RuleCount() const { return static_cast<int32_t>(rules.size()); }

  // Resize the lists (n < 0 counts as 0): variables or rules at n and above are deleted, new slots
  // are null for the caller to fill. The input and output counts also resize every rule's
  // entries (new entries 0); the input count then adapts every output function. False when
  // memory runs out while growing.
  bool SetInputCount(int64_t n);
  bool SetOutputCount(int64_t n);
  bool SetRuleCount(int64_t n);
  // Take ownership and return the new index, or -1 when memory runs out (not taken).
  int32_t AddInput(FuzzyVariable* variable);
  int32_t AddOutput(FuzzyVariable* variable);
  int32_t AddRule(FuzzyRule* rule);
  int32_t IndexOfInput(const FuzzyVariable* variable) const;
  int32_t IndexOfOutput(const FuzzyVariable* variable) const;
  // Inputs, outputs and rules, in that order; the methods stay.
  void Clear();
  // Exchanges the variables, rules, type and methods with `other`; every rule of both then
  // points at the system that holds it.
  void Swap(FuzzySystem& other);

  // Defuzzifies one output from its functions' activations into its value; buffer receives the
  // aggregated membership of a Mamdani output over kOutputSamples points.
  void EvaluateOutput(FuzzyVariable& output, double* buffer) const;
  // One whole step without callbacks: activations cleared, every rule fired, every output
  // defuzzified. The inputs' values are the caller's.
  void Evaluate(double* buffer);

  // The ".fis" text into the stream; false when a write fails.
  bool WriteFis(CStream* stream) const;
  // Fills an empty system from ".fis" text (`length` bytes; a zero byte ends it early); false at
  // the first error (the caller clears the system). A text cut short fails too: a variable that
  // NumInputs or NumOutputs counts has no section, or NumRules counts more rules than it has lines;
  // so does a count that is not a whole number, and a rule entry beyond its variable's functions.
  // sawCounts, when given, tells whether a [System] section gave all three counts (NumInputs,
  // NumOutputs, NumRules), as every written text does: a text with no [System] section reads as
  // success with nothing read, and one whose section lacks a count reads too, but neither is a
  // whole system file.
  bool ReadFis(const char* text, size_t length, bool* sawCounts = nullptr);
  // The same for a zero-terminated text (null fails).
  bool ReadFis(const char* text, bool* sawCounts = nullptr);
  // A whole system's text, as a ".fis" file and a fuzzy block's record hold it: ReadFis with all
  // three counts given and every number a finite double. The one rule by which both are refused: a
  // text of header lines alone would read as an empty system and take the block's ports and links
  // with it, and "inf", "nan" or "1e400" would make every output NaN where no field shows them.
  bool ReadWholeFis(const char* text, size_t length);

  int32_t type = TYPE_MAMDANI;
  int32_t andMethod = AND_MIN;
  int32_t orMethod = OR_MAX;
  int32_t implicationMethod = IMP_MIN;
  int32_t aggregationMethod = AGG_MAX;
  int32_t defuzzMethod = DEFUZZ_CENTROID;
  std::vector<FuzzyVariable*> inputs;   // owned
  std::vector<FuzzyVariable*> outputs;  // owned
  std::vector<FuzzyRule*> rules;        // owned
};

// The style of formatted rules: 0 short, 1 English (at start-up), 2 Russian. Never stored.
extern int32_t g_ruleTextStyle;

// The one case fold of fuzzy names, so that a name the dialog accepts is found by the rules the
// same way: Latin and Cyrillic letters to upper case (ё and the other U+0450..U+045F letters to
// U+0400..U+040F), everything else as it is.
char16_t Fold(char16_t c);
// Equal under Fold; a null name equals only "".
bool SameWord(const char16_t* a, const char16_t* b);

// Reads the next rule token into token (kRuleTokenLength characters and a terminator) and moves
// the cursor past it; false when there is none (end of text, or a '<' or '>' not after '=').
bool NextRuleToken(const char16_t*& cursor, char16_t* token);
// Whether a token is a word (a name or a keyword), not an operator or punctuation.
bool IsRuleWordToken(const char16_t* token);
// The parser's keyword groups (case folded), for readers that follow its grammar: IF, THEN ("=>",
// ":"), AND, OR, NOT, IS in conditions ("==", "="), IS in conclusions ("="), the separator between
// conclusions, and WEIGHT (":", "(").
bool IsRuleIf(const char16_t* token);
bool IsRuleThen(const char16_t* token);
bool IsRuleAnd(const char16_t* token);
bool IsRuleOr(const char16_t* token);
bool IsRuleNot(const char16_t* token);
bool IsRuleConditionIs(const char16_t* token);
bool IsRuleConclusionIs(const char16_t* token);
bool IsRuleSeparator(const char16_t* token);
bool IsRuleWeight(const char16_t* token);
// Whether the word is a keyword of the rule text ("if", "and", "ТО", "вес" ..., in any case): a
// variable or function of that name could not be named in a rule.
bool IsRuleKeyword(const char16_t* word);
// One condition (or, with isOutput, one conclusion) written as FormatText writes it in the current
// style: "rate is not mid", "rate~=mid", "u ЕСТЬ high".
std::u16string FormatRuleClause(const char16_t* variable, bool isOutput, bool negated, const char16_t* function);

}  // namespace fuzzy
