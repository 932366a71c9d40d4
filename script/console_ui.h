// The script console window: the one top-level text window into which every script of the program
// prints, created on first output and shared by all script blocks until the user closes it.
#pragma once
#include <string>

#include "ui/form.h"

class CQelMemo;

class ConsoleWindow : public CQelForm {
 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 300;
  static constexpr int kTextLimit = 65535;
  static constexpr int kTrimAbove = 256;  // lines kept before a trim
  static constexpr int kTrimLines = 128;  // oldest lines one trim drops
  static constexpr COLORREF kBackColour = 0x000000;
  static constexpr COLORREF kTextColour = 0xC0C0C0;

  // Creates and shows the console when there is none. It never runs a message loop of its own:
  // the first output often comes from inside a run, on a script's fiber.
  static void Ensure();
  static constexpr ULONGLONG kRepaintInterval = 33;  // ms: about 30 pictures a second
  static constexpr UINT_PTR kRepaintTimer = 1;

  // Queues 8-bit script text (converted without loss); the memo gets the queue at once when the
  // last hand-over is kRepaintInterval old, otherwise when the repaint timer fires.
  void Append(const char* text, size_t length);
  // Hands the queued text to the memo now and trims once for every queued append that passed
  // the limit.
  void ShowText();
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Drops the oldest 128 lines when the memo holds more than 256 and shows the end.
  void TrimLines();
  // Tells every other form that the console has gone (QM_CONSOLE_CLOSED).
  ~ConsoleWindow() override;

  CQelMemo* memo = nullptr;
  std::u16string pending;
  int pendingAppends = 0;
  ULONGLONG lastShown = 0;

 private:
  ConsoleWindow() = default;
};

// The one console, null while none exists.
extern ConsoleWindow* g_consoleWindow;

// Makes the console window the script console of the program (before any script runs).
void InstallConsoleWindow();
