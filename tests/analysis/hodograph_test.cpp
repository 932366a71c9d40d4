// Hodograph, harmonic balance and conclusions against Octave's zero-pole-gain forms and margins and
// numpy's describing functions (tools/gen_frequency_reference.*), and the clipping of the plane.
#include "analysis/hodograph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "model/format.h"
#include "model/nonlinearity.h"
#include "model/root_forms.h"
#include "model/text.h"
#include "support/fixtures.h"
#include "support/frequency_checks.h"
#include "support/reference_data.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Hodograph is not copyable; compute into a caller's object.
void ComputeInto(Hodograph& h, const TransferFunction& w, bool popov) {
  ZeroPoleForm form;
  form.AssignTransferFunction(w);
  ASSERT_TRUE(h.Calculate(form, popov));
  EXPECT_EQ(form.numerator.roots, nullptr);  // consumed
  EXPECT_EQ(form.denominator.roots, nullptr);
}

Nonlinearity Make(int32_t kind, std::initializer_list<double> values) {
  Nonlinearity f;
  std::vector<double> v(values);
  f.Set(kind, v.data(), static_cast<int>(v.size()));
  return f;
}

// W(jω) from Octave's zeros, poles and gain.
std::complex<double> ZpkAt(const std::string& name, double omega) {
  const std::complex<double> s(0.0, omega);
  std::complex<double> w = FrequencyOctave().Get("hodo." + name + ".gain").at(0);
  const std::vector<double>& z = FrequencyOctave().Get("hodo." + name + ".zeros");
  const std::vector<double>& p = FrequencyOctave().Get("hodo." + name + ".poles");
  for (size_t i = 0; i + 1 < z.size(); i += 2) w *= s - std::complex<double>(z[i], z[i + 1]);
  for (size_t i = 0; i + 1 < p.size(); i += 2) w /= s - std::complex<double>(p[i], p[i + 1]);
  return w;
}

// The number after `key` in a conclusion line.
double NumberAfter(const std::u16string& text, const std::u16string& key, size_t from = 0) {
  size_t at = text.find(key, from);
  if (at == std::u16string::npos) return NAN;
  std::string digits;
  for (size_t i = at + key.size(); i < text.size() && (std::isdigit(text[i]) || text[i] == '.' || text[i] == '-'); ++i)
    digits += static_cast<char>(text[i]);
  return std::stod(digits);
}

void SetPoint(HodographItem& item, double re, double im, double omega) {
  item = HodographItem{std::hypot(re, im), std::atan2(im, re), omega};
}

}  // namespace

// Point counts (the adaptive step reproduced by the loop itself), the range of ω and smoothness.
TEST(Hodograph, PointCountsAndSmoothness) {
  struct Case {
    const char* name;
    TransferFunction w;
    int64_t count;
    int64_t slack;  // pow differs in the last bit between C libraries, which may move one point
  } const cases[] = {
      {"gain", TransferFunction(3.0), 23, 0},
      {"lag", TransferFunction(Polynomial({1}), Polynomial({1, 1})), 76, 1},
      {"osc", TransferFunction(Polynomial({1}), Polynomial({4.25, 1, 1})), 148, 1},
  };
  for (const Case& c : cases) {
    Hodograph h;
    ComputeInto(h, c.w, false);
    EXPECT_NEAR(h.count, c.count, c.slack) << c.name;
    ASSERT_GT(h.count, 1) << c.name;
    EXPECT_DOUBLE_EQ(h.items[0].frequency, 0.001) << c.name;
    EXPECT_LT(h.items[h.count - 1].frequency, 1e8) << c.name;
    for (int64_t i = 1; i < h.count; ++i) {
      const HodographItem& a = h.items[i - 1];
      const HodographItem& b = h.items[i];
      EXPECT_LT(std::fabs(b.phase - a.phase), 3 * kPi / 180) << c.name << " point " << i;
      EXPECT_LT(std::fabs(b.amplitude - a.amplitude) / std::max(1.0, std::fabs(a.amplitude)), 0.2)
          << c.name << " point " << i;
      EXPECT_GT(b.frequency, a.frequency) << c.name << " point " << i;
    }
  }
}

