// W(s) pictures: measuring alone, alignment, the fraction line, the delay and the kind-4 factor.
#include <windows.h>

#include <gtest/gtest.h>

#include "model/transfer_function_text.h"
#include "platform/wide.h"
#include "tests/model/canvas_ui.h"

namespace {

// Draws transfer functions onto an in-memory canvas and checks the result by its pixels and by the
// size the drawing call returns. Measuring and drawing must agree on that size, and expected
// widths are computed with GDI in Arial at the picture's own heights, so a change of font, height
// or gap in the drawing code has to be repeated here. The last test only saves an image for people
// to look at. A COLORREF holds its bytes as 0x00BBGGRR, so this value is pure blue.
constexpr COLORREF kBlue = 0xFF0000;
// The longest horizontal run of black pixels anywhere in the rectangle.
int LongestBlackRun(const PainterCanvas& canvas, const RECT& r) {
  int best = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    // The run restarts on each row, so black at the end of one row never joins black at the start
    // of the next.
    int run = 0;
    for (int x = r.left; x < r.right; ++x) {
      run = canvas.At(x, y) == kBlack ? run + 1 : 0;
      if (run > best) best = run;
    }
  }
  return best;
}

// A negative height asks GDI for the character height without internal leading, so callers pass
// -16 for the row and -12 for exponents. The old font is selected back before the deletion,
// because a font must not be deleted while a device context holds it.
int TextWidth(HDC dc, int height, const char16_t* text) {
  HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  HGDIOBJ saved = SelectObject(dc, font);
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, AsWide(text), static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
  SelectObject(dc, saved);
  DeleteObject(font);
  return size.cx;
}

TEST(TransferFunctionPicture, MeasuringDrawsNothingAndInkStaysInsideForEveryAlignment) {
  const TransferFunction w(Polynomial{1, 3, 2}, Polynomial{1, 0.5, 0.25, 4}, 0.5);
  const unsigned alignments[] = {0, TF_CENTER, TF_RIGHT, TF_VCENTER, TF_BOTTOM, TF_CENTER | TF_VCENTER,
                                 TF_RIGHT | TF_BOTTOM};
  for (unsigned flags : alignments) {
    PainterCanvas canvas(600, 300);
    // Measuring comes first, while the canvas is blank; once the picture is drawn, the ink count
    // could no longer show that measuring left no pixels.
    const SIZE measured = DrawTransferFunction(canvas.dc, w, 300, 150, flags | TF_MEASURE_ONLY);
    EXPECT_EQ(canvas.CountInk(0, 0, 600, 300), 0) << "flags " << flags;
    const SIZE drawn = DrawTransferFunction(canvas.dc, w, 300, 150, flags);
    EXPECT_EQ(drawn.cx, measured.cx) << "flags " << flags;
    EXPECT_EQ(drawn.cy, measured.cy) << "flags " << flags;
    // The point (300, 150) is the top left corner unless a flag moves it. For a picture 101 pixels
    // wide, TF_CENTER puts the left edge at 300 - 50 = 250 and TF_RIGHT at 199.
    int left = 300, top = 150;
    if (flags & TF_CENTER) left -= measured.cx / 2;
    if (flags & TF_RIGHT) left -= measured.cx;
    if (flags & TF_VCENTER) top -= measured.cy / 2;
    if (flags & TF_BOTTOM) top -= measured.cy;
    const RECT ink = canvas.InkBox(0, 0, 600, 300);
    EXPECT_GE(ink.left, left) << "flags " << flags;
    EXPECT_GE(ink.top, top) << "flags " << flags;
    EXPECT_LE(ink.right, left + measured.cx) << "flags " << flags;
    EXPECT_LE(ink.bottom, top + measured.cy) << "flags " << flags;
    EXPECT_TRUE(canvas.HasColour(ink, kBlue)) << "flags " << flags << ": the s are blue";
  }
}

// A constant denominator is not enough to drop the line: over 3 it stays, over 1 it goes.
TEST(TransferFunctionPicture, AFractionLineUnlessTheDenominatorIsOne) {
  struct Case {
    const char* what;
    TransferFunction w;
    bool line;
  } cases[] = {
      {"1/(s+1)", TransferFunction(Polynomial{1}, Polynomial{1, 1}), true},
      {"(s+3)/3", TransferFunction(Polynomial{3, 1}, Polynomial{3}), true},
      {"(s+1)/1", TransferFunction(Polynomial{1, 1}, Polynomial{1}), false},
  };
  for (const Case& c : cases) {
    PainterCanvas canvas(300, 100);
    const SIZE size = DrawTransferFunction(canvas.dc, c.w, 10, 10, 0);
    // Right of "W(s) = " (whose "=" has short strokes of its own), a line is the only long run.
    const int prefix = TextWidth(canvas.dc, -16, u"W(s) = ");
    const int run = LongestBlackRun(canvas, {10 + prefix, 10, 10 + size.cx, 10 + size.cy});
    // The line must span at least the text "s + 1"; without one, the strokes of the letters and
    // signs must stay under 10 pixels.
    if (c.line)
      EXPECT_GE(run, TextWidth(canvas.dc, -16, u"s + 1")) << c.what;
    else
      EXPECT_LT(run, 10) << c.what;
  }
}

