// The shell test program's entry and environment.
#include "app_test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/custom_mdi_child.h"
#include "app/main_form.h"
#include "app/table_transfer.h"
#include "app/commands.h"
#include "model/block.h"
#include "model/format.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "platform/system.h"
#include "platform/wide.h"
#include "support/fixtures.h"
#include "support/window_capture_ui.h"
#include "ui/clipboard_text.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/painter.h"

// Stands in for the program's surroundings while its real main window is under test. Dialog calls
// go to g_appDialogs, which logs them and replies from values the tests set beforehand, so nothing
// blocks on a user. main installs that layer before it creates the main form, pumps the start-up
// messages, runs the tests, and then closes the documents, deletes the form and removes the layer,
// in that order. The helpers in between drain the message queue, draw a block into a memory
// bitmap, and find or close windows of the running shell.
AppDialogs g_appDialogs;

int AppDialogs::ShowMessage(HWND, const char16_t* text, const char16_t* caption, UINT style) {
  // Every question any test reaches is titled by what it asks, never as a failure.
  const UINT buttons = style & MB_TYPEMASK;
  // ADD_FAILURE does not return, so the question is still recorded and answered and the test runs
  // on.
  if (buttons != MB_OK && caption && std::u16string(caption) == u"Ошибка")
    ADD_FAILURE() << "a question under the caption «Ошибка»: " << Utf8(text ? text : u"");
  messages.push_back(text ? text : u"");
  return messageAnswer;
}

int AppDialogs::ShowTimedNotice(HWND, const char16_t* text, const char16_t*, UINT, DWORD) {
  messages.push_back(text ? text : u"");
  return kTimedOut;
}

namespace {
// Puts the next answer of `answers` into the dialog's buffer; false (cancel) when none is left.
bool AnswerFileDialog(std::vector<std::u16string>& answers, OPENFILENAMEW* request) {
  if (answers.empty()) return false;
  std::u16string path = answers.front();
  answers.erase(answers.begin());
  // The extra one is the terminator: with nMaxFile 260, a path of 259 characters fits and one of
  // 260 counts as a cancel. The answer is used up either way.
  if (path.size() + 1 > request->nMaxFile) return false;
  path.copy(reinterpret_cast<char16_t*>(request->lpstrFile), path.size());
  request->lpstrFile[path.size()] = 0;
  return true;
}
}  // namespace

bool AppDialogs::GetOpenFile(OPENFILENAMEW* request) { return AnswerFileDialog(openAnswers, request); }

bool AppDialogs::GetSaveFile(OPENFILENAMEW* request) {
  ++saveDialogs;
  lastSaveFlags = request->Flags;
  // Must be read before AnswerFileDialog, which overwrites the same buffer with the answer.
  saveProposals.push_back(reinterpret_cast<const char16_t*>(request->lpstrFile));
  return AnswerFileDialog(saveAnswers, request);
}

bool AppDialogs::PickColor(CHOOSECOLORW* request) {
  if (colourAnswer == static_cast<COLORREF>(-1)) return false;
  request->rgbResult = colourAnswer;
  return true;
}

INT_PTR AppDialogs::ShellOpen(HWND, const char16_t* file, const char16_t* parameters, int) {
  // The space is added even without parameters: "a.txt" with null is logged as "a.txt ".
  shellLog.push_back(std::u16string(file ? file : u"") + u" " + (parameters ? parameters : u""));
  return shellAnswer;
}

HWND AppDialogs::OpenHelp(HWND, const char16_t* topic, UINT, DWORD_PTR) {
  helpTopics.push_back(topic ? topic : u"");
  return nullptr;
}

namespace {
MainForm* g_theMainForm = nullptr;
CQelRibbonCategory* g_categoryAtStart = nullptr;
}

MainForm* TheMainForm() { return g_theMainForm; }
CQelRibbonCategory* CategoryAtStart() { return g_categoryAtStart; }

void PumpPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Posts the quit again for the outer message loop, since PM_REMOVE took it from the queue.
      // Without the break, this loop would fetch the new one forever.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool SaveScreenshot(HWND window, const char16_t* name) {
  CImage shot;
  return CaptureWindowPng(window, name, &shot);
}

