// The modal word of a file waiting for the busy program that shows it.
#include "app/file_owner_wait.h"

#include <algorithm>

#include "app/main_form.h"
#include "ui/buttons.h"
#include "ui/font.h"
#include "ui/labels.h"
#include "ui/qel_messages.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 140;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kRowGap = 12;
constexpr UINT_PTR kLookTimer = 1;
constexpr UINT kLookIntervalMs = 250;

class FileOwnerWaitForm : public CQelForm {
 public:
  FileOwnerWaitForm(const std::u16string& path, const std::function<bool()>& look) : look_(look) {
    Create(GetMainForm(), u"Открытие файла", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, false, false, true, true);
    created = false;
    closesOnEscape = true;
    const std::u16string text = u"Файл \"" + path +
                                u"\" открыт в другой программе, которая сейчас занята. Он откроется, как только "
                                u"она освободится.";
    RECT client;
    GetClientRect(&client);
    const int clientWidth = client.right - client.left;
    const int textWidth = clientWidth - 2 * kMargin;
    // A long path wraps: the form grows to show every line above the button.
    const int textHeight = MeasureText(font, text.c_str(), textWidth).cy + 2;
    new CQelLabel(this, text.c_str(), MakePosition(kMargin, kMargin), false, textWidth, textHeight, -1);
    const int buttonTop = kMargin + textHeight + kRowGap;
    const int shortBy = buttonTop + kButtonHeight + kMargin - (client.bottom - client.top);
    if (shortBy > 0) {
      RECT frame;
      ::GetWindowRect(hwnd, &frame);
      SetWindowPos(hwnd, nullptr, frame.left, frame.top - shortBy / 2, frame.right - frame.left,
                   frame.bottom - frame.top + shortBy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    new CQelButton(this, u"Отмена", BS_DEFPUSHBUTTON, 0,
                   MakePosition((clientWidth - kButtonWidth) / 2, buttonTop), kButtonWidth, kButtonHeight, nullptr,
                   kModalCancel);
    SetTimer(hwnd, kLookTimer, kLookIntervalMs, nullptr);
    created = true;
  }

  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A look waits on the other program and answers messages sent meanwhile: never a second one
    // inside it.
    if (created && message == WM_TIMER && wParam == kLookTimer) {
      if (!looking_ && !closing) {
        looking_ = true;
        const bool over = look_();
        looking_ = false;
        if (over && !closing) {
          KillTimer(hwnd, kLookTimer);
          PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
        }
      }
      return 0;
    }
    if (message == WM_DESTROY) KillTimer(hwnd, kLookTimer);
    return CQelForm::WndProc(message, wParam, lParam);
  }

 private:
  std::function<bool()> look_;
  bool looking_ = false;
};

}  // namespace

bool WaitForFileOwner(const std::u16string& path, const std::function<bool()>& look) {
  auto* form = new FileOwnerWaitForm(path, look);
  HWND window = form->hwnd;
  const bool over = form->ShowModal() == kModalOk;
  // Gone at once, not once a loop takes up its close: the window that had the activation going
  // later (or with a start that ends now) would leave none in front, not the other program's.
  if (IsWindow(window)) DestroyWindow(window);
  return over;
}