TEST(TransferFunctionPicture, ADelayAddsTheWidthOfItsExponential) {
  // A 10 by 10 canvas is enough, since both calls only measure. The delay of 0.5 must add an "e",
  // a gap of 2, "-s" in the smaller font, a gap of 3 and "0.5".
  PainterCanvas canvas(10, 10);
  const SIZE plain = DrawTransferFunction(canvas.dc, TransferFunction(Polynomial{2}, Polynomial{1, 1}), 0, 0, TF_MEASURE_ONLY);
  const SIZE delayed =
      DrawTransferFunction(canvas.dc, TransferFunction(Polynomial{2}, Polynomial{1, 1}, 0.5), 0, 0, TF_MEASURE_ONLY);
  const int exponential = TextWidth(canvas.dc, -16, u"e") + 2 + TextWidth(canvas.dc, -12, u"-s") + 3 +
                          TextWidth(canvas.dc, -12, u"0.5");
  EXPECT_EQ(delayed.cx - plain.cx, exponential);
  EXPECT_GE(delayed.cy, plain.cy);
}

// Both gains are 1 and the denominator has no factors, so no fraction is drawn and the row's
// position depends on the exponent alone.
TEST(TransferFunctionPicture, TheFactoredPolarFactorShowsABlackJInItsExponent) {
  FactoredTransferFunction w;
  w.numerator.gain = 1;
  ASSERT_TRUE(w.numerator.AppendFactor(FACTOR_POLAR, 2, 0.5));
  w.denominator.gain = 1;
  PainterCanvas canvas(400, 100);
  const SIZE size = DrawFactoredTransferFunction(canvas.dc, w, 10, 10, 0);
  // Without a fraction the row is moved down 6 pixels for the exponent: the band above it holds
  // only the raised "-j 0.5", all black; the row below holds the blue s.
  const RECT band = {10, 10, 10 + size.cx, 16};
  EXPECT_GT(canvas.CountInk(band.left, band.top, band.right, band.bottom), 0);
  EXPECT_FALSE(canvas.HasColour(band, kBlue));
  EXPECT_TRUE(canvas.HasColour({10, 16, 10 + size.cx, 10 + size.cy}, kBlue));
  const SIZE measured = DrawFactoredTransferFunction(canvas.dc, w, 10, 10, TF_MEASURE_ONLY);
  EXPECT_EQ(measured.cx, size.cx);
  EXPECT_EQ(measured.cy, size.cy);
}

// A table of pictures for people to look at (build/win64/screenshots/transfer_functions.png).
TEST(TransferFunctionPicture, ScreenshotOfATable) {
  PainterCanvas canvas(560, 420);
  int y = 10;
  const TransferFunction polynomials[] = {
      TransferFunction(Polynomial{1}, Polynomial{1, 1}),
      TransferFunction(Polynomial{3, 1}, Polynomial{3}),
      TransferFunction(Polynomial{1, 1}, Polynomial{1}),
      TransferFunction(Polynomial{-0.5, 1, 0, -2}, Polynomial{1, 0.6, 0.25}, 0.5),
      TransferFunction(Polynomial{0}, Polynomial{1, 2, 3, 4, 5}),
  };
  // Each picture starts 12 pixels below the previous one, using the height the drawing call
  // returns.
  for (const TransferFunction& w : polynomials) y += DrawTransferFunction(canvas.dc, w, 10, y, 0).cy + 12;
  FactoredTransferFunction f;
  f.numerator.gain = 2;
  f.numerator.AppendFactor(FACTOR_POWER_OF_S, 2, 0);
  f.numerator.AppendFactor(FACTOR_POLAR, 2, 0.5);
  f.denominator.gain = 1;
  f.denominator.AppendFactor(FACTOR_FIRST_ORDER, 0, 0.5);
  f.denominator.AppendFactor(FACTOR_SECOND_ORDER, 0.3, 0.25);
  f.denominator.AppendFactor(FACTOR_COMPLEX, 1, -2);
  f.delay = 0.1;
  DrawFactoredTransferFunction(canvas.dc, f, 10, y, 0);
  // The result is ignored because the call also fails when the directory already exists; if it is
  // really missing, SavePng fails the test.
  CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
  EXPECT_TRUE(canvas.image.SavePng(u"" DALV_SCREENSHOT_DIR "/transfer_functions.png"));
}

}  // namespace
