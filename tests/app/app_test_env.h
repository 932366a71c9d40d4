// The shell's test program: the real MainForm is its first form, as in the program; message
// boxes and file dialogs are recorded and answered without any window.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ui/user_dialogs.h"

class MainForm;

class AppDialogs : public UserDialogs {
 public:
  int ShowMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT style) override;
  int ShowTimedNotice(HWND owner, const char16_t* text, const char16_t* caption, UINT style, DWORD ms) override;
  bool GetOpenFile(OPENFILENAMEW* request) override;  // the next of openAnswers; none: cancel
  bool GetSaveFile(OPENFILENAMEW* request) override;  // the next of saveAnswers; none: cancel
  bool PickColor(CHOOSECOLORW*) override { return false; }
  HWND OpenHelp(HWND owner, const char16_t* topic, UINT command, DWORD_PTR data) override;

  std::vector<std::u16string> messages;
  std::vector<std::u16string> helpTopics;
  std::vector<std::u16string> openAnswers;
  std::vector<std::u16string> saveAnswers;
  DWORD lastSaveFlags = 0;
  int saveDialogs = 0;
  int messageAnswer = IDOK;
};

extern AppDialogs g_appDialogs;
MainForm* TheMainForm();
// The window as the screen shows it, saved as a PNG in the screenshot folder.
bool SaveScreenshot(HWND window, const char16_t* name);
// Dispatches every waiting message.
void PumpPending();
// Closes every document window at once (no questions) and pumps until they are gone.
void CloseAllChildren();