// Plain and Popov points at their own ω equal Octave's zero-pole-gain form (A e^(jφ) against W(jω)
// or Re W + jω Im W). 1e-10: the roots of both sides agree to about 1e-15, products of a few
// factors keep that far below the tolerance.
TEST(Hodograph, PointsEqualOctaveZeroPoleForm) {
  struct Case {
    const char* name;
    TransferFunction w;
  } const cases[] = {
      {"gain", TransferFunction(3.0)},
      {"lag", TransferFunction(Polynomial({1}), Polynomial({1, 1}))},
      {"osc", TransferFunction(Polynomial({1}), Polynomial({4.25, 1, 1}))},
      {"mixed", TransferFunction(Polynomial({2, 1}), Polynomial({0, 5, 6, 1}))},
      {"lead", TransferFunction(Polynomial({3, 1, 2}), Polynomial({1, 3, 3, 1}))},
  };
  ASSERT_TRUE(FrequencyOctave().Has("hodo.lag.poles"));
  for (const Case& c : cases) {
    for (bool popov : {false, true}) {
      Hodograph h;
      ComputeInto(h, c.w, popov);
      for (int64_t i = 0; i < h.count; ++i) {
        const HodographItem& item = h.items[i];
        const std::complex<double> plain = ZpkAt(c.name, item.frequency);
        std::complex<double> expected = plain;
        // The Popov form scales the quadrature part by ω, and with it the absolute error that the
        // sine of the summed phase carries (about |W|·1e-16): its scale is ω|W| where that is larger.
        double scale = std::abs(plain);
        if (popov) {
          expected = {plain.real(), item.frequency * plain.imag()};
          scale = std::max(std::abs(expected), item.frequency * std::abs(plain));
        }
        const std::complex<double> actual = std::polar(1.0, item.phase) * item.amplitude;
        EXPECT_LE(std::abs(actual - expected), 1e-10 * scale)
            << c.name << (popov ? " popov" : " plain") << " point " << i << " ω " << item.frequency;
      }
    }
  }
}

// The raw phase of a second-order pole pair starts near -2π and stays continuous through ω = 2.
TEST(Hodograph, NoWholeTurnAtResonance) {
  Hodograph h;
  ComputeInto(h, TransferFunction(Polynomial({1}), Polynomial({4.25, 1, 1})), false);
  EXPECT_NEAR(h.items[0].phase, -2 * kPi, 0.01);  // the first point is not unwrapped
  for (int64_t i = 1; i < h.count; ++i) {
    if (h.items[i - 1].frequency < 2 && h.items[i].frequency >= 2) {
      EXPECT_LT(std::fabs(h.items[i].phase - h.items[i - 1].phase), 3 * kPi / 180);
    }
  }
  // A negative gain keeps its sign in the amplitude.
  Hodograph negative;
  ComputeInto(negative, TransferFunction(-2.0), false);
  EXPECT_EQ(negative.items[0].amplitude, -2.0);
}

TEST(EKKU, RelayCountsAndNegativeRealAxis) {
  Nonlinearity relay = Make(Nonlinearity::kRelay, {-1, 1, 0});
  EKKU e;
  ASSERT_TRUE(e.Calculate(&relay, 0.0));
  ASSERT_EQ(e.count, 6571);
  ASSERT_EQ(e.count, FrequencyScipy().Get("ekku.count").at(0));
  int64_t fine = 0;
  for (int64_t i = 0; i < e.count; ++i) {
    const EKKUItem& p = e.items[i];
    if (p.amplitude <= 40) ++fine;
    // The relay switches at the first 1° sample past zero: re within 0.2 %.
    EXPECT_NEAR(p.re, -kPi * p.amplitude / 4, 0.002 * kPi * p.amplitude / 4) << "A " << p.amplitude;
    EXPECT_LT(std::fabs(p.im), 0.01 * kPi * p.amplitude / 4) << "A " << p.amplitude;
  }
  EXPECT_EQ(fine, 6457);
}

