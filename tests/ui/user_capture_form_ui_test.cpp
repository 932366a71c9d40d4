// The own-caption form: its window and caption buttons, the maximize button's picture and hint,
// hit testing through WM_NCHITTEST, tracking sizes and the buttons of a maximized MDI child.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/wide.h"
#include "tests/ui/ui_test_support.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/mdi_child_form.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/speed_button.h"
#include "ui/user_capture_form.h"

namespace {

// Same size and pixels as the resource picture.
bool ShowsResource(const CImage* image, int id) {
  // The picture is loaded anew for each call and belongs to this function, which deletes it. A
  // null image on either side counts as different, and sizes are compared first so that the loops
  // read only pixels both pictures have.
  CImage* expected = CreateImageFromResource(id);
  bool same = image && expected && image->GetWidth() == expected->GetWidth() &&
              image->GetHeight() == expected->GetHeight();
  for (int y = 0; same && y < image->GetHeight(); ++y) {
    for (int x = 0; same && x < image->GetWidth(); ++x) same = image->GetPixel(x, y) == expected->GetPixel(x, y);
  }
  delete expected;
  return same;
}

// Creating caption forms turns g_transparentSpeedButtons on for the whole process: put it back.
class CaptionFormTest : public ::testing::Test {
 protected:
  void SetUp() override { savedTransparent = g_transparentSpeedButtons; }
  void TearDown() override {
    // The form goes first and its leftover messages are pumped while the flag still has the form's
    // value; only then is the flag put back.
    delete form;
    PumpPending();
    g_transparentSpeedButtons = savedTransparent;
  }
  // The fixture holds one form and deletes it in TearDown, so call this once per test: a second
  // call would lose the first form. The explicit size and position make the later coordinates
  // independent of what Create chose.
  CQelUserCaptureForm* MakeForm() {
    form = new CQelUserCaptureForm;
    form->Create();
    SetWindowPos(form->hwnd, nullptr, 50, 40, 640, 480, SWP_NOZORDER);
    ShowWindow(form->hwnd, SW_SHOW);
    PumpPending();
    return form;
  }
  bool savedTransparent = false;
  CQelUserCaptureForm* form = nullptr;
};

TEST_F(CaptionFormTest, WindowAndCaptionButtons) {
  g_transparentSpeedButtons = true;  // Create makes its own buttons opaque whatever came before
  MakeForm();
  // The framework adds WS_CLIPSIBLINGS to every window it creates.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(form->hwnd, GWL_STYLE)) & ~(WS_VISIBLE | WS_MAXIMIZE | WS_CLIPSIBLINGS),
            kUserCaptionStyle);
  wchar_t title[32] = {};
  GetWindowTextW(form->hwnd, title, 32);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(title)), u"Тавлек 2023");
  EXPECT_EQ(form->padding.top, form->captionHeight);
  // The flag is on after Create, yet the close button lacks the transparent style: the form's own
  // buttons are made with the flag off, and it is turned on for those that follow.
  EXPECT_TRUE(g_transparentSpeedButtons);
  EXPECT_FALSE(GetWindowLongW(form->closeButton->hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT);

  struct Case {
    CQelSpdBtn* button;
    int command, imageId;
    const char16_t* hint;
    bool visible;
  } cases[] = {
      {form->closeButton, SC_CLOSE, 102, u"Закрыть", true},
      {form->maximizeButton, SC_MAXIMIZE, 112, u"Развернуть", true},
      {form->minimizeButton, SC_MINIMIZE, 113, u"Свернуть", true},
      {form->childCloseButton, 0, 102, u"Закрыть дочернее окно", false},
      {form->childRestoreButton, 0, 119, u"Восстановить дочернее окно", false},
      {form->childMinimizeButton, 0, 113, u"Свернуть дочернее окно", false},
  };
  const int width = form->GetClientWidth();
  int right = width - caption::kButtonsRightInset;
  // The order of the cases carries the layout. The first three are the caption buttons from right
  // to left, each one captionButtonWidth further left; the other three sit below the bar, at width
  // - 29, width - 54 and width - 79.
  for (size_t i = 0; i < 6; ++i) {
    const Case& c = cases[i];
    ASSERT_NE(c.button, nullptr) << i;
    EXPECT_EQ(c.button->commandId, c.command) << i;
    EXPECT_TRUE(ShowsResource(c.button->image, c.imageId)) << i;
    EXPECT_EQ(std::u16string(c.button->hint), c.hint) << i;
    EXPECT_EQ(IsWindowVisible(c.button->hwnd) != FALSE, c.visible) << i;
    const POINT at = c.button->GetPosition();
    if (i < 3) {
      right -= form->captionButtonWidth;
      EXPECT_EQ(at.x, right) << i;
      EXPECT_EQ(at.y, 0) << i;
    } else {
      EXPECT_EQ(at.x, width - 29 - 25 * static_cast<int>(i - 3)) << i;
      EXPECT_EQ(at.y, form->captionHeight) << i;
    }
  }
  // Only the first three buttons moved right, so it is now the left edge of the minimize button,
  // and the expected width is the right inset plus three button widths.
  EXPECT_EQ(form->captionButtonsWidth, width - right);

  // Speed buttons made after the caption form are transparent.
  auto* later = new CQelSpdBtn(form, 7, 0, nullptr, false, 20, 20, nullptr, MakePosition(10, 40), false);
  EXPECT_TRUE(GetWindowLongW(later->hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

TEST_F(CaptionFormTest, MaximizeSwapsPictureAndHintOncePerChange) {
  MakeForm();
  CQelSpdBtn* button = form->maximizeButton;
  // Pointers are compared, not pixels: reloading the same picture would give a new object, and
  // that is what must not happen.
  const CImage* before = button->image;
  SendMessageW(form->hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(form->GetClientWidth(), form->GetClientHeight()));
  EXPECT_EQ(button->image, before) << "a WM_SIZE without a change loads nothing";

  // The second round shows that the swap still works after a full trip to maximized and back.
  for (int round = 0; round < 2; ++round) {
    // The button's own click: WM_COMMAND with its id.
    SendMessageW(form->hwnd, WM_COMMAND, SC_MAXIMIZE, reinterpret_cast<LPARAM>(button->hwnd));
    PumpPending();
    EXPECT_TRUE(IsZoomed(form->hwnd)) << round;
    EXPECT_TRUE(form->maximized) << round;
    EXPECT_TRUE(ShowsResource(button->image, 119)) << round;
    EXPECT_EQ(std::u16string(button->hint), u"Восстановить") << round;
    // The picture and hint are remembered so that a repeated SIZE_MAXIMIZED can be shown to
    // replace neither.
    const CImage* maximizedImage = button->image;
    const char16_t* maximizedHint = button->hint;
    SendMessageW(form->hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(form->GetClientWidth(), form->GetClientHeight()));
    EXPECT_EQ(button->image, maximizedImage) << round;
    EXPECT_EQ(button->hint, maximizedHint) << round;

    // The same SC_MAXIMIZE command restores a form that is already maximized, so the button keeps
    // one id in both states.
    SendMessageW(form->hwnd, WM_COMMAND, SC_MAXIMIZE, reinterpret_cast<LPARAM>(button->hwnd));
    PumpPending();
    EXPECT_FALSE(IsZoomed(form->hwnd)) << round;
    EXPECT_TRUE(ShowsResource(button->image, 112)) << round;
    EXPECT_EQ(std::u16string(button->hint), u"Развернуть") << round;
  }
}

TEST_F(CaptionFormTest, HitTestTrackingSizesAndSystemCommands) {
  MakeForm();
  RECT window;
  GetWindowRect(form->hwnd, &window);
  const int frame = caption::kHitTestFrameAllowance;
  struct Case {
    int x, y;  // relative to the window, before the frame allowance
    LRESULT expected;
  } cases[] = {
      {200, frame + 10, HTCAPTION},
      {2, frame + 10, HTCAPTION},      // the left strip inside the bar drags
      {8, frame + 6, HTSYSMENU},       // the icon box
      {200, frame + form->captionHeight + 20, HTCLIENT},  // below the bar: the default handling
  };
  for (const Case& c : cases) {
    // WM_NCHITTEST takes screen coordinates, hence the window's corner is added: with the form at
    // x = 50, a case at 200 is sent as 250.
    const LRESULT hit = SendMessageW(form->hwnd, WM_NCHITTEST, 0, MAKELPARAM(window.left + c.x, window.top + c.y));
    EXPECT_EQ(hit, c.expected) << c.x << "," << c.y;
  }

  // The structure starts zeroed and the message is sent directly, so the sizes checked below were
  // written while the form handled it.
  MINMAXINFO info = {};
  SendMessageW(form->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 400);
  EXPECT_EQ(info.ptMinTrackSize.y, 400);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The limit follows the work area of the machine running the test: a work area 1920 wide gives
  // 1936.
  EXPECT_EQ(info.ptMaxTrackSize.x, work.right - work.left + 16);
  EXPECT_EQ(info.ptMaxTrackSize.y, work.bottom - work.top + 16);

  SendMessageW(form->hwnd, WM_COMMAND, SC_MINIMIZE, reinterpret_cast<LPARAM>(form->minimizeButton->hwnd));
  EXPECT_TRUE(IsIconic(form->hwnd));
  ShowWindow(form->hwnd, SW_RESTORE);
}

// The bar is painted active while the program is the active one: also while one of its popups or
// modeless windows is the active window, and again after it is gone; not while a modal form or box
// disables the form.
TEST_F(CaptionFormTest, CaptionActiveWhileTheProgramIsActive) {
  MakeForm();
  const COLORREF active = RGB(200, 0, 0), inactive = RGB(0, 0, 200);
  form->activeCaptionColor = active;
  form->inactiveCaptionColor = inactive;
  // Paints the caption into an off-screen canvas, so each call works out the active state afresh
  // and does not depend on what is on the screen. The pixel is taken near the top edge.
  auto bar = [&] {
    Canvas canvas(100, 40);
    form->PaintCaption(canvas.dc, 100, 40);
    return canvas.At(50, 2);
  };
  SetForegroundWindow(form->hwnd);
  PumpPending();
  EXPECT_EQ(bar(), active) << "the form itself";
  RecordingForm* dialog = MakeOwnerForm();
  // Without this the next check would prove nothing, since the caption form itself might still be
  // the active window.
  ASSERT_NE(GetActiveWindow(), form->hwnd);
  EXPECT_EQ(bar(), active) << "another window of the program is active";
  delete dialog;
  PumpPending();
  EXPECT_EQ(bar(), active) << "after it";

  // Empties the update region, so a region found after EnableWindow can only come from the form
  // being disabled. Nothing may be pumped in between, because a WM_PAINT would empty it again.
  ValidateRect(form->hwnd, nullptr);
  EnableWindow(form->hwnd, FALSE);
  EXPECT_EQ(bar(), inactive) << "disabled by a modal form";
  EXPECT_TRUE(GetUpdateRect(form->hwnd, nullptr, FALSE)) << "the bar is painted again";
  EnableWindow(form->hwnd, TRUE);
  EXPECT_EQ(bar(), active) << "enabled again";
}

TEST_F(CaptionFormTest, ChildButtonsOnlyWithAMaximizedActiveChild) {
  MakeForm();
  // The global is put back on the last line of the test. The checks in between are EXPECTs, which
  // carry on after a failure; an ASSERT would return early and leave a deleted form in g_mainForm
  // for the tests that follow.
  CQelForm* realMain = g_mainForm;
  g_mainForm = form;  // document windows go into the main form's MDI client
  CLIENTCREATESTRUCT client = {nullptr, kMdiFirstChildId};
  // The MDI client is made by hand and handed to the form, then Realign lays the form out with it.
  form->mdiClient = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 400,
                                    300, form->hwnd, nullptr, g_instance, &client);
  form->Realign();
  auto childVisible = [&] { return IsWindowVisible(form->childRestoreButton->hwnd) != FALSE; };

  // The form decides on the child buttons when this message arrives, so the test sends it after
  // each change and then looks.
  SendMessageW(form->hwnd, QM_MDICHILDSTATE, kMdiStateActive, 0);
  EXPECT_FALSE(childVisible()) << "no document window";
  // The child buttons act on nothing without a document window, and still take the command.
  EXPECT_EQ(SendMessageW(form->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(form->childCloseButton->hwnd)), 0);

  auto* child = new CQelMDIChildForm;
  child->Create(u"Схема", 200, 150);
  PumpPending();
  SendMessageW(form->hwnd, QM_MDICHILDSTATE, kMdiStateActive, 0);
  EXPECT_FALSE(childVisible()) << "a document window that is not maximized";

  // Maximizing goes through the MDI client, as the system does it, and the state message after it
  // makes the buttons appear.
  SendMessageW(form->mdiClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->hwnd), 0);
  SendMessageW(form->hwnd, QM_MDICHILDSTATE, kMdiStateResized, 0);
  EXPECT_TRUE(childVisible());
  EXPECT_TRUE(IsWindowVisible(form->childCloseButton->hwnd));
  EXPECT_TRUE(IsWindowVisible(form->childMinimizeButton->hwnd));

  SendMessageW(form->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(form->childRestoreButton->hwnd));
  EXPECT_FALSE(IsZoomed(child->hwnd));
  SendMessageW(form->hwnd, QM_MDICHILDSTATE, kMdiStateResized, 0);
  EXPECT_FALSE(childVisible());

  // The handle is kept because the close command below destroys the window, after which the child
  // object must not be read. IsWindow needs only the handle.
  HWND childWindow = child->hwnd;
  SendMessageW(form->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(form->childMinimizeButton->hwnd));
  EXPECT_TRUE(IsIconic(childWindow));
  SendMessageW(form->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(form->childCloseButton->hwnd));
  // Pumped before the check so that a close still waiting in the queue is finished.
  PumpPending();
  EXPECT_FALSE(IsWindow(childWindow));
  g_mainForm = realMain;
}

}  // namespace
