// Log frequency response data against scipy's freqresp and Octave's bode
// (tools/gen_frequency_reference.*): columns, units, negative and zero gains, ranges, cursor texts
// and the table.
#include "analysis/lfr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/limits.h"
#include "analysis/plot_helpers.h"
#include "model/root_forms.h"
#include "model/stream.h"
#include "support/fixtures.h"
#include "support/frequency_checks.h"
#include "support/reference_data.h"

namespace {

constexpr double kPiRad = 3.141592653589793;

// LfrResponse and WSCustomData take the zero-pole form, so each test converts its polynomial ratio
// here first. Coefficients run from the constant term upward: {0, 0, 1} is s², and {3, 1} is 3 +
// s.
ZeroPoleForm Form(const TransferFunction& w) {
  ZeroPoleForm form;
  form.AssignTransferFunction(w);
  return form;
}

// A curve list owned by the test.
struct LfrCurves {
  // Plots passed to Add belong to this list, so the pointers it returns are valid only while the
  // LfrCurves object lives.
  ~LfrCurves() { DeleteCircuitPlots(first); }
  CircuitPlot* Add(const TransferFunction& w, const char16_t* name) {
    auto* plot = new CircuitPlot;
    ZeroPoleForm form = Form(w);
    plot->SetData(new WSCustomData(form));
    plot->SetNameText(name);
    // Walking the address of each link lets the first curve need no special case. Appending at the
    // end keeps the order of the Add calls, which the tests rely on: it sets the order of the
    // table's columns and which curve the next one's phase is unwrapped from.
    CircuitPlot** end = &first;
    while (*end) end = &(*end)->next;
    *end = plot;
    return plot;
  }
  CircuitPlot* first = nullptr;
};

// Phases equal modulo whole turns.
double TurnDifference(double a, double b) { return std::remainder(a - b, 360.0); }

// Splits the written text at each \r\n. A terminator after the last row adds no empty row, because
// the loop stops once the position reaches the end of the text, so the row count is the header
// plus one per column.
std::vector<std::u16string> Rows(CMemoryStream& stream) {
  const std::u16string all = StreamText(stream);
  std::vector<std::u16string> rows;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find(u"\r\n", at);
    // A last row without a terminator still counts; the position then passes the end and the loop
    // stops.
    if (end == std::u16string::npos) end = all.size();
    rows.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return rows;
}

// Empty cells are kept: a row with n tabs gives n + 1 cells, so "1\t\t" gives "1" and two empty
// strings.
std::vector<std::u16string> RowCells(const std::u16string& row) {
  std::vector<std::u16string> cells;
  size_t at = 0;
  for (size_t tab; (tab = row.find(u'\t', at)) != std::u16string::npos; at = tab + 1) cells.push_back(row.substr(at, tab - at));
  cells.push_back(row.substr(at));
  return cells;
}

// std::stod throws on text without a number, so this suits only cells that must hold a value.
double Number(const std::u16string& cell) { return std::stod(Utf8(cell)); }

}  // namespace

