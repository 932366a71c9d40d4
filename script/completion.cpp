// Completion entries and the rules that pick them (see completion.h).
#include "script/completion.h"

#include <algorithm>

#include "model/text.h"

// ---- Entries -----------------------------------------------------------------------------------

CodeIdentifiers::Identifier* CodeIdentifiers::AddIdentifier(int32_t kind, const char16_t* name,
                                                          const char16_t* description) {
  // Entries live in a forward_list, whose nodes never move, so the returned pointer holds until
  // the entry itself is removed, however many others come and go.
  Identifier& entry = identifiers.emplace_front();
  entry.kind = kind;
  // Assigning a null pointer to a u16string is undefined, so a null text leaves the member as
  // constructed.
  if (name) entry.name = name;
  if (description) entry.description = description;
  return &entry;
}

CodeIdentifiers::ArgumentList* CodeIdentifiers::AddArgumentList(Identifier* entry, int32_t count) {
  ArgumentList& list = entry->lists.emplace_back();
  // A negative count becomes an empty list; cast straight to size_t it would ask for a huge
  // allocation.
  list.arguments.resize(static_cast<size_t>(std::max(count, 0)));
  return &list;
}

// This destroys the nodes, so pointers to entries of this kind, including those in a
// CompletionPlan, are invalid afterwards. Pointers to other kinds stay good.
void CodeIdentifiers::RemoveIdentifiers(int32_t kind) {
  identifiers.remove_if([kind](const Identifier& entry) { return entry.kind == kind; });
}

void CodeIdentifiers::SetPortIdentifiers(const std::vector<std::u16string>& inputs,
                                         const std::vector<std::u16string>& outputs) {
  // Both kinds go before anything is added, so a repeated call replaces the ports instead of
  // doubling them.
  RemoveIdentifiers(kCodeInput);
  RemoveIdentifiers(kCodeOutput);
  // Each entry goes to the front, so the list ends up reversed: inputs {a, b} and outputs {c}
  // leave c, b, a ahead of the older entries.
  for (const std::u16string& name : inputs) AddIdentifier(kCodeInput, name.c_str(), u"Вход");
  for (const std::u16string& name : outputs) AddIdentifier(kCodeOutput, name.c_str(), u"Выход");
}

const CodeIdentifiers::Identifier* CodeIdentifiers::FindIdentifier(const std::u16string& name, int32_t maxKind) const {
  // The newest entry comes first, so among equal names within the kind limit the one added last
  // wins.
  for (const Identifier& entry : identifiers)
    if (entry.kind <= maxKind && entry.name == name) return &entry;
  return nullptr;
}

// ---- Matching ----------------------------------------------------------------------------------

std::u16string CompletionUpper(const std::u16string& text) {
  std::u16string upper(text);
  for (char16_t& c : upper) c = ToUpperCyrillicChar(c);
  return upper;
}

std::u16string CodeWordBefore(const CodeString& line, int32_t column, int32_t& start) {
  const int32_t end = std::clamp(column, 0, static_cast<int32_t>(line.size()));
  start = end;
  // The walk stops after 62 characters, so a longer word yields only its tail: with 70
  // non-delimiters before column 70, `start` is 8.
  while (start > 0 && end - start < kCodeMaxCompletionWord && !IsCodeDelimiter(line[static_cast<size_t>(start - 1)]))
    --start;
  return std::u16string(line.begin() + start, line.begin() + end);
}

std::vector<CodeIdentifiers::Identifier*> MatchIdentifiers(CodeIdentifiers& entries, const std::u16string& word) {
  std::vector<CodeIdentifiers::Identifier*> found;
  // Folded once here, because passes 2 and 3 compare it with every name still unmatched.
  const std::u16string upperWord = CompletionUpper(word);
  // For "si" and the names "Basis", "SIN" and "sign", pass 1 finds "sign", pass 2 "SIN" and pass 3
  // "Basis", so closer matches come first whatever the list order.
  for (int pass = 1; pass <= 3; ++pass) {
    for (CodeIdentifiers::Identifier& entry : entries.identifiers) {
      // Tested before each entry, so the result stops at exactly 32 and later passes add nothing
      // once it is full.
      if (found.size() >= kCodeMaxCompletionMatches) return found;
      bool fits;
      if (pass == 1) {
        fits = entry.name.compare(0, word.size(), word) == 0;
        // Pass 1 overwrites the mark whether or not the name fits. Passes 2 and 3 start only after
        // it has gone through the whole list, so marks left by an earlier run never reach them.
        entry.matched = fits;
      } else if (entry.matched) {
        // Taken in an earlier pass; without this skip the entry would be offered twice.
        continue;
      } else {
        const std::u16string upperName = CompletionUpper(entry.name);
        fits = pass == 2 ? upperName.compare(0, upperWord.size(), upperWord) == 0
                         : upperName.find(upperWord) != std::u16string::npos;
        entry.matched = fits;
      }
      if (fits) found.push_back(&entry);
    }
  }
  return found;
}

// ---- The completion run ------------------------------------------------------------------------

