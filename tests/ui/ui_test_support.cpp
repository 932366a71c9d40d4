// GUI test helpers and the environment every GUI test runs in: the framework globals set as the
// program entry sets them, a long-lived main form (the first form ends the program when it goes),
// recording dialogs and tooltips off unless a test turns them on.
#include "tests/ui/ui_test_support.h"

#include <gtest/gtest.h>

#include "model/text.h"
#include "platform/wide.h"
#include "support/user_mouse_ui.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/qel_messages.h"

// One object serves the whole test program. Its lists grow from test to test and messageAnswer
// keeps its last value, so a test that depends on them sets them up itself.
RecordingDialogs g_recordingDialogs;

// A message missing from this list is never logged: Count gives 0 and Last gives null for it even
// though the form received it. Add it here before testing for it.
static bool IsRecorded(UINT message) {
  static const UINT kRecorded[] = {
      WM_COMMAND,     WM_NOTIFY,        QM_MOUSEENTER,   QM_MOUSELEAVE,      QM_CTLCOLOR,     QM_COMMAND,
      QM_PAINT,       QM_KEYDOWN,       QM_LBUTTONDOWN,  QM_RBUTTONDOWN,     QM_MOUSEMOVE,    QM_LBUTTONUP,
      QM_RBUTTONUP,   QM_MOUSEWHEEL,    QM_NOTIFY,       QM_KEYUP,           QM_MBUTTONDOWN,  QM_MBUTTONUP,
      QM_SIZE,        QM_MDICHILDSTATE, QM_MODALRESULT,  QM_DESTROY,         QM_ENDLAYOUT,    QM_SPINCHANGE,
      QM_EDITCHAR,
  };
  for (UINT m : kRecorded) {
    if (m == message) return true;
  }
  return false;
}

// Logging comes first, so a message is on record even if its handling changes or closes something.
// A nonzero answer ends QM_MOUSEWHEEL and QM_NOTIFY here, and CQelForm never sees them.
LRESULT RecordingForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsRecorded(message)) {
    int code = 0;
    if (message == WM_NOTIFY && lParam) code = static_cast<int>(reinterpret_cast<NMHDR*>(lParam)->code);
    log.push_back({message, wParam, lParam, code});
    if ((message == QM_MOUSEWHEEL || message == QM_NOTIFY) && answer) return answer;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

int RecordingForm::Count(UINT message) const {
  int n = 0;
  for (const RecordedMessage& m : log) n += m.message == message;
  return n;
}

// Searches from the newest entry back. The pointer leads into log, so it is good only until the
// next message is recorded or the log is cleared.
const RecordedMessage* RecordingForm::Last(UINT message) const {
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    if (it->message == message) return &*it;
  }
  return nullptr;
}

// The caller owns the form and deletes it. Its log starts empty because the messages of showing
// and activating it are pumped first.
RecordingForm* MakeOwnerForm(int width, int height) {
  auto* form = new RecordingForm;
  form->Create(nullptr, u"Владелец", MakePosition(100, 100), width, height, 0, true, true, true, true);
  ShowWindow(form->hwnd, SW_SHOW);
  SetForegroundWindow(form->hwnd);
  SetActiveWindow(form->hwnd);
  PumpPending();
  form->log.clear();
  return form;
}

void PumpPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // PeekMessageW has already removed the WM_QUIT, so it is posted again for an outer loop.
      // Without the return this loop would fetch its own copy forever.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void PumpFor(DWORD milliseconds) { user_mouse::RunLoopFor(milliseconds); }

void SetCtrlShift(bool ctrl, bool shift) {
  BYTE keys[256];
  // The whole table is read first so that the other keys keep their state. The high bit, 0x80, is
  // the one that means "down". The state stays set until the next call, so a test sets it back.
  GetKeyboardState(keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
}

int RecordingDialogs::ShowMessage(HWND, const char16_t* text, const char16_t*, UINT) {
  messages.push_back(text ? text : u"");
  return messageAnswer;
}

// Reports a time-out at once, without waiting.
int RecordingDialogs::ShowTimedNotice(HWND, const char16_t* text, const char16_t*, UINT, DWORD) {
  messages.push_back(text ? text : u"");
  return kTimedOut;
}

// False is also what the system's file and colour dialogs return on cancel, so callers take their
// cancel path.
bool RecordingDialogs::GetOpenFile(OPENFILENAMEW*) { return false; }
bool RecordingDialogs::GetSaveFile(OPENFILENAMEW*) { return false; }
bool RecordingDialogs::PickColor(CHOOSECOLORW*) { return false; }

HWND RecordingDialogs::OpenHelp(HWND, const char16_t* topic, UINT, DWORD_PTR) {
  helpTopics.push_back(topic ? topic : u"");
  return nullptr;
}

namespace {

class GuiEnvironment : public ::testing::Environment {
 public:
  // The instance handle is set before the icon is loaded with it, and the recording dialogs are in
  // place before the first form exists, so no real box can stop the run.
  void SetUp() override {
    g_instance = GetModuleHandleW(nullptr);
    g_appIcon = LoadIconW(g_instance, MAKEINTRESOURCEW(kAppIconId));
    FormatText(g_helpFilePath, kHelpPathLength, u"%s", u"Z:\\dalv2023.chm");
    SetUserDialogs(&g_recordingDialogs);
    g_hintsEnabled = false;
    SetCursorPos(0, 0);
    mainForm = new CQelForm;
    mainForm->Create(nullptr, u"Главное окно", MakePosition(0, 0), 300, 200, 0, true, true, true, true);
    ShowWindow(mainForm->hwnd, SW_SHOWNOACTIVATE);
    PumpPending();
  }
  void TearDown() override {
    mainForm->noQuit = true;  // the test program ends by itself
    delete mainForm;
    SetUserDialogs(nullptr);
  }
  CQelForm* mainForm = nullptr;
};

// The variable exists only so that the registration runs before main. GoogleTest owns the
// environment and deletes it, so nothing else may.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace
