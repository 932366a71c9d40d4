// The script console window and the console channel the program installs with it.
#include "script/console_ui.h"

#include <windows.h>

#include "script/console.h"
#include "script/script_text.h"
#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/qel_messages.h"

ConsoleWindow* g_consoleWindow = nullptr;

namespace {

constexpr char16_t kTitle[] = u"Dalv 2023 консоль";

// The channel the engine writes to: it outlives every console window and finds the current one.
class ConsoleWindowChannel : public ScriptConsole {
 public:
  void Ensure() override { ConsoleWindow::Ensure(); }
  void Append(const char* text, size_t length) override {
    if (g_consoleWindow) g_consoleWindow->Append(text, length);
  }
};

}  // namespace

void ConsoleWindow::Ensure() {
  if (g_consoleWindow) return;
  auto* form = new ConsoleWindow();
  form->Create(nullptr, kTitle, QEL_POS_AUTO, kWidth, kHeight, 0, true, true, true, true);
  if (!form->hwnd) {
    delete form;
    return;
  }
  // Word wrap (no horizontal scrolling): long lines wrap at the window's width.
  form->memo = new CQelMemo(form, 0, QEL_POS_FILL, kWidth, kHeight, kTextLimit, true, true, false, 0, false);
  form->memo->SetBackColor(kBackColour);
  form->memo->SetTextColor(kTextColour);
  form->Realign();
  g_consoleWindow = form;
  ShowWindow(form->hwnd, SW_SHOW);
  UpdateWindow(form->hwnd);
  form->lastShown = GetTickCount64();  // the first picture: the first text waits for the timer
}

void ConsoleWindow::Append(const char* text, size_t length) {
  if (!memo || !text) return;
  // A script may print on every step, and every change of a shown edit costs Wine tens of
  // milliseconds: the console takes each text into its queue at once and hands the queue to the
  // memo at most every kRepaintInterval milliseconds (the rest when the repaint timer comes).
  pending += ScriptTextToWide(text, length);
  ++pendingAppends;
  if (GetTickCount64() - lastShown >= kRepaintInterval) ShowText();
  else SetTimer(hwnd, kRepaintTimer, kRepaintInterval, nullptr);
}

void ConsoleWindow::ShowText() {
  if (hwnd) KillTimer(hwnd, kRepaintTimer);
  if (!memo || pendingAppends == 0) return;
  memo->AppendText(pending.c_str());
  // As many trims as the queued appends would have made one by one.
  for (int i = 0; i < pendingAppends && memo->Send(EM_GETLINECOUNT) > kTrimAbove; ++i) TrimLines();
  pending.clear();
  pendingAppends = 0;
  // Counted from the end: a hand-over slower than the interval must not start the next at once.
  lastShown = GetTickCount64();
}

LRESULT ConsoleWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRepaintTimer) {
    ShowText();
    return 0;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

void ConsoleWindow::TrimLines() {
  if (memo->Send(EM_GETLINECOUNT) <= kTrimAbove) return;
  const LRESULT cut = memo->Send(EM_LINEINDEX, kTrimLines);
  memo->Send(EM_SETSEL, 0, cut);
  memo->Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
  const LRESULT end = memo->Send(WM_GETTEXTLENGTH);
  memo->Send(EM_SETSEL, end, end);
  memo->Send(EM_SCROLLCARET);
}

ConsoleWindow::~ConsoleWindow() {
  if (g_consoleWindow == this) g_consoleWindow = nullptr;
  // A form may close while it hears the news: the count is read again at every step.
  for (int64_t i = 0; i < g_formList.count; ++i) {
    CQelCustomForm* form = g_formList.items[i];
    if (form != this && form->hwnd) SendMessageW(form->hwnd, QM_CONSOLE_CLOSED, 0, 0);
  }
}

void InstallConsoleWindow() {
  static ConsoleWindowChannel channel;
  SetScriptConsole(&channel);
}
