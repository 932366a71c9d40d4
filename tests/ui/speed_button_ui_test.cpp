// Speed buttons: states from the mouse and SetDown, toggling, clicks only after a press on the
// button, image strips, and the grey copy of a disabled indexed image.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "support/user_mouse_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/image.h"
#include "ui/image_prepare.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"

namespace {

int CommandsWithId(const RecordingForm* form, int id) {
  int n = 0;
  for (const RecordedMessage& m : form->log) n += m.message == WM_COMMAND && LOWORD(m.wParam) == id;
  return n;
}

void Press(CQelControl* button, int x, int y) {
  button->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  button->Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST(SpeedButton, ToggleClickedTwiceEndsDownThenHot) {
  RecordingForm* form = MakeOwnerForm();
  auto* button = new CQelSpdBtn(form, 501, 0, u"Подсказка", true, 30, 30, u"", QEL_POS_AUTO, false);
  EXPECT_EQ(GetDlgCtrlID(button->hwnd), 501);
  EXPECT_EQ(button->backColor, kTransparentColor);
  button->Send(QM_MOUSEENTER);
  EXPECT_EQ(button->state, CQelSpdBtn::kHot);
  Press(button, 5, 5);
  EXPECT_TRUE(button->down);
  EXPECT_EQ(button->state, CQelSpdBtn::kDown);
  button->Send(QM_MOUSELEAVE);
  EXPECT_EQ(button->state, CQelSpdBtn::kDown);  // stays down while away
  button->Send(QM_MOUSEENTER);
  Press(button, 5, 5);
  EXPECT_FALSE(button->down);
  EXPECT_EQ(button->state, CQelSpdBtn::kHot);
  PumpPending();
  EXPECT_EQ(CommandsWithId(form, 501), 2);
  delete form;
}

// Two clicks in quick succession on the same spot, with the real mouse: the second comes as a
// double click and is a press all the same (a toggle opened and at once closed again).
TEST(SpeedButton, QuickSecondClickIsAPressToo) {
  RecordingForm* form = MakeOwnerForm();
  auto* button = new CQelSpdBtn(form, 502, 0, u"", true, 30, 30, u"", QEL_POS_AUTO, false);
  user_mouse::MoveTo(button->hwnd, {15, 15});
  for (int i = 0; i < 2; ++i) {
    user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
    user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  }
  user_mouse::RunLoopFor(100);
  EXPECT_EQ(CommandsWithId(form, 502), 2);
  EXPECT_FALSE(button->down) << "toggled twice";
  SetCursorPos(0, 0);
  delete form;
}

TEST(SpeedButton, StatesOnReleaseAndSetDown) {
  RecordingForm* form = MakeOwnerForm();
  struct Case {
    const char* name;
    bool toggle;
    bool startDown;
    bool pressed;   // a button-down came first
    bool inside;    // released inside
    int state;
    bool down;
    int commands;
  } cases[] = {
      {"plain inside", false, false, true, true, CQelSpdBtn::kHot, false, 1},
      {"plain outside", false, false, true, false, CQelSpdBtn::kNormal, false, 0},
      {"toggle outside, up", true, false, true, false, CQelSpdBtn::kNormal, false, 0},
      {"toggle outside, down", true, true, true, false, CQelSpdBtn::kDown, true, 0},
      {"release without press", false, false, false, true, CQelSpdBtn::kNormal, false, 0},
  };
  int id = 600;
  for (const Case& c : cases) {
    auto* button = new CQelSpdBtn(form, ++id, 0, nullptr, c.toggle, 30, 30, u"A", QEL_POS_AUTO, false);
    if (c.startDown) button->SetDown(true);
    form->log.clear();
    // The mouse is where a real click leaves it: the hover that follows a release inside watches
    // the real cursor, and would end a hot look the mouse is not under.
    POINT where = c.pressed && c.inside ? POINT{5, 5} : POINT{200, 5};
    ClientToScreen(button->hwnd, &where);
    ASSERT_TRUE(user_mouse::SettleCursor(where)) << c.name;
    if (c.pressed) button->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    button->Send(WM_LBUTTONUP, 0, c.inside ? MAKELPARAM(5, 5) : MAKELPARAM(200, 5));
    PumpPending();
    EXPECT_EQ(button->state, c.state) << c.name;
    EXPECT_EQ(button->down, c.down) << c.name;
    EXPECT_EQ(CommandsWithId(form, id), c.commands) << c.name;
  }
  auto* button = new CQelSpdBtn(form, 700, 0, nullptr, true, 30, 30, nullptr, QEL_POS_AUTO, false);
  button->SetDown(true);
  EXPECT_EQ(button->state, CQelSpdBtn::kDown);
  button->SetDown(false);
  EXPECT_EQ(button->state, CQelSpdBtn::kNormal);
  EXPECT_FALSE(button->down);
  delete form;
}

TEST(SpeedButton, ImageStripsHaveSquareFrames) {
  RecordingForm* form = MakeOwnerForm();
  auto* button = new CQelSpdBtn(form, 1, 0, nullptr, false, 30, 30, nullptr, QEL_POS_AUTO, false);
  struct Case {
    int width, height, frames;
  } cases[] = {{96, 16, 6}, {31, 16, 1}, {32, 16, 2}, {16, 16, 1}};
  for (const Case& c : cases) {
    auto* image = new CImage;
    ASSERT_TRUE(image->Create(c.width, c.height, 32, true));
    button->SetImage(image);
    EXPECT_EQ(button->frameCount, c.frames) << c.width << "x" << c.height;
  }
  button->SetImage(nullptr);
  EXPECT_EQ(button->frameCount, 1);
  delete form;
}

// An 8-bit image: palette 0 magenta (the top-left pixel, keyed out), 1 black, 2 the colour 208.
CImage* MakeIndexedImage(int size) {
  auto* image = new CImage;
  if (!image->Create(size, size, 8)) return image;
  RGBQUAD palette[3] = {{255, 0, 255, 0}, {0, 0, 0, 0}, {208, 208, 208, 0}};
  image->SetColorTable(0, 3, palette);
  for (int y = 0; y < size; ++y) {
    auto* row = static_cast<BYTE*>(image->GetPixelAddress(0, y));
    for (int x = 0; x < size; ++x) row[x] = x < size / 2 ? 1 : 2;
  }
  *static_cast<BYTE*>(image->GetPixelAddress(0, 0)) = 0;
  return image;
}

TEST(SpeedButton, DisabledIndexedImageIsDrawnAsAGreyCopy) {
  RecordingForm* form = MakeOwnerForm();
  auto* button = new CQelSpdBtn(form, 1, 0, nullptr, false, 40, 40, nullptr, MakePosition(10, 10), false);
  button->baseColor = 0xFFFFFF;
  button->SetImage(MakeIndexedImage(16));
  EXPECT_EQ(button->image->GetTransparentColor(), 0);  // prepared: the top-left colour keys out
  button->Enable(false);
  RedrawWindow(button->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // Image at x = (40 - 16) / 2, y = (40 - (0 + 2 + 16)) / 2.
  const int x = 12, y = 11;
  HDC dc = GetDC(button->hwnd);
  EXPECT_EQ(GetPixel(dc, x, y), 0xFFFFFFu);             // keyed out: the base colour shows
  EXPECT_EQ(GetPixel(dc, x + 2, y + 8), RGB(156, 156, 156));   // black
  EXPECT_EQ(GetPixel(dc, x + 12, y + 8), RGB(208, 208, 208));  // 208 stays
  button->Enable(true);
  RedrawWindow(button->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(GetPixel(dc, x + 2, y + 8), 0u);
  ReleaseDC(button->hwnd, dc);
  delete form;
}

// On a tool bar (a gradient panel, transparent buttons) a disabled button's picture stays on view,
// faded, whatever repaints the bar or the button: nothing paints the bar over it afterwards.
TEST(SpeedButton, DisabledPictureOnAToolBarSurvivesRepaints) {
  SetCursorPos(0, 0);
  RecordingForm* form = MakeOwnerForm(300, 120);
  auto* bar = new CQelPanel(form, 1, QEL_POS_TOP, 300, 30, true);
  CQelSpdBtn* buttons[3];
  for (CQelSpdBtn*& button : buttons) {
    button = new CQelSpdBtn(bar, 0, 0, nullptr, false, 24, 24, nullptr, QEL_POS_AUTO, false);
    auto* image = new CImage;
    ASSERT_TRUE(image->Create(16, 16, 32, true));
    for (int y = 0; y < 16; ++y) {
      auto* pixel = static_cast<BYTE*>(image->GetPixelAddress(0, y));
      for (int x = 0; x < 16; ++x, pixel += 4) pixel[0] = pixel[1] = pixel[2] = 0, pixel[3] = 255;  // opaque black
    }
    button->SetImage(image);
  }
  // The middle of each picture against the bar's own colour at the same height right of the buttons.
  auto faded = [&](CQelSpdBtn* button) {
    PumpFor(60);
    POINT middle = {12, 12}, beside = {290, 0};
    ClientToScreen(button->hwnd, &middle);
    beside.y = middle.y;
    ClientToScreen(bar->hwnd, &beside);
    beside.y = middle.y;
    HDC screen = GetDC(nullptr);
    const COLORREF picture = GetPixel(screen, middle.x, middle.y), ground = GetPixel(screen, beside.x, beside.y);
    ReleaseDC(nullptr, screen);
    return GetGValue(picture) + 20 < GetGValue(ground);
  };
  const struct Step {
    const char* name;
    void (*run)(CQelPanel* bar, CQelSpdBtn** buttons);
  } steps[] = {
      {"disabled", [](CQelPanel*, CQelSpdBtn** b) { for (int i = 0; i < 3; ++i) b[i]->Enable(false); }},
      {"disabled again", [](CQelPanel*, CQelSpdBtn** b) { for (int i = 0; i < 3; ++i) b[i]->Enable(false); }},
      {"the bar repainted", [](CQelPanel* bar, CQelSpdBtn**) { InvalidateRect(bar->hwnd, nullptr, TRUE); }},
      {"the form repainted", [](CQelPanel* bar, CQelSpdBtn**) {
         RedrawWindow(GetParent(bar->hwnd), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
       }},
      {"the bar realigned", [](CQelPanel* bar, CQelSpdBtn**) { bar->Realign(); }},
      {"a neighbour enabled", [](CQelPanel*, CQelSpdBtn** b) { b[0]->Enable(true); }},
      {"the bar painted at once", [](CQelPanel* bar, CQelSpdBtn**) {
         RedrawWindow(bar->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
       }},
  };
  for (const Step& step : steps) {
    step.run(bar, buttons);
    for (int i = 1; i < 3; ++i) EXPECT_TRUE(faded(buttons[i])) << step.name << ", button " << i;
  }
  delete form;
}

TEST(PrepareImage, PremultipliesOnceAndKeysIndexedImages) {
  CImage image;
  ASSERT_TRUE(image.Create(2, 1, 32, true));
  const BYTE pixel[4] = {200, 100, 50, 128};
  std::memcpy(image.GetPixelAddress(0, 0), pixel, 4);
  PrepareImage(&image);
  const BYTE* prepared = static_cast<const BYTE*>(image.GetPixelAddress(0, 0));
  EXPECT_EQ(prepared[0], 200 * 128 / 255);
  EXPECT_EQ(prepared[1], 100 * 128 / 255);
  EXPECT_EQ(prepared[2], 50 * 128 / 255);
  EXPECT_EQ(prepared[3], 128);
  PrepareImage(&image);  // a second pass would darken it again
  EXPECT_EQ(prepared[0], 200 * 128 / 255);

  CImage* indexed = MakeIndexedImage(4);
  PrepareImage(indexed);
  EXPECT_EQ(indexed->GetTransparentColor(), 0);
  delete indexed;
  CImage empty;
  PrepareImage(&empty);
  PrepareImage(nullptr);
}

}  // namespace
