// The script console window and the console channel the program installs with it.
#include "script/console_ui.h"

#include <windows.h>

#include <algorithm>

#include "script/console.h"
#include "platform/wide.h"
#include "ui/clipboard_text.h"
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

// The console's memo: its copy gives the text as printed.
class ConsoleMemo : public CQelMemo {
 public:
  explicit ConsoleMemo(ConsoleWindow* console)
      : CQelMemo(console, 0, QEL_POS_FILL, ConsoleWindow::kWidth, ConsoleWindow::kHeight, ConsoleWindow::kTextLimit,
                 true, true, false, 0, false),
        console_(console) {}
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COPY) {
      console_->CopySelection();
      return 0;
    }
    return CQelMemo::WndProc(message, wParam, lParam);
  }

 private:
  ConsoleWindow* console_;
};

// Sends `message` to every form but the console. A form may close while it hears the news: the
// count is read again at every step.
void TellOtherForms(const ConsoleWindow* console, UINT message) {
  for (int64_t i = 0; i < g_formList.count; ++i) {
    CQelCustomForm* form = g_formList.items[i];
    if (form != console && form->hwnd) SendMessageW(form->hwnd, message, 0, 0);
  }
}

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
  form->memo = new ConsoleMemo(form);
  form->memo->SetBackColor(kBackColour);
  form->memo->SetTextColor(kTextColour);
  form->Realign();
  g_consoleWindow = form;
  ShowWindow(form->hwnd, SW_SHOW);
  UpdateWindow(form->hwnd);
  TellOtherForms(form, QM_CONSOLE_OPENED);
}

void ConsoleWindow::Append(const char* appended, size_t length) {
  if (!memo || !appended) return;
  // A script may print on every step, and every change of a shown edit costs Wine tens of
  // milliseconds whatever its size: the text goes into the console's own copy, and the memo gets
  // all of it at once when the repaint timer fires.
  text.Append(appended, length);
  ++pendingAppends;
  if (!timerArmed) timerArmed = SetTimer(hwnd, kRepaintTimer, static_cast<UINT>(interval), nullptr) != 0;
}

void ConsoleWindow::ShowText() {
  if (timerArmed && hwnd) KillTimer(hwnd, kRepaintTimer);
  timerArmed = false;
  if (!memo || pendingAppends == 0) return;
  const ULONGLONG start = GetTickCount64();
  // What the console dropped goes from the memo's start, the new text is appended at its end: the
  // edit wraps only the lines that changed, never a long text anew. The caret ends at the end.
  if (const size_t dropped = text.DroppedFromShown()) {
    memo->Send(EM_SETSEL, 0, static_cast<LPARAM>(dropped));
    memo->Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
  }
  const LPARAM end = GetWindowTextLengthW(memo->hwnd);
  memo->Send(EM_SETSEL, static_cast<WPARAM>(end), end);
  memo->Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(AsWide(text.Data() + text.UnshownFrom())));
  memo->Send(EM_SCROLLCARET);
  text.MarkShown();
  pendingAppends = 0;
  interval = std::clamp<ULONGLONG>(3 * (GetTickCount64() - start), kRepaintInterval, kLongestInterval);
}

void ConsoleWindow::CopySelection() {
  if (!memo) return;
  DWORD from = 0, to = 0;
  memo->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  if (from >= to) return;  // as the edit's own copy: nothing selected, the clipboard stays
  // The memo holds the text last marked shown: the positions of the console's breaks fit it.
  std::u16string shown(static_cast<size_t>(GetWindowTextLengthW(memo->hwnd)) + 1, u'\0');
  shown.resize(static_cast<size_t>(GetWindowTextW(memo->hwnd, AsWide(&shown[0]), static_cast<int>(shown.size()))));
  const std::u16string printed = text.AsPrinted(shown, from, to);
  WriteClipboardText(memo->hwnd, printed.c_str(), printed.size());
}

LRESULT ConsoleWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRepaintTimer) {
    ShowText();
    return 0;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

ConsoleWindow::~ConsoleWindow() {
  if (g_consoleWindow == this) g_consoleWindow = nullptr;
  TellOtherForms(this, QM_CONSOLE_CLOSED);
}

void InstallConsoleWindow() {
  static ConsoleWindowChannel channel;
  SetScriptConsole(&channel);
}