// A saturation biased by a steady input: while the swing stays within the linear part the element
// is its gain exactly, so -1/N(A) stands still at -1/k, and the loop 30/(s(0.5s+1)(0.1s+1)) has its
// one oscillation where the saturation cuts in. Counting 0° and 360° both turned the steady part
// into a false first harmonic (a made-up oscillation at ω=7.07, amplitude 0.0008).
TEST(EKKU, SteadyInputAddsNoHarmonic) {
  Nonlinearity saturation = Make(Nonlinearity::kSaturation, {1, -1, 1});
  HodoCustomData data;
  ComputeInto(data.hodograph, TransferFunction(Polynomial({30}), Polynomial({0, 1, 0.6, 0.05})), false);
  ASSERT_TRUE(data.ekku.Calculate(&saturation, 0.05));
  int64_t linear = 0;
  for (int64_t i = 0; i < data.ekku.count; ++i) {
    const EKKUItem& p = data.ekku.items[i];
    if (p.amplitude > 0.9) continue;
    ++linear;
    EXPECT_NEAR(p.re, -1.0, 1e-9) << "A " << p.amplitude;
    EXPECT_NEAR(p.im, 0.0, 1e-9) << "A " << p.amplitude;
  }
  EXPECT_GT(linear, 1000);
  char16_t out[4096];
  ASSERT_EQ(data.GetConclusion(u"W", out), out);
  const std::u16string text(out);
  EXPECT_EQ(text.find(u"\r\n"), text.size() - 2) << Utf8(out);  // one oscillation only
  EXPECT_GT(NumberAfter(text, u"Ампл.="), 0.95) << Utf8(out);
  EXPECT_NEAR(NumberAfter(text, u"ω="), std::sqrt(20.0), 0.1) << Utf8(out);  // phase crossover 1/√0.05
}

// Saturation, dead zone and hysteresis relay against the describing functions.
TEST(EKKU, DescribingFunctionsOfNumpy) {
  struct Case {
    const char* name;
    Nonlinearity f;
    bool switches;
  } cases[] = {
      {"sat", Make(Nonlinearity::kSaturation, {2, -1, 1}), false},
      {"dz", Make(Nonlinearity::kDeadZone, {-0.5, 0.5, 1.5}), false},
      {"hys", Make(Nonlinearity::kHysteresisRelay, {-1, 1, -0.3, 0.3}), true},
  };
  for (Case& c : cases) {
    EKKU e;
    ASSERT_TRUE(e.Calculate(&c.f, 0.0));
    const std::string key = std::string("ekku.") + c.name;
    const std::vector<double>& amplitudes = FrequencyScipy().Get(key + ".A");
    const std::vector<double>& re = FrequencyScipy().Get(key + ".re");
    const std::vector<double>& im = FrequencyScipy().Get(key + ".im");
    ASSERT_FALSE(amplitudes.empty()) << c.name;
    size_t found = 0;
    for (size_t k = 0; k < amplitudes.size(); ++k) {
      for (int64_t i = 0; i < e.count; ++i) {
        if (e.items[i].amplitude != amplitudes[k]) continue;  // the same products in every build
        ++found;
        const std::complex<double> expected(re[k], im[k]);
        const std::complex<double> actual(e.items[i].re, e.items[i].im);
        if (c.switches) {
          // A switching element switches at the first of the 1° samples past its threshold: the
          // magnitude holds within 1 %, the angle within that degree.
          EXPECT_NEAR(std::abs(actual), std::abs(expected), 0.01 * std::abs(expected)) << c.name << " A " << amplitudes[k];
          EXPECT_LE(std::fabs(std::arg(actual / expected)), kPi / 180) << c.name << " A " << amplitudes[k];
        } else {
          EXPECT_LE(std::abs(actual - expected), 0.01 * std::abs(expected)) << c.name << " A " << amplitudes[k];
        }
      }
    }
    EXPECT_EQ(found, amplitudes.size()) << c.name;
  }
}

