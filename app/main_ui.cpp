// The program's entry: process-wide state, the main window, the scheme named on the command line
// and the message loop.
#include <windows.h>

#include <cstdlib>
#include <ctime>

#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/program_notifier.h"
#include "app/running_program.h"
#include "app/shell.h"
#include "app/test_hooks.h"
#include "comm/plugin.h"
#include "model/config.h"
#include "model/random.h"
#include "model/registry.h"
#include "platform/wide.h"
#include "script/console_ui.h"
#include "ui/clipboard_text.h"
#include "ui/foreground.h"
#include "ui/framework.h"
#include "ui/window_manager.h"

namespace {

void SetHelpFilePath() {
  wchar_t module[kHelpPathLength] = {};
  DWORD length = GetModuleFileNameW(g_instance, module, kHelpPathLength);
  if (length >= kHelpPathLength) length = kHelpPathLength - 1;
  module[length] = 0;
  std::u16string path = MakeHelpFilePath(reinterpret_cast<const char16_t*>(module), kHelpPathLength);
  path.copy(g_helpFilePath, path.size());
  g_helpFilePath[path.size()] = 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  g_instance = instance;
  InitialiseProgramSettings();  // the program's folder becomes the current one; "config.txt" read
  _wsetlocale(LC_CTYPE, L"Russian");
  HoldSettingsDecimalMark();  // the settings as this program started, whatever programs start later
  SeedRand(static_cast<unsigned>(std::time(nullptr)) + static_cast<unsigned>(GetTickCount()));
  SetHelpFilePath();
  g_appIcon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId));
  InstallTestHooks();
  InstallPluginWindowHooks();
  static ProgramNotifier notifier;
  SetNotifier(&notifier);
  InstallConsoleWindow();  // scripts print into the console window
  BuildBlockPalette();

  // The name is kept whole: one that cannot be opened gets the editor's message.
  std::u16string file = ParseCommandLineFile(reinterpret_cast<const char16_t*>(commandLine));

  auto* main = new MainForm();
  if (!main->hwnd) {  // no main window: nothing can run
    main->noQuit = true;
    delete main;
    return 1;
  }
  // A scheme that another running program has open is shown there: two windows of one file would
  // save over each other's changes. The main window is not shown yet: the wait for a busy program
  // shows its word alone, and a start that handed its file over ends unseen.
  if (!file.empty() && HandFileToRunningProgram(file) != HandOver::kOpenHere) {
    main->noQuit = true;
    DestroyWindow(main->hwnd);
    return 0;
  }
  ShowWindow(main->hwnd, SW_SHOWMAXIMIZED);
  UpdateWindow(main->hwnd);

  auto* editor = new EditorForm(nullptr);
  if (file.empty())
    editor->pristine = true;
  else
    editor->LoadFromFile(file.c_str());
  ShowWindow(main->hwnd, SW_SHOW);
  UpdateWindow(main->hwnd);
  // A window manager may show a program started while another has the keyboard without giving it
  // the keyboard; a word its open said (a refusal, names it replaced) then came forward alone, and
  // as it went the manager gave the keyboard back to that other program, which hid this one. The
  // program the user started comes forward through the manager.
  if (WindowsManagedByWindowManager()) TakeForeground(main->hwnd, FrontCause::kAnothersWindowsWent);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    PreTranslateKeyboard(&message);
    if (g_mainForm && g_mainForm->accelerators)
      TranslateAcceleratorW(g_mainForm->hwnd, g_mainForm->accelerators, &message);
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (g_hoverTimer) {
    KillTimer(nullptr, g_hoverTimer);
    g_hoverTimer = 0;
  }
  // The schemes went with their windows: no block holds a plug-in any more.
  ReleaseAllPlugins();
  return 0;
}
