// Helpers of the frequency windows' tests: schemes built block by block in a new editor, the
// contour dialog answered from inside its loop, scripted answers to the message boxes, and the
// clipboard's text.
#pragma once
#include <windows.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/circuit_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/program_notifier.h"
#include "app/report_list.h"
#include "app_test_env.h"
#include "model/block.h"
#include "model/notifier.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "support/block_harness.h"
#include "support/modal_steps_ui.h"
#include "ui/list_controls.h"

// A scheme in a new editor, built from registered blocks.
struct FrequencyScheme {
  explicit FrequencyScheme(MainForm* main) {
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    scheme = editor ? editor->scheme : nullptr;
  }
  // A block of the class with its parameter texts in list order.
  blk::Block* Add(const char* className, std::initializer_list<const char16_t*> texts = {}) {
    blk::Block* b = CreateBlock(scheme, className);
    if (b && texts.size() > 0) BlockHarness::SetTexts(b, texts);
    return b;
  }
  blk::Point* AddPoint(const char16_t* name) {
    auto* p = static_cast<blk::Point*>(CreateBlock(scheme, "Point"));
    p->SetName(name);
    return p;
  }
  static void Link(blk::Block* from, blk::Block* to, int input = 0) { BlockHarness::Connect(from, 0, to, input); }
  // generator -> a -> chain... -> b: the contour from a to b is the chain's W(s).
  void Chain(std::initializer_list<blk::Block*> chain) {
    generator = Add("IdentityGenerator");
    a = AddPoint(u"a");
    b = AddPoint(u"b");
    Link(generator, a);
    blk::Block* previous = generator;
    for (blk::Block* block : chain) {
      Link(previous, block);
      previous = block;
    }
    Link(previous, b);
  }

  EditorForm* editor = nullptr;
  Scheme* scheme = nullptr;
  blk::Block* generator = nullptr;
  blk::Point* a = nullptr;
  blk::Point* b = nullptr;
};

// The program's notifier while it lives: the engine's messages reach the recorded boxes.
class ScopedProgramNotifier {
 public:
  ScopedProgramNotifier() : previous_(SetNotifier(&notifier_)) {}
  ~ScopedProgramNotifier() { SetNotifier(previous_); }
  ScopedProgramNotifier(const ScopedProgramNotifier&) = delete;
  ScopedProgramNotifier& operator=(const ScopedProgramNotifier&) = delete;

 private:
  ProgramNotifier notifier_;
  Notifier* previous_;
};

// Selects the named item of a list (none for an empty name).
inline void SelectNamed(CQelListView* list, const std::u16string& name) {
  const int count = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
  for (int i = 0; i < count; ++i)
    if (GetItemSubText(list, i, 0) == name) list->SelectItem(i);
}

// A step: the open contour dialog gets the two points (empty: left as it is), the action, and OK.
inline std::function<bool()> AnswerContour(const char16_t* from, const char16_t* to,
                                           std::function<void(CircuitDialog*)> action = nullptr) {
  return [=] {
    CircuitDialog* d = OpenForm<CircuitDialog>();
    if (!d || d->IsComputing()) return false;
    if (from && *from) SelectNamed(d->fromList, from);
    if (to && *to) SelectNamed(d->toList, to);
    if (action) action(d);
    PostMessageW(d->hwnd, WM_COMMAND, kCircuitOkCommand, 0);
    return true;
  };
}

// Runs a command whose modal loops the queued steps answer; pumps until every step has run.
inline void RunWithSteps(MainForm* main, int command, std::vector<std::function<bool()>> steps) {
  DriveModal(std::move(steps));
  SendMessageW(main->hwnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
  for (int i = 0; i < 200 && !ModalStepsDone(); ++i) {
    PumpPending();
    Sleep(10);
  }
  PumpPending();
}

// Message boxes answered in turn from `answers` (IDOK once they run out); the rest is the app's.
class ScriptedAnswers : public InstalledAppDialogs {
 public:
  int ShowMessage(HWND, const char16_t* text, const char16_t*, UINT) override {
    messages.push_back(text ? text : u"");
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<int> answers;
};

inline std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

inline void EmptyTheClipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

inline std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Every block of the class in the scheme, in list order.
template <typename T>
std::vector<T*> BlocksOf(Scheme* scheme) {
  std::vector<T*> found;
  for (blk::Block* b = scheme ? scheme->firstBlock : nullptr; b; b = b->next)
    if (auto* t = dynamic_cast<T*>(b)) found.push_back(t);
  return found;
}
