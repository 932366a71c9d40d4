// Fuzz target: random sequences of editor operations (typing line breaks, braces, comment marks and
// quotes, deleting, selecting, indenting, pasting random UTF-16, undo, redo, replace all, keys,
// accepting a completion, some of them running out of memory halfway). After every step the model's invariants hold and
// its comment flags and unclosed-literal mark equal those of a fresh SetText(GetText()).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "script/code_text.h"
#include "script/completion.h"
#include "script/language_reference.h"

namespace {

constexpr int64_t kLargestText = 4000;  // keeps each input's steps fast
constexpr char16_t kTyped[] = u"a Я\r}{/*\"'\\\t()x";
constexpr char16_t kPieces[] = u"ab/*\"'\r\n\t}{ Ё";

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  bool Done() const { return at >= size; }
};

std::u16string RandomText(Input& in, bool anyUnit) {
  std::u16string text;
  const int length = in.Next() % 24;
  for (int i = 0; i < length; ++i) {
    const uint8_t b = in.Next();
    if (anyUnit && b >= 0xF0) text.push_back(static_cast<char16_t>((b << 8) | in.Next()));
    else text.push_back(kPieces[b % (sizeof kPieces / sizeof kPieces[0] - 1)]);
  }
  return text;
}

void Step(CodeText& e, Input& in) {
  const uint8_t op = in.Next() % 17;
  const int32_t lines = e.lineCount;
  switch (op) {
    case 0: case 1: case 2:
      e.InsertChar(kTyped[in.Next() % (sizeof kTyped / sizeof kTyped[0] - 1)]);
      break;
    case 3: e.DeleteChar(e.caretColumn - 1, e.caretLine); break;
    case 4: e.DeleteChar(e.caretColumn, e.caretLine); break;
    case 5: {
      const int32_t l1 = in.Next() % lines, c1 = in.Next() % 40, l2 = in.Next() % lines, c2 = in.Next() % 40;
      e.SetSelection(c1, l1, c2, l2);
      break;
    }
    case 6: e.SetCaret(in.Next() % 40, in.Next() % lines); break;
    case 7: (in.Next() & 1) ? e.Indent() : e.Unindent(); break;
    case 8:
      if (e.GetTextLength() < kLargestText) {
        const std::u16string text = RandomText(in, true);
        e.InsertText(text.data(), text.size());
      }
      break;
    case 9: e.Undo(); break;
    case 10: e.Redo(); break;
    case 11: {
      const std::u16string pattern = RandomText(in, false), replacement = RandomText(in, false);
      if (e.GetTextLength() < kLargestText) e.ReplaceAllCount(pattern.c_str(), replacement.c_str(), in.Next() & 7);
      break;
    }
    case 12: {
      static const int kKeys[] = {code_keys::kLeft, code_keys::kRight, code_keys::kUp, code_keys::kDown,
                                  code_keys::kHome, code_keys::kEnd, code_keys::kPageUp, code_keys::kPageDown,
                                  code_keys::kDelete, 'A', 'Z', 'Y', code_keys::kF9};
      const uint8_t b = in.Next();
      e.KeyDown(kKeys[b % 13], (b & 0x40) != 0, (b & 0x80) != 0);
      break;
    }
    case 13:
      for (int i = in.Next() % 25; i > 0; --i) e.Tick();
      break;
    case 14: e.DeleteSelection(); break;
    case 15: {
      // A completion run as the editor makes it: the first match replaces the word before the
      // caret; an argument count from a random '(' position must stay within the text.
      static CodeIdentifiers entries;
      if (entries.identifiers.empty()) AddLanguageReference(entries, nullptr);
      const CompletionPlan plan = PlanCompletion(e, entries);
      if (!plan.matches.empty()) ReplaceWordBeforeCaret(e, plan.line, plan.column, plan.matches[0]->name);
      CurrentArgument(e, in.Next() % 40, in.Next() % lines, u',');
      break;
    }
    default: {
      CodeAllocationFault::countdown = in.Next() % 8;
      try {
        Step(e, in);
      } catch (const std::bad_alloc&) {
      }
      CodeAllocationFault::countdown = -1;
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  CodeText e;
  e.Resize(300, 90);
  while (!in.Done()) {
    Step(e, in);
    const std::string broken = e.CheckConsistency();
    CodeText fresh;
    const std::u16string text = e.GetText();
    fresh.SetText(text.data(), text.size());
    bool same = fresh.lineCount == e.lineCount && fresh.unterminatedMark == e.unterminatedMark;
    for (int32_t i = 0; same && i < e.lineCount; ++i)
      same = (fresh.LineFlags(i) & LINE_IN_COMMENT) == (e.LineFlags(i) & LINE_IN_COMMENT);
    if (!broken.empty() || !same) {
      std::fprintf(stderr, "after %zu bytes: %s\n", in.at, broken.empty() ? "flags or mark differ" : broken.c_str());
      __builtin_trap();
    }
  }
  return 0;
}