BlockDrawing DrawBlockOnGrey(blk::Block* block, int width, int height, COLORREF color) {
  block->x = 10;
  block->y = 10;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with it
  // would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, width, height};
  HBRUSH grey = CreateSolidBrush(0x808080);
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  {
    CQelPainter painter(dc);
    block->Draw(&painter);
  }
  BlockDrawing drawing = {GetPixel(dc, block->x + 3, block->y + 3), 0};
  for (int x = block->x; x < block->x + block->width; ++x)
    for (int y = block->y; y < block->y + block->height; ++y) drawing.matching += GetPixel(dc, x, y) == color;
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return drawing;
}

HWND ShownTransferStop(HWND window) {
  if (!TableTransferRunning(window)) return nullptr;
  struct Search {
    HWND found = nullptr;
  } search;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t text[16] = {};
        GetWindowTextW(child, text, 16);
        // A longer caption is cut to 15 characters, still more than the six compared, so it cannot
        // match by truncation.
        if (!IsWindowVisible(child) || std::u16string(AsU16(text)) != u"Отмена") return TRUE;
        reinterpret_cast<Search*>(data)->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void CloseAllChildren() {
  for (CustomMDIChild* child : g_theMainForm->Children()) {
    child->created = false;
    if (child->scheme && child->scheme->parent) child->scheme = nullptr;  // inner schemes die with their root
    // Posted, not sent: the windows handle the close in the pump below, after the walk over the
    // children has ended.
    PostMessageW(child->hwnd, WM_CLOSE, 2, 0);
  }
  PumpPending();
  PumpPending();
}

namespace {

// The recent-file values of the prefix, put back after the run (loads write them).
class RecentValuesGuard {
 public:
  RecentValuesGuard() {
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_CURRENT_USER, AsWide(kSettingsKey), &key) != ERROR_SUCCESS) return;
    for (int i = 0; i < kRecentFileLimit; ++i) {
      char16_t* value = ReadRegistryString(key, FormatString(u"lastFile%d", i).c_str());
      // A value that cannot be read is kept as an empty string, so index i always matches lastFile
      // i.
      values_.push_back(value ? value : u"");
      std::free(value);
    }
    RegCloseKey(key);
  }
  ~RecentValuesGuard() {
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, AsWide(kSettingsKey), &key) != ERROR_SUCCESS) return;
    for (int i = 0; i < kRecentFileLimit; ++i) {
      std::u16string name = FormatString(u"lastFile%d", i);
      // Empty means the key could not be opened at the start, so values written since are deleted.
      if (values_.empty()) {
        RegDeleteValueW(key, AsWide(name.c_str()));
        continue;
      }
      // The size is in bytes and includes the terminator: four characters give (4 + 1) * 2 = 10.
      RegSetValueExW(key, AsWide(name.c_str()), 0, REG_SZ, reinterpret_cast<const BYTE*>(values_[i].c_str()),
                     static_cast<DWORD>((values_[i].size() + 1) * sizeof(char16_t)));
    }
    RegCloseKey(key);
  }

 private:
  // Holds either nothing or exactly kRecentFileLimit entries.
  std::vector<std::u16string> values_;
};

}  // namespace

int main(int argc, char** argv) {
  // Declared first so that it is destroyed last, after the form is gone, and on the early return
  // too.
  RecentValuesGuard recentValues;
  ::testing::InitGoogleTest(&argc, argv);
  g_instance = GetModuleHandleW(nullptr);
  g_appIcon = LoadIconW(g_instance, MAKEINTRESOURCEW(kAppIconId));
  FormatText(g_helpFilePath, kHelpPathLength, u"%s", u"Z:\\dalv2023.chm");
  SetUserDialogs(&g_appDialogs);
  g_hintsEnabled = false;
  HoldSettingsDecimalMark();  // as the program does as it starts
  BuildBlockPalette();
  g_theMainForm = new MainForm();  // the first form: g_mainForm, as in the program
  if (!g_theMainForm->hwnd) {
    std::fprintf(stderr, "app_tests: the main window could not be created\n");
    return 1;
  }
  ShowWindow(g_theMainForm->hwnd, SW_SHOW);
  PumpPending();
  g_categoryAtStart = g_theMainForm->currentCategory;
  int result = RUN_ALL_TESTS();
  g_theMainForm->noQuit = true;
  CloseAllChildren();
  delete g_theMainForm;
  // Only after the form is deleted, so that a dialog raised during its destruction still gets a
  // recorded answer.
  SetUserDialogs(nullptr);
  return result;
}
