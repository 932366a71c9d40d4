// dalv_editor_ratios: the script editor's keystrokes with their paints, timed in a real window
// (run under Wine by hand) and printed as ratios, each figure the best of a few runs:
//  - a typed character and its paint at line 5 000 of 10 000 against line 50 of 100 (goal <= 1.5);
//  - the costliest keystroke, opening a comment at line 0 of 10 000 lines, with its paint against
//    a full repaint of the editor (goal <= 3).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "script/code_editor.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

namespace {

constexpr int kRuns = 5;
constexpr int kKeystrokes = 100;

double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Fill(CodeEditor* editor, int lines) {
  std::u16string text;
  for (int i = 0; i < lines; ++i) text += u"\tvalue = compute(index, 42) + offset;\r\n";
  editor->SetText(text.c_str());
  editor->undoGroupCountdown = 1 << 30;  // no undo snapshots within the timed keystrokes
  UpdateWindow(editor->hwnd);
}

// Seconds of one keystroke and its paint: a letter typed and taken back at the caret.
double Keystroke(CodeEditor* editor, int lines) {
  Fill(editor, lines);
  editor->SetCaret(10, lines / 2);
  UpdateWindow(editor->hwnd);
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const double start = Now();
    for (int i = 0; i < kKeystrokes; ++i) {
      editor->Send(WM_CHAR, i % 2 ? 8 : 'x', 1);
      UpdateWindow(editor->hwnd);
    }
    best = std::min(best, (Now() - start) / kKeystrokes);
  }
  return best;
}

// Seconds of the costliest keystroke with its paint (each of "/", "*" and two Backspaces retracks
// every comment flag), and of a full repaint.
void CommentAndRepaint(CodeEditor* editor, double& keystroke, double& repaint) {
  Fill(editor, 10000);
  keystroke = repaint = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    editor->SetCaret(1, 0);
    double start = Now();
    for (WPARAM key : {WPARAM('/'), WPARAM('*'), WPARAM(8), WPARAM(8)}) {
      editor->Send(WM_CHAR, key, 1);
      UpdateWindow(editor->hwnd);
    }
    keystroke = std::min(keystroke, (Now() - start) / 4);
    start = Now();
    RedrawWindow(editor->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    repaint = std::min(repaint, Now() - start);
  }
}

}  // namespace

int main() {
  g_instance = GetModuleHandleW(nullptr);
  InitQelFramework();
  auto* form = new CQelForm;
  form->Create(nullptr, u"Редактор", MakePosition(0, 0), 800, 600, 0, true, true, true, true);
  ShowWindow(form->hwnd, SW_SHOW);
  SetForegroundWindow(form->hwnd);
  SetActiveWindow(form->hwnd);
  auto* editor = new CodeEditor(form, QEL_POS_FILL, 800, 600);
  SetFocus(editor->hwnd);
  const double small = Keystroke(editor, 100), large = Keystroke(editor, 10000);
  std::printf("keystroke with paint: line 50 of 100 %.1f us, line 5000 of 10000 %.1f us, ratio %.2f (goal <= 1.5)\n",
              small * 1e6, large * 1e6, large / small);
  double keystroke, repaint;
  CommentAndRepaint(editor, keystroke, repaint);
  std::printf("comment opened at line 0 of 10000 with paint %.1f us, full repaint %.1f us, ratio %.2f (goal <= 3)\n",
              keystroke * 1e6, repaint * 1e6, keystroke / repaint);
  form->noQuit = true;
  delete form;
  return 0;
}
