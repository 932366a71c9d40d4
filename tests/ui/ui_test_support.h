// GUI test helpers: a recording owner form that logs the private messages and WM_COMMAND it
// receives, a recording user-dialog layer, and a pump for waiting messages.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "support/window_capture_ui.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/user_dialogs.h"

struct RecordedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  int notifyCode;  // WM_NOTIFY: the header's code (the header itself is gone after the call)
};

// An owner form that records QM_* messages, WM_COMMAND and WM_NOTIFY before handling them.
class RecordingForm : public CQelForm {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int Count(UINT message) const;
  // The last recorded message of that kind, or null.
  const RecordedMessage* Last(UINT message) const;
  std::vector<RecordedMessage> log;
  // Answer given to QM_MOUSEWHEEL and QM_DROPFILES (0 = not handled).
  LRESULT answer = 0;
};

// A shown, active recording form at (100, 100).
RecordingForm* MakeOwnerForm(int width = 400, int height = 300);
// Dispatches every waiting message (a WM_QUIT is posted again and ends the pump).
void PumpPending();
// Runs the message loop for about `milliseconds`.
void PumpFor(DWORD milliseconds);
// Sets the Ctrl and Shift state GetKeyState reports to this thread (keys sent as messages).
void SetCtrlShift(bool ctrl, bool shift);

// A 32-bit white canvas to draw on and read back.
struct Canvas {
  Canvas(int w, int h) {
    image.Create(w, h, 32);
    dc = image.GetDC();
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() { image.ReleaseDC(); }
  COLORREF At(int x, int y) {
    GdiFlush();
    return image.GetPixel(x, y);
  }
  CImage image;
  HDC dc;
};

// Records what the program asked of the user-dialog layer and answers without any window.
class RecordingDialogs : public UserDialogs {
 public:
  int ShowMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT style) override;
  int ShowTimedNotice(HWND owner, const char16_t* text, const char16_t* caption, UINT style, DWORD ms) override;
  bool GetOpenFile(OPENFILENAMEW* request) override;
  bool GetSaveFile(OPENFILENAMEW* request) override;
  bool PickColor(CHOOSECOLORW* request) override;
  HWND OpenHelp(HWND owner, const char16_t* topic, UINT command, DWORD_PTR data) override;

  std::vector<std::u16string> messages;
  std::vector<std::u16string> helpTopics;
  int messageAnswer = IDOK;
};
extern RecordingDialogs g_recordingDialogs;