// A relay in the loop 1/(s(s+1)(s+2)): one stable oscillation near Octave's phase crossover with the
// describing-function amplitude 4/(π Gm); 2.5 % covers the 1° sampling of the relay's switching.
TEST(Conclusion, RelayOscillationAgainstOctaveMargin) {
  HodoCustomData data;
  ComputeInto(data.hodograph, TransferFunction(Polynomial({1}), Polynomial({0, 2, 3, 1})), false);
  Nonlinearity relay = Make(Nonlinearity::kRelay, {-1, 1, 0});
  data.ekku.Calculate(&relay, 0.0);
  char16_t out[4096];
  ASSERT_EQ(data.GetConclusion(u"A - B", out), out);
  const std::u16string text(out);
  EXPECT_EQ(text.find(u"График A - B: Устойчивые колебания: ω="), 0u) << Utf8(out);
  EXPECT_EQ(text.find(u"\r\n"), text.size() - 2);  // one line
  const std::vector<double>& margin = FrequencyOctave().Get("margin.relay");
  ASSERT_EQ(margin.size(), 2u);
  const double omega = NumberAfter(text, u"ω="), amplitude = NumberAfter(text, u"Ампл.=");
  EXPECT_NEAR(omega, margin[1], 0.025 * margin[1]);
  EXPECT_NEAR(NumberAfter(text, u"сек ("), omega / (2 * kPi), 0.006);
  EXPECT_NEAR(amplitude, 4 / (kPi * margin[0]), 0.025 * 4 / (kPi * margin[0]));
}

// Hand-made curves: two crossings in opposite directions, and a zigzag cut at 4095 characters.
TEST(Conclusion, CrossingDirectionsAndCut) {
  HodoCustomData data;
  data.hodograph.Add({});
  data.hodograph.Add({});
  SetPoint(data.hodograph.items[0], -1, 0.5, 1.0);
  SetPoint(data.hodograph.items[1], -1, -0.5, 3.0);
  const double ekku[][2] = {{-2, 0.2}, {0, 0.2}, {0, -0.2}, {-2, -0.2}};
  for (int i = 0; i < 4; ++i) data.ekku.Add(EKKUItem{ekku[i][0], ekku[i][1], 1.0 + i});
  char16_t out[4096];
  ASSERT_TRUE(data.GetConclusion(nullptr, out));
  std::u16string text(out);
  const size_t second = text.find(u"\r\n") + 2;
  EXPECT_NE(text.find(u"Неустойчивые"), std::u16string::npos) << Utf8(out);
  EXPECT_NE(text.find(u": Устойчивые"), std::u16string::npos) << Utf8(out);
  EXPECT_EQ(text.find(u"\r\n", second), text.size() - 2);  // exactly two lines
  EXPECT_NEAR(NumberAfter(text, u"ω="), 1.0 + 2.0 * 0.3, 0.006);  // t = 0.3 along the hodograph
  EXPECT_NEAR(NumberAfter(text, u"Ампл.="), 1.5, 1e-4);

  HodoCustomData zigzag;
  zigzag.hodograph.Add({});
  zigzag.hodograph.Add({});
  SetPoint(zigzag.hodograph.items[0], -1, 10, 1.0);
  SetPoint(zigzag.hodograph.items[1], -1, -10, 2.0);
  for (int i = 0; i < 200; ++i) zigzag.ekku.Add(EKKUItem{i % 2 ? -2.0 : 0.0, 9.0 - 0.09 * i, 1.0});
  ASSERT_TRUE(zigzag.GetConclusion(u"long name", out));
  EXPECT_EQ(StringLength(out), 4095u);

  // A large amplitude in its shortest text: in its four decimals it was cut into another number.
  for (int64_t i = 0; i < data.ekku.count; ++i) data.ekku.items[i].amplitude = 1e300;
  ASSERT_TRUE(data.GetConclusion(nullptr, out));
  EXPECT_NE(std::u16string(out).find(u"Ампл.=1e+300\r\n"), std::u16string::npos) << Utf8(out);
}

// Popov for 1/(s+1)³ (Octave: gain margin 8): the line exists below the margin, not above.
TEST(Conclusion, PopovVerdictAroundGainMargin) {
  EXPECT_NEAR(FrequencyOctave().Get("margin.popov").at(0), 8.0, 1e-9);
  struct Case {
    double k;
    const char16_t* verdict;
    bool line;
  } const cases[] = {{7.2, u"Прямую Попопа провести возможно - система может быть устойчивой", true},
                     {8.8, u"Прямую Попопа провести невозможно - система НЕУСТОЙЧИВАЯ", false}};
  for (const Case& c : cases) {
    HodoCustomData data;
    ComputeInto(data.hodograph, TransferFunction(Polynomial({1}), Polynomial({1, 3, 3, 1})), true);
    data.popovBound = c.k;
    char16_t out[4096];
    ASSERT_TRUE(data.GetConclusion(u"x", out)) << c.k;
    const std::u16string text(out);
    EXPECT_NE(text.find(c.verdict), std::u16string::npos) << c.k << " " << Utf8(out);
    EXPECT_NE(text.find(FormatString(u"(%0.3f; j0)", -1 / c.k)), std::u16string::npos) << Utf8(out);
    EXPECT_EQ(data.popovLineAngle < 10, c.line) << c.k;
  }
}

