// Paint box and image box: QM_PAINT to the owner, nested DC use, fitted images and their margins.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/ui/ui_test_support.h"
#include "ui/image.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"

namespace {

// An owner that draws on QM_PAINT through nested GetDC calls and may fail while drawing.
class PaintingOwner : public RecordingForm {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // box stays null until the test has stored the pointer, so paints during the box's
    // construction are not counted.
    if (message == QM_PAINT && box && reinterpret_cast<HWND>(lParam) == box->hwnd) {
      HDC outer = box->GetDC();
      HDC inner = box->GetDC();
      // Once false it stays false, so one mismatch in either round is enough to fail.
      sameDC = sameDC && outer == inner && outer != nullptr;
      countInside = box->dcUseCount;
      // Both nested uses are given back before the throw, so what remains of the count is
      // WM_PAINT's own use.
      box->ReleaseDC();
      box->ReleaseDC();
      ++paints;
      // Leaves before RecordingForm sees the message; paints has already been raised, so the
      // failing round counts too.
      if (fail) throw std::runtime_error("drawing failed");
    }
    return RecordingForm::WndProc(message, wParam, lParam);
  }
  CQelPaintBox* box = nullptr;
  bool sameDC = true;
  bool fail = false;
  int countInside = 0;
  int paints = 0;
};

TEST(PaintBox, OwnerPaintsThroughNestedDCs) {
  auto* form = new PaintingOwner;
  form->Create(nullptr, u"Рисование", MakePosition(100, 100), 300, 200, 0, true, true, true, true);
  ShowWindow(form->hwnd, SW_SHOW);
  form->box = new CQelPaintBox(form, 5, MakePosition(10, 10), 100, 80);
  EXPECT_EQ(GetDlgCtrlID(form->box->hwnd), 0);  // the second argument is ignored
  // The second round throws from the owner's drawing, and the DC must be given up just as in the
  // first: count 0 and no current DC.
  for (bool fail : {false, true}) {
    form->fail = fail;
    RedrawWindow(form->box->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(form->sameDC) << fail;
    EXPECT_EQ(form->countInside, 3) << fail;  // WM_PAINT's use plus the two nested ones
    EXPECT_EQ(form->box->dcUseCount, 0) << fail;
    EXPECT_EQ(form->box->currentDC, nullptr) << fail;
  }
  EXPECT_EQ(form->paints, 2);

  // Outside WM_PAINT only the last ReleaseDC releases.
  HDC first = form->box->GetDC();
  EXPECT_EQ(form->box->GetDC(), first);
  form->box->ReleaseDC();
  EXPECT_EQ(form->box->currentDC, first);
  form->box->ReleaseDC();
  EXPECT_EQ(form->box->currentDC, nullptr);
  delete form;
}

// The caller gets a new image; the tests pass it to SetImage and do not delete it themselves.
CImage* SolidImage(int width, int height, COLORREF color) {
  auto* image = new CImage;
  image->Create(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image->SetPixel(x, y, color);
  }
  return image;
}

TEST(ImageBox, FittedImageIsCentredWithMarginsInTheBackColour) {
  RecordingForm* form = MakeOwnerForm();
  // Fitting 200 x 100 into the 100 x 100 box halves it to 100 x 50, leaving 25 rows above and
  // below: y = 10 and 80 show the back colour, 30 and 70 the image. The 50 x 100 image keeps its
  // size with 25 columns on either side, so x = 30 is inside and 10 and 80 are not. Unfitted, 40 x
  // 30 sits at the top left and (39, 29) is its last pixel.
  struct Case {
    const char* name;
    int width, height;
    bool fit;
    // Probes: (x, y) and whether the image shows there.
    std::vector<std::pair<POINT, bool>> probes;
  } cases[] = {
      {"wide image fitted", 200, 100, true, {{{50, 10}, false}, {{50, 30}, true}, {{50, 70}, true}, {{50, 80}, false}}},
      {"tall image fitted", 50, 100, true, {{{10, 50}, false}, {{30, 50}, true}, {{80, 50}, false}}},
      {"natural size", 40, 30, false, {{{5, 5}, true}, {{39, 29}, true}, {{45, 10}, false}, {{10, 35}, false}}},
  };
  for (const Case& c : cases) {
    auto* box = new CQelImageBox(form, MakePosition(10, 10), 100, 100, false, c.fit);
    // A COLORREF has red in its low byte: the margins are green and the image is red.
    box->backColor = 0x00FF00;
    box->SetImage(SolidImage(c.width, c.height, 0x0000FF));
    // Cleared after SetImage, so the count covers just the redraw below.
    form->log.clear();
    RedrawWindow(box->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(form->Count(QM_PAINT), 1) << c.name;  // the owner may draw over it
    // The pixels are read back from the window, so the box must be visible; a clipped point gives
    // CLR_INVALID, which matches neither colour.
    HDC dc = GetDC(box->hwnd);
    for (const auto& probe : c.probes) {
      EXPECT_EQ(GetPixel(dc, probe.first.x, probe.first.y), probe.second ? 0x0000FFu : 0x00FF00u)
          << c.name << " at " << probe.first.x << "," << probe.first.y;
    }
    ReleaseDC(box->hwnd, dc);
    // The next box takes the same place, so this one has to go first.
    delete box;
  }
  auto* empty = new CQelImageBox(form, MakePosition(10, 10), 100, 100, false, true);
  form->log.clear();
  RedrawWindow(empty->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(form->Count(QM_PAINT), 0);  // without an image the owner is not asked
  delete form;
}

// The box starts at 100 x 100 and must shrink to 64 x 48. GetWindowRect measures the outer size,
// so a border would show up as a difference.
TEST(ImageBox, AutoSizeTakesTheImageSize) {
  RecordingForm* form = MakeOwnerForm();
  auto* box = new CQelImageBox(form, MakePosition(10, 10), 100, 100, true, false);
  box->SetImage(SolidImage(64, 48, 0));
  RECT r;
  GetWindowRect(box->hwnd, &r);
  EXPECT_EQ(r.right - r.left, 64);
  EXPECT_EQ(r.bottom - r.top, 48);
  box->SetImage(nullptr);
  EXPECT_EQ(box->image, nullptr);
  delete form;
}

}  // namespace
