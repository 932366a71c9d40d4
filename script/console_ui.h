// The script console window: the one top-level text window into which every script of the program
// prints, created on first output and shared by all script blocks until the user closes it.
#pragma once
#include "script/console_text.h"
#include "ui/form.h"

class CQelMemo;

class ConsoleWindow : public CQelForm {
 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 300;
  static constexpr int kTextLimit = static_cast<int>(ConsoleText::kLimit);
  static constexpr COLORREF kBackColour = 0x000000;
  static constexpr COLORREF kTextColour = 0xC0C0C0;

  // Creates and shows the console when there is none and tells every other form
  // (QM_CONSOLE_OPENED). It never runs a message loop of its own: the first output often comes
  // from inside a run, on a script's fiber.
  static void Ensure();
  static constexpr ULONGLONG kRepaintInterval = 33;  // ms: about 30 pictures a second at most
  static constexpr ULONGLONG kLongestInterval = 1000;  // ms: new text shows within about a second
  static constexpr UINT_PTR kRepaintTimer = 1;

  // Takes 8-bit script text into the console's own copy of the memo's text (which keeps the latest
  // lines and characters, see ConsoleText); no window is touched but the repaint timer, armed once
  // for every hand-over. The memo gets the text when the timer fires.
  void Append(const char* text, size_t length);
  // Hands the taken text to the memo now: what the console dropped goes from the memo's start, the
  // new text is appended; the caret at the end, scrolled once.
  void ShowText();
  // Puts the memo's selection on the clipboard as it was printed: the line breaks the console put
  // in long lines are joined (the memo's copy, Ctrl+C and its menu's "Copy", comes here).
  void CopySelection();
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Tells every other form that the console has gone (QM_CONSOLE_CLOSED).
  ~ConsoleWindow() override;

  CQelMemo* memo = nullptr;
  ConsoleText text;        // the memo's text once the taken text is handed over
  int pendingAppends = 0;  // appends the memo has not got yet
  bool timerArmed = false;
  // The wait from the first new text to its hand-over: three times the last hand-over's time, so
  // a slow edit (Wine under load) costs a run at most about a quarter of its time, within
  // kRepaintInterval and kLongestInterval.
  ULONGLONG interval = kRepaintInterval;

 private:
  ConsoleWindow() = default;
};

// The one console, null while none exists.
extern ConsoleWindow* g_consoleWindow;

// Makes the console window the script console of the program (before any script runs).
void InstallConsoleWindow();