namespace {

// The word that ends before `column` of `line`, blanks skipped and earlier lines searched when the
// line holds nothing else before it: the name a '(' follows. Empty when none.
std::u16string CalleeBefore(const CodeText& text, int32_t column, int32_t line) {
  for (;;) {
    const CodeString& s = text.Line(line);
    // On the first round `column` is that of the '('; after a step up it is the whole length of
    // the earlier line.
    int32_t end = std::min(column, static_cast<int32_t>(s.size()));
    while (end > 0 && (s[static_cast<size_t>(end - 1)] == u' ' || s[static_cast<size_t>(end - 1)] == u'\t')) --end;
    if (end > 0) {
      int32_t start;
      return CodeWordBefore(s, end, start);
    }
    // Empty lines are passed over here; a line of blanks only gets through, is trimmed to nothing
    // above and sends the search up again.
    do {
      if (--line < 0) return {};
    } while (text.LineLength(line) == 0);
    column = text.LineLength(line);
  }
}

}  // namespace

CompletionPlan PlanCompletion(const CodeText& text, CodeIdentifiers& entries) {
  CompletionPlan plan;
  if (text.readOnly || entries.identifiers.empty()) return plan;
  const int32_t line = text.caretLine;
  const CodeString& s = text.Line(line);
  if (s.empty()) {
    plan.action = CompletionPlan::Action::kCloseAll;
    return plan;
  }
  const int32_t n = std::min(text.caretColumn, static_cast<int32_t>(s.size()));
  plan.closeHint = n >= 1 && s[static_cast<size_t>(n - 1)] == u')';
  if (n >= 2 && s[static_cast<size_t>(n - 1)] == u'(') {
    // For "Sin(" with the caret at 4, n - 1 is 3, the column of the '('. The callee is read before
    // it, and the hint is anchored to it.
    const std::u16string callee = CalleeBefore(text, n - 1, line);
    if (callee.empty()) return plan;
    for (CodeIdentifiers::Identifier& entry : entries.identifiers) {
      // An entry without argument lists is skipped, so a variable or keyword of the same name does
      // not hide the function. This also guarantees the hint at least one list to show.
      if (entry.lists.empty() || entry.name != callee) continue;
      plan.action = CompletionPlan::Action::kHint;
      plan.target = &entry;
      plan.column = n - 1;
      plan.line = line;
      break;
    }
    return plan;
  }
  plan.action = CompletionPlan::Action::kList;
  plan.line = line;
  // CodeWordBefore writes the word's start into plan.column, where accepting an entry later begins
  // its replacement.
  const std::u16string word = CodeWordBefore(s, n, plan.column);
  // A number is not completed. The action stays kList with no matches, so an open hint is still
  // updated and an open list closed.
  if (word.empty() || (word[0] >= u'0' && word[0] <= u'9')) return plan;
  plan.matches = MatchIdentifiers(entries, word);
  return plan;
}

int32_t CurrentArgument(const CodeText& text, int32_t column, int32_t line, char16_t separator) {
  const int32_t caretLine = text.caretLine, caretColumn = text.caretColumn;
  // The caret before the '(' has left the call. Positions compare by line, then by column: a call
  // may span lines, and its arguments there stand left of the '('.
  if (caretLine < line || (caretLine == line && caretColumn <= column)) return kCallLeft;
  // The call's own '(' is not counted, so its ')' takes depth to -1. In "F(a, G(b, c), d" the
  // comma inside G stands at depth 1 and is ignored, which gives index 2 at the end.
  int32_t depth = 0, index = 0;
  for (int32_t l = line; l <= caretLine; ++l) {
    const CodeString& s = text.Line(l);
    const int32_t from = l == line ? column + 1 : 0;
    const int32_t length = static_cast<int32_t>(s.size());
    // Lines before the caret's are scanned whole, the caret's line only up to the caret, so text
    // after the caret never affects the index.
    const int32_t to = l == caretLine ? std::min(caretColumn, length) : length;
    for (int32_t c = from; c < to; ++c) {
      const char16_t ch = s[static_cast<size_t>(c)];
      if (ch == u'(') {
        ++depth;
      } else if (ch == u')') {
        if (--depth < 0) return kCallLeft;
      } else if (ch == separator && depth == 0) {
        ++index;
      }
    }
  }
  return index;
}

std::u16string HintListCounter(int32_t shown, size_t count) {
  const std::string numbers[2] = {std::to_string(shown + 1), std::to_string(count)};
  // std::to_string yields only ASCII here, so widening char by char gives the right UTF-16 text.
  const std::u16string first(numbers[0].begin(), numbers[0].end()), second(numbers[1].begin(), numbers[1].end());
  return u"▲ " + first + u" из " + second + u" ▼  ";
}

void ReplaceWordBeforeCaret(CodeText& text, int32_t line, int32_t start, const std::u16string& name) {
  // Taken before the text changes, so an undo brings back the word as typed.
  text.SaveUndoSnapshot();
  const int32_t caret = std::min(text.caretColumn, text.LineLength(line));
  // With start 4 and the caret at 7, three characters are replaced. A caret on another line or not
  // past `start` gives length 0, and the name is purely inserted.
  const int32_t length = text.caretLine == line && caret > start ? caret - start : 0;
  text.ReplaceWord(line, start, length, name.data(), name.size());
}
