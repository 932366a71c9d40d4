// Labels measured from their text and stacked in the flow, information boxes with their own ground.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/wide.h"
#include "tests/ui/ui_test_support.h"
#include "ui/font.h"
#include "ui/labels.h"
#include "ui/qel_messages.h"

namespace {

// Builds labels and information boxes on a real owner form and compares their windows, positions
// and colours with expected values. The expected text size comes from GDI, measured on the screen
// DC with the parent's own font selected, and the old font is put back before the DC is released.
// The tests delete only the form, not the controls placed on it.
SIZE TextSize(CQelContainer* parent, const wchar_t* text) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ saved = SelectObject(screen, parent->font->handle);
  SIZE size = {};
  GetTextExtentPoint32W(screen, text, static_cast<int>(wcslen(text)), &size);
  SelectObject(screen, saved);
  ReleaseDC(nullptr, screen);
  return size;
}

SIZE WindowSize(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

TEST(Labels, SizeMeasuredFromTheTextInTheParentsFont) {
  RecordingForm* form = MakeOwnerForm();
  const SIZE text = TextSize(form, L"OK");
  // Each axis is measured on its own, so a given height of 30 survives a measured width. Measured
  // height is the text's plus 2. A null text has nothing to measure and takes the default size.
  struct Case {
    const char* name;
    const char16_t* text;
    int width, height;
    int expectedWidth, expectedHeight;
  } cases[] = {
      {"both measured", u"OK", kMeasureFromText, kMeasureFromText, text.cx, text.cy + 2},
      {"width measured", u"OK", kMeasureFromText, 30, text.cx, 30},
      {"no text", nullptr, kMeasureFromText, kMeasureFromText, CQelLabel::kDefaultWidth, CQelLabel::kDefaultHeight},
      {"given", u"OK", 70, 20, 70, 20},
  };
  for (const Case& c : cases) {
    auto* label = new CQelLabel(form, c.text, QEL_POS_AUTO, false, c.width, c.height, 0);
    const SIZE size = WindowSize(label->hwnd);
    EXPECT_EQ(size.cx, c.expectedWidth) << c.name;
    EXPECT_EQ(size.cy, c.expectedHeight) << c.name;
  }
  delete form;
}

TEST(Labels, StackNextPutsTheNextControlBelowAndGradientMakesItTransparent) {
  RecordingForm* form = MakeOwnerForm();
  auto* label = new CQelLabel(form, u"Сверху", QEL_POS_AUTO, true, 60, 18, -1);
  auto* below = new CQelLabel(form, u"Снизу", QEL_POS_AUTO, false, 90, 18, -1);
  const POINT a = label->GetPosition(), b = below->GetPosition();
  EXPECT_EQ(a.x, b.x);
  // The label is 18 high, so its last row is a.y + 17 and the next control must start beyond it.
  EXPECT_GT(b.y, a.y + 17);
  EXPECT_EQ(label->backColor, form->backColor);

  auto* panel = new CQelContainer;
  // Set before the label exists, because the label's ground is checked straight after its
  // construction.
  panel->gradient = true;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, QEL_POS_AUTO, 200, 40, form);
  auto* onGradient = new CQelLabel(panel, u"Прозрачная", QEL_POS_AUTO, false, 100, 18, 0);
  EXPECT_EQ(onGradient->backColor, kTransparentColor);
  EXPECT_TRUE(GetWindowLongW(onGradient->hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  delete form;
}

TEST(Labels, InfoBoxKeepsItsOwnGroundAndFrame) {
  RecordingForm* form = MakeOwnerForm();
  auto* box = new CQelInfoBox(form, u"Короткий текст", MakePosition(10, 10), 120, 60, 0);
  EXPECT_EQ(box->backColor, CQelInfoBox::kBackColor);
  EXPECT_EQ(box->frameColor, 0u);
  // Both calls paint before returning, the form first, so GetPixel below reads finished pixels.
  UpdateWindow(form->hwnd);
  RedrawWindow(box->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = GetDC(box->hwnd);
  // Row 30 is halfway down the 60-high box, clear of the top and bottom frame lines.
  EXPECT_EQ(GetPixel(dc, 0, 30), 0u);                        // the frame
  EXPECT_EQ(GetPixel(dc, 2, 30), CQelInfoBox::kBackColor);  // the ground inside the margin
  ReleaseDC(box->hwnd, dc);
  delete form;
}

}  // namespace
