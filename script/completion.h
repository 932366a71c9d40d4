// Completion entries of the script editor and the rules that pick them: the word before the
// caret, the three matching passes, the function whose argument hint a '(' opens and the
// argument the caret stands in. Window-free; the popups are in completion_ui.cpp.
#pragma once
#include <cstdint>
#include <deque>
#include <forward_list>
#include <string>
#include <vector>

#include "script/code_text.h"

class SchemeVariableTable;

// Kinds of entries; a kind is also the index of the entry's icon in the editor's image list.
constexpr int32_t kCodeKeyword = 0;
constexpr int32_t kCodeFunction = 1;
constexpr int32_t kCodeConstant = 2;
constexpr int32_t kCodeSchemeVariable = 3;
constexpr int32_t kCodeInput = 4;
constexpr int32_t kCodeOutput = 5;

// Characters of the word before the caret that completion and the hint look at.
constexpr int32_t kCodeMaxCompletionWord = 62;
// Entries one completion run offers.
constexpr size_t kCodeMaxCompletionMatches = 32;
// Characters of "name(" at the head of an argument hint.
constexpr size_t kCodeMaxHintHead = 63;

// The completion entries of an editor (CodeEditor derives from it).
class CodeIdentifiers {
 public:
  struct Argument {
    std::u16string name;
    std::u16string description;
  };
  struct ArgumentList {
    std::u16string description;  // empty: the entry's description is shown
    char16_t separator = u',';
    std::vector<Argument> arguments;
  };
  struct Identifier {
    int32_t kind = 0;
    std::u16string name;
    bool matched = false;  // scratch mark of the matching passes
    std::u16string description;
    std::deque<ArgumentList> lists;  // a deque: a list added later leaves earlier ones in place
  };

  // A new entry at the front of the list (so the list runs from the newest to the oldest entry).
  // Null texts become empty.
  Identifier* AddIdentifier(int32_t kind, const char16_t* name, const char16_t* description);
  // Appends a list of `count` unnamed arguments to the entry.
  ArgumentList* AddArgumentList(Identifier* entry, int32_t count);
  // Unlinks and frees every entry of the kind.
  void RemoveIdentifiers(int32_t kind);
  // Replaces the entries of the block's inputs ("Вход") and outputs ("Выход"), given in index order.
  void SetPortIdentifiers(const std::vector<std::u16string>& inputs, const std::vector<std::u16string>& outputs);
  // The first entry of a kind up to `maxKind` whose name equals `name` exactly; null when none.
  const Identifier* FindIdentifier(const std::u16string& name, int32_t maxKind) const;

  std::forward_list<Identifier> identifiers;
};

// Upper-casing of the matching passes: a to z, а to я and ё become capitals.
std::u16string CompletionUpper(const std::u16string& text);

// The word that ends at `column` of `line` (clamped to its length): the non-delimiters before it,
// at most kCodeMaxCompletionWord of them. `start` receives the word's first column.
std::u16string CodeWordBefore(const CodeString& line, int32_t column, int32_t& start);

// The entries that fit `word`, at most kCodeMaxCompletionMatches, in the order of the passes: names
// beginning with the word as typed, then beginning with it in any case, then holding it anywhere in
// any case; each pass walks the list in order. Sets the entries' matched marks.
std::vector<CodeIdentifiers::Identifier*> MatchIdentifiers(CodeIdentifiers& entries, const std::u16string& word);

// What one completion run (Ctrl+Space or the timer) does, decided from the text alone.
struct CompletionPlan {
  enum class Action {
    kNothing,    // read-only, no entries, or a '(' after no known function
    kCloseAll,   // the caret line is empty
    kHint,       // open the argument hint of `target` at the '(' (column, line)
    kList,       // update an open hint, then offer `matches` for the word from (column, line)
  };
  Action action = Action::kNothing;
  bool closeHint = false;  // a ')' stands before the caret: an open hint goes first
  CodeIdentifiers::Identifier* target = nullptr;
  int32_t column = 0;
  int32_t line = 0;
  std::vector<CodeIdentifiers::Identifier*> matches;  // empty: nothing to offer
};
CompletionPlan PlanCompletion(const CodeText& text, CodeIdentifiers& entries);

// Where the caret stands in the call whose '(' is at (column, line): the index of the argument
// (separators at depth 0 before the caret), or kCallLeft when the caret is before the '(' or a ')'
// has closed the call before it.
constexpr int32_t kCallLeft = -1;
int32_t CurrentArgument(const CodeText& text, int32_t column, int32_t line, char16_t separator);

// The hint's counter of argument lists before the description: "▲ 1 из 2 ▼  " for the first of two.
std::u16string HintListCounter(int32_t shown, size_t count);

// Completion accept: on `line`, the characters from `start` up to the caret (none when the caret
// stands at or before it) become `name`, with an undo snapshot before; the caret goes after the name.
void ReplaceWordBeforeCaret(CodeText& text, int32_t line, int32_t start, const std::u16string& name);