TEST(Lfr, LagAtOneRadianPerSecond) {
  // 1/(1 + s) at ω = 1 has amplitude 1/√2 and phase -45°, which makes each unit easy to check by
  // hand: 20·lg(0.7071) = -3.0103 dB.
  ZeroPoleForm lag = Form(TransferFunction(Polynomial({1}), Polynomial({1, 1})));
  double amplitude, phase;
  ASSERT_TRUE(LfrResponse(lag, 1.0, amplitude, phase));
  // The reference holds the pair of decibels and degrees, in that order.
  const std::vector<double>& bode = FrequencyOctave().Get("bode.lag.1");
  ASSERT_EQ(bode.size(), 2u);
  EXPECT_NEAR(LfrAmplitudeInUnit(amplitude, LFR_DECIBEL), bode[0], 1e-9);
  EXPECT_NEAR(LfrAmplitudeInUnit(amplitude, LFR_DECIBEL), -3.0103, 1e-4);
  // The power decibel is 10·lg of the amplitude, half of the usual 20·lg, hence -1.505 here.
  EXPECT_NEAR(LfrAmplitudeInUnit(amplitude, LFR_POWER_DECIBEL), bode[0] / 2, 1e-9);
  EXPECT_NEAR(LfrAmplitudeInUnit(amplitude, LFR_PLAIN), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(phase * 180 / kPiRad, bode[1], 1e-9);
}

// 1000 columns of a 1000-pixel window: the column frequencies and both curves (one delayed, one of
// negative gain) equal scipy within 1e-9 dB and 1e-9° modulo whole turns.
TEST(Lfr, ThousandColumnsEqualScipy) {
  struct Curve {
    const char* name;
    TransferFunction w;
  } const curves[] = {
      {"lfr.band", TransferFunction(Polynomial({3, 1}), Polynomial({4, 0.4, 1}), 0.1)},
      {"lfr.neg", TransferFunction(Polynomial({-2}), Polynomial({1, 1}))},
  };
  const std::vector<double>& w = FrequencyScipy().Get("lfr.w");
  ASSERT_EQ(w.size(), 1000u);
  LfrColumns columns;
  // The tolerance is relative because the frequencies span several decades; a fixed one would be
  // too loose at the low end or too tight at the high end.
  for (int i = 0; i < 1000; ++i) EXPECT_NEAR(columns.Frequency(i), w[i], 1e-14 * w[i]) << i;
  for (const Curve& c : curves) {
    ZeroPoleForm form = Form(c.w);
    const std::vector<double>& db = FrequencyScipy().Get(std::string(c.name) + ".db");
    const std::vector<double>& deg = FrequencyScipy().Get(std::string(c.name) + ".deg");
    ASSERT_EQ(db.size(), 1000u) << c.name;
    for (int i = 0; i < 1000; ++i) {
      double amplitude, phase;
      ASSERT_TRUE(LfrResponse(form, columns.Frequency(i), amplitude, phase)) << c.name << " column " << i;
      EXPECT_NEAR(LfrAmplitudeInUnit(amplitude, LFR_DECIBEL), db[i], 1e-9) << c.name << " column " << i;
      // LfrResponse answers in radians and the reference is in degrees. Whole turns are dropped
      // because either side may choose another branch: 180° and -180° count as equal.
      EXPECT_NEAR(TurnDifference(phase * 180 / kPiRad, deg[i]), 0.0, 1e-9) << c.name << " column " << i;
    }
  }
}

// A negative gain: |A| and π added, as Octave's bode shows it (once the logarithm of a negative).
TEST(Lfr, NegativeGainEqualsOctaveBode) {
  ZeroPoleForm form = Form(TransferFunction(Polynomial({-2}), Polynomial({1, 1})));
  const std::vector<double>& w = FrequencyOctave().Get("bode.neg.w");
  const std::vector<double>& db = FrequencyOctave().Get("bode.neg.db");
  const std::vector<double>& deg = FrequencyOctave().Get("bode.neg.deg");
  ASSERT_EQ(w.size(), 12u);
  for (size_t i = 0; i < w.size(); ++i) {
    double amplitude, phase;
    ASSERT_TRUE(LfrResponse(form, w[i], amplitude, phase));
    EXPECT_NEAR(LfrAmplitudeInUnit(amplitude, LFR_DECIBEL), db[i], 1e-9) << i;
    EXPECT_NEAR(TurnDifference(phase * 180 / kPiRad, deg[i]), 0.0, 1e-9) << i;
  }
}

// The table of two curves in rad/s and in Hz: header, 1000 rows, numbers as "%f".
TEST(Lfr, TableRowsInBothFrequencyUnits) {
  LfrCurves curves;
  curves.Add(TransferFunction(Polynomial({3, 1}), Polynomial({4, 0.4, 1}), 0.1), u"A - B");
  // A null name must leave the header with an empty name, seen below as the two spaces in "Амл.
  // [дБ]".
  curves.Add(TransferFunction(Polynomial({-2}), Polynomial({1, 1})), nullptr);
  const std::vector<double>& w = FrequencyScipy().Get("lfr.w");
  const std::vector<double>& db = FrequencyScipy().Get("lfr.band.db");
  for (int unit : {LFR_RAD_PER_SECOND, LFR_HERTZ}) {
    CMemoryStream stream;
    ASSERT_TRUE(WriteLfrTable(&stream, curves.first, LfrColumns{}, unit, LFR_DECIBEL, LFR_DEGREES));
    std::vector<std::u16string> rows = Rows(stream);
    ASSERT_EQ(rows.size(), 1001u) << unit;
    EXPECT_EQ(rows[0], std::u16string(unit == LFR_HERTZ ? u"f [Гц]" : u"f [рад/сек]") +
                           u"\tАмл. A - B [дБ]\tФаза A - B [°]\tАмл.  [дБ]\tФаза  [°]");
    for (size_t i = 1; i < rows.size(); ++i) {
      std::vector<std::u16string> cells = RowCells(rows[i]);
      ASSERT_EQ(cells.size(), 5u) << i;
      // Only the frequency column depends on the unit. The rows stay at the same angular
      // frequencies, so the amplitudes are compared with the same reference in both passes.
      const double f = unit == LFR_HERTZ ? w[i - 1] / (2 * kPiRad) : w[i - 1];
      // "%f" writes six decimals, so a cell may differ from its value by half of the last one,
      // 5e-7.
      EXPECT_NEAR(Number(cells[0]), f, 5e-7) << i;
      EXPECT_NEAR(Number(cells[1]), db[i - 1], 5e-7) << i;
    }
  }
  CMemoryStream radians;
  ASSERT_TRUE(WriteLfrTable(&radians, curves.first, LfrColumns{-1, 1, 3}, 0, LFR_PLAIN, LFR_RADIANS));
  EXPECT_EQ(Rows(radians)[0], u"f [рад/сек]\tАмл. A - B [ед.]\tФаза A - B [рад]\tАмл.  [ед.]\tФаза  [рад]");
}

// W = 0 (what the solver answers after reporting a failure): no value anywhere, "\t\t" in the
// table, no part in the ranges, an empty cursor text.
TEST(Lfr, ZeroResponseHasNoColumn) {
  LfrCurves curves;
  CircuitPlot* zero = curves.Add(TransferFunction(0.0), u"z");
  double amplitude, phase;
  EXPECT_FALSE(LfrResponse(static_cast<WSCustomData*>(zero->data)->form, 1.0, amplitude, phase));
  LfrRanges ranges;
  ASSERT_TRUE(LfrRecalculate(curves.first, LfrColumns{}, LFR_DECIBEL, ranges));
  // No column has a value, so the ranges come out as the plain defaults, 0 to 1 and -π/2 to 0, and
  // still have a width to draw in.
  EXPECT_EQ(ranges.amplitudeLow, 0.0);
  EXPECT_EQ(ranges.amplitudeHigh, 1.0);
  EXPECT_EQ(ranges.phaseLow, -kPiRad / 2);
  EXPECT_EQ(ranges.phaseHigh, 0.0);
  CMemoryStream stream;
  ASSERT_TRUE(WriteLfrTable(&stream, curves.first, LfrColumns{-2, 5, 2}, 0, 0, 0));
  std::vector<std::u16string> rows = Rows(stream);
  ASSERT_EQ(rows.size(), 3u);
  // Cutting at the first tab drops the frequency, which is still written; the amplitude and phase
  // cells after it are empty.
  EXPECT_EQ(rows[1].substr(rows[1].find(u'\t')), u"\t\t");
  char16_t text[256] = u"old";
  // The old text and the 7 are markers: a response without a value must clear the text but leave
  // the amplitude stored in the plot untouched.
  zero->cursorAmplitude = 7;
  LfrCursorCurve(zero, 1.0, LFR_DECIBEL, LFR_DEGREES, text);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(zero->cursorAmplitude, 7);
}

TEST(Lfr, RangesOfAGainAndUnwrappingAcrossCurves) {
  LfrCurves one;
  one.Add(TransferFunction(1.0), u"k");
  LfrRanges ranges;
  ASSERT_TRUE(LfrRecalculate(one.first, LfrColumns{}, LFR_DECIBEL, ranges));
  // A gain of 1 is 0 dB with phase 0 in every column, yet the ranges still reach 1 and -π/2: flat
  // data does not shrink them to nothing.
  EXPECT_EQ(ranges.amplitudeHigh, 1.0);
  EXPECT_EQ(ranges.phaseLow, -kPiRad / 2);
  // Without columns there is nothing to compute, and the call reports failure.
  EXPECT_FALSE(LfrRecalculate(one.first, LfrColumns{-2, 5, 0}, LFR_DECIBEL, ranges));

  // A double integrator (raw phase -π: two roots at the origin, π/2 each), then a lag unwrapped
  // from the first curve's last column.
  LfrCurves two;
  two.Add(TransferFunction(Polynomial({1}), Polynomial({0, 0, 1})), u"a");
  two.Add(TransferFunction(Polynomial({1}), Polynomial({1, 1})), u"b");
  ASSERT_TRUE(LfrRecalculate(two.first, LfrColumns{-2, 5, 50}, LFR_DECIBEL, ranges));
  // The first curve stays at -π. The lag starts just below 0, less than π away from that, so it is
  // not moved by a turn; otherwise the low end would fall to about -2π.
  EXPECT_NEAR(ranges.phaseLow, -kPiRad, 1e-12);
  EXPECT_EQ(ranges.phaseHigh, 0.0);
  // The amplitude of 1/s² is 1/ω², or -40·lg(ω) dB, so the peak lies in the first column, the
  // lowest frequency.
  EXPECT_NEAR(ranges.amplitudeHigh, -40 * std::log10(LfrColumns{-2, 5, 50}.Frequency(0)), 1e-9);

  struct Unwrap {
    double phase, previous, expected;
  } const unwraps[] = {{0.1, 0.0, 0.1},
                       {3 * kPiRad, 0.0, kPiRad},
                       {-5 * kPiRad, 0.5, kPiRad},
                       {7.0, 7.0 + 2 * kPiRad, 7.0 + 2 * kPiRad}};
  // The result is the phase shifted by whole turns to lie near the previous one. For -5π after 0.5
  // the candidates are -π, 3.64 away, and π, 2.64 away, so π wins. For 3π after 0 both -π and π
  // are equally near, and π is expected.
  for (const Unwrap& u : unwraps) EXPECT_NEAR(LfrUnwrap(u.phase, u.previous), u.expected, 1e-12) << u.phase;
}

TEST(Lfr, PhaseGridStepsAndMappings) {
  struct Step {
    double span, step;
  } const steps[] = {{0.1, kPiRad / 256}, {0.3, kPiRad / 128}, {0.5, kPiRad / 16},  {3.0, kPiRad / 8},
                     {12.0, kPiRad / 4},   {25.0, kPiRad / 2},  {50.0, kPiRad},       {200, 2 * kPiRad},
                     {800, 10 * kPiRad},   {3000, 100 * kPiRad}, {5000, 500}};
  // Up to a span of 3000 the steps are fractions or multiples of π; the widest span gets a plain
  // round number, 500.
  for (const Step& s : steps) EXPECT_DOUBLE_EQ(LfrPhaseGridStep(s.span), s.step) << s.span;

  EXPECT_EQ(LfrValueY(0, 0, 1, 100), 70);   // 100 - trunc(-0.5) - 30
  EXPECT_EQ(LfrValueY(1, 0, 1, 100), 11);   // 100 - trunc(59.5) - 30
  // Far values are held at ±(2^27 - 1), which fits an int32_t; converting 1e300 directly would be
  // undefined. NaN gives row 0.
  EXPECT_EQ(LfrValueY(1e300, 0, 1, 100), -134217727);
  EXPECT_EQ(LfrValueY(NAN, 0, 1, 100), 0);
  // A view of no width is drawn 1 around its value; any other view as it is.
  struct Drawn {
    double low, high, drawnLow, drawnHigh;
  } const drawn[] = {{3, 3, 2, 4}, {0, 0, -1, 1}, {-2, 5, -2, 5}, {5, -2, 5, -2}};
  for (const Drawn& d : drawn) {
    double low = d.low, high = d.high;
    LfrDrawnRange(low, high);
    EXPECT_EQ(low, d.drawnLow) << d.low;
    EXPECT_EQ(high, d.drawnHigh) << d.low;
  }
  double low = 7, high = 7;
  LfrDrawnRange(low, high);
  // The view 7 to 7 has become 6 to 8, so 7 falls halfway; without the widening the mapping would
  // divide by a zero width.
  EXPECT_EQ(LfrValueY(7, low, high, 100), 41);  // the middle row: 100 - trunc(29.5) - 30
  LfrColumns columns{-2, 5, 700};
  // X takes the decimal logarithm of the frequency. The view from -2 to 5 over 700 pixels gives
  // 100 pixels a decade, and 0 lies two decades in.
  EXPECT_EQ(columns.X(0), 200);
  EXPECT_EQ(columns.X(1e30), 134217727);
}

TEST(Lfr, CursorTexts) {
  char16_t text[256];
  LfrFrequencyText(1.0, LFR_RAD_PER_SECOND, text);
  EXPECT_EQ(std::u16string(text), u"1 [рад/сек]");
  LfrFrequencyText(1.0, LFR_HERTZ, text);
  // 1 rad/s is 1/(2π) = 0.159155 Hz.
  EXPECT_EQ(std::u16string(text), u"0.159155 [Гц]");
  LfrCurves curves;
  CircuitPlot* lag = curves.Add(TransferFunction(Polynomial({1}), Polynomial({1, 1})), u"a");
  LfrCursorCurve(lag, 1.0, LFR_DECIBEL, LFR_DEGREES, text);
  EXPECT_EQ(std::u16string(text), u"-3.010 [дБ]/ -45.00 [°]");
  // The plot keeps the phase in radians even when the text shows degrees.
  EXPECT_NEAR(lag->cursorPhase, -kPiRad / 4, 1e-12);
  LfrCursorCurve(lag, 1.0, LFR_PLAIN, LFR_RADIANS, text);
  EXPECT_EQ(std::u16string(text), u"0.707 [Ед]/ -0.79 [рад]");
  // A large amplitude in its shortest text: in its three decimals it was cut at 255 characters.
  CircuitPlot* huge = curves.Add(TransferFunction(Polynomial({1e300}), Polynomial({1})), u"b");
  LfrCursorCurve(huge, 1.0, LFR_PLAIN, LFR_RADIANS, text);
  EXPECT_EQ(std::u16string(text), u"1e+300 [Ед]/ -0.00 [рад]");
}

namespace {

// The grid lines as the picture drew them counting from 0.
std::vector<double> GridFromZero(double low, double high, double g, int32_t height) {
  std::vector<double> lines;
  auto keep = [&](double v) {
    const int32_t y = LfrValueY(v, low, high, height);
    // Only lines whose row falls in the drawing area count: below the top ten rows and not in the
    // bottom margin.
    if (y > 9 && y <= height - 30) lines.push_back(v);
  };
  std::vector<double> below;
  // Both loops go up to one step past the view and leave the decision to the row test, so rounding
  // at an edge cannot lose a line. Negative multiples are found downward from 0 and then reversed,
  // which keeps the result ascending.
  for (double k = -1; k * g > low - g; --k) below.push_back(k * g);
  for (auto v = below.rbegin(); v != below.rend(); ++v) keep(*v);
  for (double k = 0; k * g < high + g; ++k) keep(k * g);
  return lines;
}

}  // namespace

TEST(Lfr, GridLinesStartInsideTheView) {
  struct View {
    double low, high;
    int32_t height;
  } const views[] = {{-40, 12, 300}, {0, 1, 100}, {-kPiRad, 0, 200}, {3.7, 9.2, 45},
                     {-9.2, -3.7, 41}, {50, 51, 500}, {-0.35, 0.35, 60}, {0, 20, 40}};
  double lines[analysis_limits::kLfrMaxGridLines];
  for (const View& v : views) {
    for (double g : {GetAxisStep(v.high - v.low), LfrPhaseGridStep(v.high - v.low)}) {
      const int n = LfrGridLines(v.low, v.high, g, v.height, lines);
      // The comparison is exact, so LfrGridLines has to produce the same doubles as k·g; adding
      // the step up repeatedly would drift in the last bits.
      EXPECT_EQ(std::vector<double>(lines, lines + n), GridFromZero(v.low, v.high, g, v.height))
          << v.low << " " << v.high << " " << g << " " << v.height;
    }
  }
  // A narrow view far from 0 computes its few lines, not 1e12 on the way.
  const int n = LfrGridLines(1e12, 1e12 + 1, 0.1, 300, lines);
  // A width of 1 at step 0.1 holds 11 lines with both ends, and rounding at an edge may drop one.
  // Doubles near 1e12 are about 1.2e-4 apart, so the 0.01 below leaves ample room.
  ASSERT_GE(n, 10);
  ASSERT_LE(n, 11);
  for (int i = 0; i < n; ++i) EXPECT_GE(lines[i], 1e12 - 0.01) << i;
  // The width here is about ten steps, but at this size the main point is that the count never
  // exceeds the buffer's capacity.
  EXPECT_LE(LfrGridLines(1e300, 1.0000001e300, 1e292, 300, lines), analysis_limits::kLfrMaxGridLines);
  // A zero or NaN step, or an infinite bound, gives no lines; counting by such a step could never
  // reach the end.
  EXPECT_EQ(LfrGridLines(0, 1, 0, 300, lines), 0);
  EXPECT_EQ(LfrGridLines(0, 1, NAN, 300, lines), 0);
  EXPECT_EQ(LfrGridLines(-INFINITY, 1, 0.1, 300, lines), 0);
}
