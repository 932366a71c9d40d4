// The about box: the program's picture, title, build version and purpose.
#include "app/about_box.h"

#include <algorithm>
#include <cstdlib>

#include "app/main_form.h"
#include "model/format.h"
#include "model/text.h"
#include "ui/buttons.h"
#include "ui/font.h"
#include "ui/image_prepare.h"
#include "ui/labels.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 300;
constexpr int kPictureId = 202;
constexpr int kPictureSize = 128;
constexpr int kTitleHeight = 26;  // character height of the title in pixels
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kButtonRowTop = 180;
constexpr int kDescriptionLeft = 20;
constexpr int kDescriptionTop = 160;
constexpr int kDescriptionMargin = 40;
constexpr int kRowGap = 4;         // between the description's last line and the button
constexpr int kBottomMargin = 10;  // under the button, when the form must grow to show it
constexpr char16_t kDescription[] =
    u"Программа для моделирования, анализа и синтеза систем автоматического управления.";

}  // namespace

std::u16string AboutVersionText() {
  char16_t* date = Cp1251ToWide(__DATE__);
  char16_t* time = Cp1251ToWide(__TIME__);
  std::u16string text = FormatString(u"Версия: %s %s", date ? date : u"", time ? time : u"");
  std::free(date);
  std::free(time);
  return text;
}

AboutBox::AboutBox() {
  Create(GetMainForm(), u"О программе...", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, false, false, true, true);
  created = false;
  auto* picture = new CQelImageBox(this, MakePosition(10, 10), kPictureSize, kPictureSize, false, false);
  CImage* image = CreateImageFromResource(kPictureId);
  PrepareImage(image);
  picture->SetImage(image);
  auto* title = new CQelLabel(this, u"Тавлек 2023", MakePosition(150, 10), false, 300, 32, -1);
  title->SetFont(new CQelFont(u"Arial", -kTitleHeight, FW_BOLD));
  new CQelLabel(this, AboutVersionText().c_str(), MakePosition(200, 40), false, 250, kMeasureFromText, -1);
  // The description wraps at the form's width and is as tall as its lines; the button goes under
  // it, and the form grows when a wide font pushes the button past its bottom.
  RECT client;
  GetClientRect(&client);
  const int clientWidth = client.right - client.left;
  const int descriptionWidth = clientWidth - kDescriptionMargin;
  const int descriptionHeight = MeasureText(font, kDescription, descriptionWidth).cy + 2;
  new CQelLabel(this, kDescription, MakePosition(kDescriptionLeft, kDescriptionTop), false, descriptionWidth,
                descriptionHeight, -1);
  const int buttonTop = std::max(kButtonRowTop, kDescriptionTop + descriptionHeight + kRowGap);
  const int shortBy = buttonTop + kButtonHeight + kBottomMargin - (client.bottom - client.top);
  if (shortBy > 0) {
    RECT frame;
    ::GetWindowRect(hwnd, &frame);
    SetWindowPos(hwnd, nullptr, frame.left, frame.top - shortBy / 2, frame.right - frame.left,
                 frame.bottom - frame.top + shortBy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, 0, MakePosition((clientWidth - kButtonWidth) / 2, buttonTop),
                 kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  created = true;
}
