// The one replaceable layer between the program and the system's modal boxes: message boxes,
// the timed notice, file dialogs, the colour dialog and help. Tests install their own layer so
// that nothing waits on a modal window.
#pragma once
#include <windows.h>
#include <commdlg.h>

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // MessageBoxW: the button pressed (IDOK, IDYES ...).
  virtual int ShowMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT style);
  // A message box that closes by itself after `milliseconds`: returns kTimedOut then.
  virtual int ShowTimedNotice(HWND owner, const char16_t* text, const char16_t* caption, UINT style,
                              DWORD milliseconds);
  virtual bool GetOpenFile(OPENFILENAMEW* request);
  virtual bool GetSaveFile(OPENFILENAMEW* request);
  virtual bool PickColor(CHOOSECOLORW* request);
  // HtmlHelpW(owner, topic, command, data), loaded at run time; null when help cannot open.
  virtual HWND OpenHelp(HWND owner, const char16_t* topic, UINT command, DWORD_PTR data);
  // ShellExecuteW(owner, default verb, file, parameters, no folder, show): above 32 on success.
  virtual INT_PTR ShellOpen(HWND owner, const char16_t* file, const char16_t* parameters, int show);

  static constexpr int kTimedOut = 32000;
};

// The owner a box shown now must have: the innermost running modal form, unless the requested
// owner lies inside it already; without a modal form, the requested one.
HWND DialogOwner(HWND requested);

// The layer in use: the system one unless a replacement is installed.
UserDialogs& GetUserDialogs();
// Installs a replacement (not owned); null puts the system layer back.
void SetUserDialogs(UserDialogs* replacement);
