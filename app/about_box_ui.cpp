// The about box: the program's picture, title, build version and purpose.
#include "app/about_box.h"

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
constexpr int kDescriptionMargin = 40;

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
  RECT client;
  GetClientRect(&client);
  new CQelLabel(this, u"Программа для моделирования, анализа и синтеза систем автоматического управления.",
                MakePosition(20, 160), false, client.right - client.left - kDescriptionMargin, 40, -1);
  // The button's row, centred.
  new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, 0,
                 MakePosition((client.right - client.left - kButtonWidth) / 2, kButtonRowTop), kButtonWidth,
                 kButtonHeight, nullptr, kModalCancel);
  created = true;
}
