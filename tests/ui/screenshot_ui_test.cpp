// A test form with docked panels, two range bars, a shadowed panel and the program's pictures,
// captured from the screen and saved as a PNG for people to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/wide.h"
#include "tests/ui/ui_test_support.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/length_bar.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"

namespace {

// A panel that paints a row of resource pictures at their own size.
class PicturePanel : public CQelContainer {
 public:
  explicit PicturePanel(std::vector<int> ids) : pictureIds(std::move(ids)) {}
  // Handles only WM_PAINT itself and leaves other messages to the base class. WM_PAINT returns 0
  // without reaching the base, so PaintDecorations has to be called here, and first, to lie under
  // the pictures.
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      PaintDecorations(dc);
      int x = 6, y = 6;
      for (int id : pictureIds) {
        CImage* image = CreateImageFromResource(id);
        // An id that gives no image is skipped and takes no room in the row.
        if (!image) continue;
        // Wraps before drawing. In a client width of 90, pictures 32 wide go at x = 6 and 44; a
        // third at 82 would end at 114, so it moves to x = 6, y = 44.
        if (x + image->GetWidth() > GetClientWidth()) {
          x = 6;
          y += 38;
        }
        image->Draw(dc, x, y);
        x += image->GetWidth() + 6;
        // Pictures are loaded afresh on each paint and owned here, so each is deleted once drawn.
        delete image;
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    return CQelContainer::WndProc(message, wParam, lParam);
  }
  std::vector<int> pictureIds;
};

PicturePanel* MakePanel(CQelContainer* parent, uint32_t position, int width, int height, COLORREF back,
                        std::vector<int> ids) {
  auto* panel = new PicturePanel(std::move(ids));
  panel->backColor = back;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, position, width, height, parent);
  return panel;
}

TEST(Screenshot, DockedPanelsRangeBarsAndPictures) {
  RecordingForm* form = MakeOwnerForm(520, 360);
  SetWindowTextW(form->hwnd, AsWide(u"Набор элементов"));
  PicturePanel* top = MakePanel(form, QEL_POS_TOP, 0, 50, 0xF0E0D0, {109, 111, 110, 102, 112, 119, 113, 158, 105,
                                                                       195, 194, 103, 117, 152, 198});
  top->gradient = true;
  top->gradientColor = 0xC08060;
  MakePanel(form, QEL_POS_LEFT, 90, 0, 0xFFFFFF, {192, 230, 231, 238, 239, 115});
  auto* vertical = new CQelLengthBar;
  vertical->vertical = true;
  vertical->inverted = true;
  vertical->low = 20;
  vertical->high = 70;
  vertical->color = 0xE0C090;
  vertical->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, QEL_POS_RIGHT, GetSystemMetrics(SM_CXVSCROLL) + 2, 0,
                   form);
  auto* horizontal = new CQelLengthBar;
  horizontal->low = 10;
  horizontal->high = 45;
  horizontal->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, QEL_POS_BOTTOM, 0,
                     GetSystemMetrics(SM_CYHSCROLL) + 2, form);
  PicturePanel* fill = MakePanel(form, QEL_POS_FILL, 0, 0, 0xF8F8F8, {});
  PicturePanel* card = MakePanel(fill, MakePosition(16, 16), 330, 200, 0xFFFFFF,
                                 {159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 175, 177, 179, 180,
                                  184, 185, 186, 187, 188, 189, 190, 191, 193, 199, 200, 201, 203});
  card->shadow = true;
  // The form goes first: the fill panel was created with size 0 by 0 and needs its place before it
  // lays out the card.
  form->Realign();
  fill->Realign();
  // The gradient and the shadow were set after their windows were created, so everything is
  // repainted, children included, before the call returns.
  RedrawWindow(form->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The capture reads the screen, not the windows, so the painted form needs time to appear there.
  PumpFor(200);

  RECT r;
  GetWindowRect(form->hwnd, &r);
  CImage shot;
  ASSERT_TRUE(shot.Create(r.right - r.left, r.bottom - r.top, 32));
  HDC screen = GetDC(nullptr);
  HDC dc = shot.GetDC();
  BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
  shot.ReleaseDC();
  ReleaseDC(nullptr, screen);
  // GDI may batch drawing calls; flushing completes the copy before the pixels are read.
  GdiFlush();
  // The result is ignored because the call also fails when the directory already exists.
  CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
  EXPECT_TRUE(shot.SavePng(u"" DALV_SCREENSHOT_DIR "/toolkit_form.png"));

  // A few text-free pixels: the thumb of the bottom bar carries its colour, the shadow darkens.
  POINT thumb = {(horizontal->GetThumb().t1 + horizontal->GetThumb().t2) / 2, horizontal->GetClientHeight() / 2};
  // The shot starts at the window's top-left corner, so a point goes to screen coordinates and
  // then loses r.left and r.top.
  MapWindowPoints(horizontal->hwnd, nullptr, &thumb, 1);
  EXPECT_EQ(shot.GetPixel(thumb.x - r.left, thumb.y - r.top), horizontal->color);
  // The card spans x = 16 to 346 in the fill panel, so x = 348 lies just past its right edge, at
  // half its height of 200.
  POINT shadow = {16 + 330 + 2, 16 + 100};
  MapWindowPoints(fill->hwnd, nullptr, &shadow, 1);
  const COLORREF shaded = shot.GetPixel(shadow.x - r.left, shadow.y - r.top);
  // The fill panel's own red is 0xF8, so an unshaded pixel fails.
  EXPECT_LT(GetRValue(shaded), 0xF8);
  delete form;
}

}  // namespace