// The span limit is π + 0.001: exactly half a turn still gives a line, π + 0.002 does not.
TEST(Conclusion, PopovSpanLimit) {
  for (double extra : {0.0, 0.002}) {
    HodoCustomData data;
    data.popovBound = 1.0;  // P = -1
    data.hodograph.Add({});
    data.hodograph.Add({});
    SetPoint(data.hodograph.items[0], -1 + std::cos(kPi / 2), std::sin(kPi / 2), 1);
    SetPoint(data.hodograph.items[1], -1 + std::cos(-kPi / 2 - extra), std::sin(-kPi / 2 - extra), 2);
    char16_t out[4096];
    data.GetConclusion(u"", out);
    EXPECT_EQ(data.popovLineAngle < 10, extra == 0.0) << extra;
  }
  // No -1/Wнч(A) points and no bound: no text.
  HodoCustomData plain;
  char16_t out[4096];
  EXPECT_EQ(plain.GetConclusion(u"x", out), nullptr);
}

TEST(HodographPlane, ClipSegmentCases) {
  struct Case {
    const char* name;
    double x0, y0, x1, y1;
    bool shows;
    double ex0, ey0, ex1, ey1;
  } const cases[] = {
      {"inside", 10, 10, 90, 40, true, 10, 10, 90, 40},
      {"outside", -10, -10, -5, 200, false, 0, 0, 0, 0},
      {"through", -100, 25, 200, 25, true, 0, 25, 100, 25},
      {"one end out", 50, 25, 50, 1e300, true, 50, 25, 50, 50},
      {"diagonal", -50, -50, 150, 150, true, 0, 0, 50, 50},
      {"huge both", -1e200, 25, 1e200, 25, true, 0, 25, 100, 25},
      {"nan", 0, NAN, 10, 10, false, 0, 0, 0, 0},
      {"infinite", 0, 0, INFINITY, 10, false, 0, 0, 0, 0},
      {"point inside", 5, 5, 5, 5, true, 5, 5, 5, 5},
      {"point outside", 500, 5, 500, 5, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    ASSERT_EQ(ClipSegment(x0, y0, x1, y1, 0, 0, 100, 50), c.shows) << c.name;
    if (!c.shows) continue;
    EXPECT_NEAR(x0, c.ex0, 1e-9) << c.name;
    EXPECT_NEAR(y0, c.ey0, 1e-9) << c.name;
    EXPECT_NEAR(x1, c.ex1, 1e-9) << c.name;
    EXPECT_NEAR(y1, c.ey1, 1e-9) << c.name;
  }
}

// An integrator at ω = 0.001 lies 1000 units away: at 200 pixels per unit far beyond any int; the
// mapped segment is clipped to the picture first.
TEST(HodographPlane, FarPointsAreClippedBeforeConversion) {
  HodographPlane plane;
  plane.width = 400;
  plane.height = 300;
  EXPECT_EQ(plane.X(0), 200);
  EXPECT_EQ(plane.Y(0), 150);
  EXPECT_EQ(plane.X(-1), 0);
  PicturePoint out[2];
  ASSERT_TRUE(MapPlaneSegment(plane, -1e-3, -1e9, 0.5, 0.5, 8, out));
  EXPECT_EQ(out[1].x, 300);
  EXPECT_EQ(out[1].y, 50);
  EXPECT_GE(out[0].y, -8);
  EXPECT_LE(out[0].y, 308);
  EXPECT_FALSE(MapPlaneSegment(plane, 1e30, 1e30, 2e30, 1e30, 8, out));
  EXPECT_FALSE(MapPlaneSegment(plane, NAN, 0, 0, 0, 8, out));
  PicturePoint p;
  EXPECT_FALSE(MapPlanePoint(plane, -1 / 1e-20, 0, 8, p));  // the Popov point of a tiny bound
  ASSERT_TRUE(MapPlanePoint(plane, -1, 0, 8, p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 150);
}
