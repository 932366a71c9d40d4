// The shell's test program: the real MainForm is its first form, as in the program; message
// boxes and file dialogs are recorded and answered without any window.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ui/user_dialogs.h"

class CQelRibbonCategory;
class MainForm;

class AppDialogs : public UserDialogs {
 public:
  int ShowMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT style) override;
  int ShowTimedNotice(HWND owner, const char16_t* text, const char16_t* caption, UINT style, DWORD ms) override;
  bool GetOpenFile(OPENFILENAMEW* request) override;  // the next of openAnswers; none: cancel
  bool GetSaveFile(OPENFILENAMEW* request) override;  // the next of saveAnswers; none: cancel
  bool PickColor(CHOOSECOLORW* request) override;      // colourAnswer; -1: cancel
  HWND OpenHelp(HWND owner, const char16_t* topic, UINT command, DWORD_PTR data) override;
  INT_PTR ShellOpen(HWND owner, const char16_t* file, const char16_t* parameters, int show) override;

  std::vector<std::u16string> messages;
  std::vector<std::u16string> helpTopics;
  std::vector<std::u16string> openAnswers;
  std::vector<std::u16string> saveAnswers;
  DWORD lastSaveFlags = 0;
  int saveDialogs = 0;
  std::vector<std::u16string> saveProposals;  // the file name each save dialog opened with
  std::vector<std::u16string> shellLog;       // "file parameters" of every shell request
  INT_PTR shellAnswer = 42;                   // above 32: success
  COLORREF colourAnswer = static_cast<COLORREF>(-1);
  int messageAnswer = IDOK;
};

// An AppDialogs layer that answers in the program's place while it lives, then gives the
// program back the layer it found.
class InstalledAppDialogs : public AppDialogs {
 public:
  InstalledAppDialogs() : previous_(&GetUserDialogs()) { SetUserDialogs(this); }
  ~InstalledAppDialogs() override { SetUserDialogs(previous_); }
  InstalledAppDialogs(const InstalledAppDialogs&) = delete;
  InstalledAppDialogs& operator=(const InstalledAppDialogs&) = delete;

 private:
  UserDialogs* previous_;
};

extern AppDialogs g_appDialogs;
MainForm* TheMainForm();
// The ribbon tab that was current when the main window had just opened (tests change it later).
CQelRibbonCategory* CategoryAtStart();
// Dispatches every waiting message.
void PumpPending();
// The window as the screen shows it, saved as a PNG of that name in the screenshot folder.
bool SaveScreenshot(HWND window, const char16_t* name);
namespace blk { class Block; }
// A block drawn at (10, 10) on a grey ground of width x height pixels: the colour just inside its
// top-left corner, and how many pixels inside its rectangle have `color`.
struct BlockDrawing {
  COLORREF corner;
  int matching;
};
BlockDrawing DrawBlockOnGrey(blk::Block* block, int width, int height, COLORREF color);
// Closes every document window at once (no questions) and pumps until they are gone.
void CloseAllChildren();
// The shown "Отмена" of a copy or export of the window's table under way, or null.
HWND ShownTransferStop(HWND window);
