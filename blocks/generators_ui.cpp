// The signal sources' pictures: an ellipse with the source's waveform sketched in blue.
#include <windows.h>

#include <cmath>

#include "blocks/block_pictures_ui.h"
#include "blocks/generators.h"
#include "model/format.h"
#include "model/random.h"
#include "model/trig.h"
#include "ui/painter.h"

namespace blk {

namespace {

// Levels of the two-level sketches above and below the middle line.
constexpr int kSketchSwing = 12;
// The sketches keep this far from the ellipse's left and right ends.
constexpr int kSketchInset = 8;
// The triangle sketch: three 12-pixel periods.
constexpr int kTrianglePeriod = 12;
constexpr int kTriangleSpan = 3 * kTrianglePeriod;
// The noise sketch always shows the same picture: the sequence from this seed.
constexpr unsigned kNoiseSketchSeed = 0;

void SelectCurvePen(CQelPainter* painter) { painter->SetPen(PS_SOLID, 0, kInkBlue); }

// The two-level sketches' levels: the first half-period's below the middle line when Y2 ≥ Y1.
struct SketchLevels {
  int first, second;
  explicit SketchLevels(const TwoLevelGenerator& g) {
    const int c = g.y + g.height / 2;
    const bool rising = g.y2 >= g.y1;
    first = rising ? c + kSketchSwing : c - kSketchSwing;
    second = rising ? c - kSketchSwing : c + kSketchSwing;
  }
};

// The sine source's frequency with its unit: "5.0 Гц", "50 кГц", "2.0 ГГц".
std::u16string FrequencyLabel(double f) {
  const char16_t* unit = u"Гц";
  if (f >= 1e9) {
    f /= 1e9;
    unit = u"ГГц";
  } else if (f >= 1e6) {
    f /= 1e6;
    unit = u"МГц";
  } else if (f >= 1000) {
    f /= 1000;
    unit = u"кГц";
  }
  return FormatString(u"%hs %s", FormatFixedNumber(f, f < 10 ? 1 : 0).c_str(), unit);
}

}  // namespace

void IdentityGenerator::Draw(CQelPainter* painter) {
  DrawEllipse(painter);
  DrawCaption(painter, BlockNumberText(c).c_str(), kInkBlack);
}

void SinGenerator::Draw(CQelPainter* painter) {
  DrawEllipse(painter);
  SelectCurvePen(painter);
  HDC dc = painter->dc;
  for (int i = 0; i <= width - 17; ++i) {
    const int px = x + kSketchInset + i;
    const int py = y + 20 - static_cast<int>(std::trunc(-10 * trig::Sin(0.3 * i)));
    if (i == 0)
      MoveToEx(dc, px, py, nullptr);
    else
      LineTo(dc, px, py);
  }
  DrawTextCentred(dc, x + width / 2, y + 32, FrequencyLabel(frequency), kInkBlack);
}

void MeanderGenerator::Draw(CQelPainter* painter) {
  DrawEllipse(painter);
  SelectCurvePen(painter);
  HDC dc = painter->dc;
  const SketchLevels levels(*this);
  const int first = levels.first, second = levels.second;
  const int stride = repeat ? 5 : 10;
  const int end = x + width - kSketchInset;
  int b = x + kSketchInset;
  MoveToEx(dc, b, first, nullptr);
  for (;;) {
    b += stride;
    LineTo(dc, b, first);
    if (b >= end) break;
    LineTo(dc, b, second);
    b += stride;
    LineTo(dc, b, second);
    if (b >= end || (!repeat && t2 <= 0)) break;
    LineTo(dc, b, first);
    if (!repeat) break;
  }
  if (!repeat) LineTo(dc, end, t2 > 0 ? first : second);
}

void TriangleGenerator::Draw(CQelPainter* painter) {
  DrawEllipse(painter);
  SelectCurvePen(painter);
  HDC dc = painter->dc;
  const SketchLevels levels(*this);
  const int start = levels.first, other = levels.second;
  double period = t1 + t2;
  if (period == 0) period = kTrianglePeriod;
  const int x0 = x + (width - kTriangleSpan) / 2;
  // The rise takes the first half-period's share of each 12-pixel period.
  const int rise = PixelOf(std::trunc(t1 * kTrianglePeriod / period));
  MoveToEx(dc, x0, start, nullptr);
  for (int o = x0; o < x0 + kTriangleSpan;) {
    LineTo(dc, o + rise, other);
    if (!repeat && t2 <= 0) break;
    o += kTrianglePeriod;
    LineTo(dc, o, start);
    if (!repeat) break;
  }
  if (!repeat) LineTo(dc, x0 + kTriangleSpan, t2 <= 0 ? other : start);
}

void NoiseGenerator::Draw(CQelPainter* painter) {
  DrawEllipse(painter);
  SelectCurvePen(painter);
  HDC dc = painter->dc;
  const int c = y + height / 2;
  RandSequence sketch(kNoiseSketchSeed);
  MoveToEx(dc, x + kSketchInset, c, nullptr);
  for (int i = x + kSketchInset; i <= x + width - 9; ++i)
    LineTo(dc, i, c - kSketchSwing + sketch.Next() * 2 * kSketchSwing / kRandMax);
}

}  // namespace blk
