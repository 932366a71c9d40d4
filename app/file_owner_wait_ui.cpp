// The modal word of a file waiting for the program that shows it.
#include "app/file_owner_wait.h"

#include <algorithm>

#include "app/main_form.h"
#include "platform/wide.h"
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
// Between the word and the other program's question it keeps off.
constexpr int kQuestionGap = 12;
constexpr UINT_PTR kLookTimer = 1;
constexpr UINT kLookIntervalMs = 250;

// Why the file waits: the other program is busy, or waits for its user's answer to a question.
std::u16string WordFor(const std::u16string& path, bool asking) {
  return u"Файл \"" + path +
         (asking ? u"\" открыт в другой программе, которая ждет ответа на свой вопрос. Он откроется, как только вы "
                   u"ответите."
                 : u"\" открыт в другой программе, которая сейчас занята. Он откроется, как только она "
                   u"освободится.");
}

class FileOwnerWaitForm : public CQelForm {
 public:
  FileOwnerWaitForm(const std::u16string& path, const FileOwnerLook& first, const std::function<FileOwnerLook()>& look,
                    const std::function<void(HWND)>& bringForward)
      : path_(path), look_(look), bringForward_(bringForward) {
    // A start's word has no window of its own program to belong to: owned by its main form, never
    // shown, it was a dialog of a hidden window to a window manager, which left it out of the
    // desktop's list of windows, where the user reaches a window the asking program covers.
    MainForm* main = GetMainForm();
    Create(main && IsWindowVisible(main->hwnd) ? main : nullptr, u"Открытие файла", QEL_POS_CENTERSCREEN, kWidth,
           kHeight, 0, false, false, true, true);
    created = false;
    closesOnEscape = true;
    RECT client;
    GetClientRect(&client);
    textWidth_ = client.right - client.left - 2 * kMargin;
    label_ = new CQelLabel(this, u"", MakePosition(kMargin, kMargin), false, textWidth_, CQelLabel::kDefaultHeight, -1);
    button_ = new CQelButton(this, u"Отмена", BS_DEFPUSHBUTTON, 0, MakePosition(kMargin, kMargin), kButtonWidth,
                             kButtonHeight, nullptr, kModalCancel);
    Show(first);
    SetTimer(hwnd, kLookTimer, kLookIntervalMs, nullptr);
    created = true;
  }

  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A look waits on the other program and answers messages sent meanwhile: never a second one
    // inside it.
    if (created && message == WM_TIMER && wParam == kLookTimer) {
      if (!looking_ && !closing) {
        looking_ = true;
        const FileOwnerLook found = look_();
        if (found.over && !closing) {
          KillTimer(hwnd, kLookTimer);
          endsByItself = true;  // the other program may have taken the front for the file
          PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
        } else if (!found.over && !found.silent) {
          Show(found);
          // Once the word shows beside it (a look runs only then): the question comes in front.
          if (found.question && found.question != broughtForward_ && !closing) {
            broughtForward_ = found.question;
            bringForward_(found.question);
          }
        }
        looking_ = false;
      }
      return 0;
    }
    if (message == WM_DESTROY) KillTimer(hwnd, kLookTimer);
    return CQelForm::WndProc(message, wParam, lParam);
  }

  HWND QuestionBroughtForward() const { return broughtForward_; }

 private:
  // The word for what the look found, the form as tall as its lines need, and off the question.
  void Show(const FileOwnerLook& found) {
    const bool asking = found.question != nullptr;
    if (!shown_ || asking != asking_) {
      shown_ = true;
      asking_ = asking;
      const std::u16string text = WordFor(path_, asking);
      // A long path wraps: the form grows (or shrinks) to show every line above the button.
      const int textHeight = MeasureText(font, text.c_str(), textWidth_).cy + 2;
      SetWindowTextW(label_->hwnd, AsWide(text.c_str()));
      SetWindowPos(label_->hwnd, nullptr, 0, 0, textWidth_, textHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      InvalidateRect(label_->hwnd, nullptr, TRUE);
      const int buttonTop = kMargin + textHeight + kRowGap;
      button_->SetPosition(POINT{kMargin + (textWidth_ - kButtonWidth) / 2, buttonTop});
      RECT frame, client;
      ::GetWindowRect(hwnd, &frame);
      GetClientRect(&client);
      const int grow = buttonTop + kButtonHeight + kMargin - (client.bottom - client.top);
      const int height = std::max(kHeight, static_cast<int>(frame.bottom - frame.top) + grow);
      SetWindowPos(hwnd, nullptr, frame.left, frame.top - (height - (frame.bottom - frame.top)) / 2,
                   frame.right - frame.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    KeepOff(found.question);
  }

  // The user must see the question and reach its buttons: the word moves off it, below it where
  // the screen has room, else above, right or left of it.
  void KeepOff(HWND question) {
    RECT word, asked, overlap;
    if (!question || !::GetWindowRect(hwnd, &word) || !::GetWindowRect(question, &asked) ||
        !IntersectRect(&overlap, &word, &asked))
      return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(question, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& area = monitor.rcWork;
    const int width = word.right - word.left, height = word.bottom - word.top;
    // Across from the question's middle, within the screen's edges.
    const int besideX =
        std::max<int>(area.left, std::min<int>((asked.left + asked.right - width) / 2, area.right - width));
    const int besideY =
        std::max<int>(area.top, std::min<int>((asked.top + asked.bottom - height) / 2, area.bottom - height));
    const POINT places[] = {{besideX, asked.bottom + kQuestionGap},
                            {besideX, asked.top - kQuestionGap - height},
                            {asked.right + kQuestionGap, besideY},
                            {asked.left - kQuestionGap - width, besideY}};
    for (const POINT& p : places) {
      if (p.x >= area.left && p.y >= area.top && p.x + width <= area.right && p.y + height <= area.bottom) {
        SetWindowPos(hwnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
      }
    }
  }

  std::u16string path_;
  std::function<FileOwnerLook()> look_;
  std::function<void(HWND)> bringForward_;
  HWND broughtForward_ = nullptr;  // the question last brought forward
  CQelLabel* label_ = nullptr;
  CQelButton* button_ = nullptr;
  int textWidth_ = 0;
  bool shown_ = false;
  bool asking_ = false;
  bool looking_ = false;
};

}  // namespace

bool WaitForFileOwner(const std::u16string& path, const FileOwnerLook& first,
                      const std::function<FileOwnerLook()>& look, const std::function<void(HWND)>& bringForward) {
  auto* form = new FileOwnerWaitForm(path, first, look, bringForward);
  HWND window = form->hwnd;
  const bool over = form->ShowModal() == kModalOk;
  // A start the user cancelled leaves nothing of its own in front: the keyboard goes to the
  // question the word stood beside, which still waits for an answer, not to whatever window lies
  // over it (the next in the system's order took it on a bare screen).
  HWND main = GetMainForm() ? GetMainForm()->hwnd : nullptr;
  if (!over && IsWindow(window) && (!main || !IsWindowVisible(main))) {
    HWND question = form->QuestionBroughtForward();
    if (question && IsWindow(question)) bringForward(question);
  }
  // Gone at once, not once a loop takes up its close: the window that had the activation going
  // later (or with a start that ends now) would leave none in front, not the other program's.
  if (IsWindow(window)) DestroyWindow(window);
  return over;
}
