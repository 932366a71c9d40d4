// Log frequency responses: columns, units, unwrapping, ranges, mappings, cursor texts and table.
#include "analysis/lfr.h"

#include <algorithm>
#include <cmath>

#include "analysis/circuit.h"
#include "analysis/limits.h"
#include "analysis/plot_helpers.h"
#include "analysis/table_number.h"
#include "model/format.h"
#include "model/root_forms.h"
#include "model/stream.h"
#include "model/text.h"

namespace L = analysis_limits;

// Turns W(jω) into what the frequency response window draws and writes. LfrColumns maps a pixel
// column to ω, LfrResponse evaluates a curve there and rejects values that can't be shown, and the
// results then go through unit conversion and, for the ranges, unwrapping. LfrValueY and
// LfrGridLines place values on picture rows, while LfrTable walks the same columns to build text.
// The state shared between calls is the three unit settings and the cursor values that
// LfrCursorCurve leaves in a plot.
int g_lfrFrequencyUnit = LFR_RAD_PER_SECOND;
int g_lfrAmplitudeUnit = LFR_DECIBEL;
int g_lfrPhaseUnit = LFR_DEGREES;

LfrUnits ProgramLfrUnits() { return {g_lfrFrequencyUnit, g_lfrAmplitudeUnit, g_lfrPhaseUnit}; }

// Stores the units without telling the open windows; LFRForm::PublishUnits calls this first and
// then has the other windows reread them.
void SetProgramLfrUnits(const LfrUnits& units) {
  g_lfrFrequencyUnit = units.frequency;
  g_lfrAmplitudeUnit = units.amplitude;
  g_lfrPhaseUnit = units.phase;
}

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kTableDecimals = 6;  // "%f"

int32_t ToPixel(double v) {
  // Converting NaN or a double outside the range of int32_t to an integer is undefined behaviour,
  // so NaN becomes 0 and the rest, infinities included, is clamped first.
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::min(std::max(v, -L::kLargestPixelCoordinate), L::kLargestPixelCoordinate));
}

const WSCustomData* CurveData(const CircuitPlot* plot) { return dynamic_cast<const WSCustomData*>(plot->data); }

const char16_t* AmplitudeUnitText(int unit) {
  return unit == LFR_DECIBEL ? u"дБ" : unit == LFR_POWER_DECIBEL ? u"дБp" : u"Ед";
}

}  // namespace

double LfrColumns::Frequency(int32_t column) const {
  // The 0.5 takes the middle of the column. With the default view (-2 to 5, width 1000) column 500
  // gives 7 · 500.5 / 1000 - 2 = 1.5035, so ω is about 31.9 rad/s. The width must not be 0.
  return std::pow(10.0, (f1 - f0) * (column + 0.5) / width + f0);
}

// In the default view ω = 1 lands on trunc(2 · 1000 / 7 + 0.5) = 286. Equal f0 and f1 give an
// infinity or NaN, which ToPixel absorbs.
int32_t LfrColumns::X(double logOmega) const { return ToPixel(std::trunc((logOmega - f0) * width / (f1 - f0) + 0.5)); }

// The outputs are written before the checks, so after false they must not be used. A = -2 with
// phase 0 comes back as 2 and π. Zero is refused because its logarithm is minus infinity.
bool LfrResponse(const ZeroPoleForm& w, double omega, double& amplitude, double& phase) {
  double response[2];
  w.GetFrequencyResponse(response, omega);
  amplitude = response[0];
  phase = response[1];
  if (!std::isfinite(amplitude) || !std::isfinite(phase) || amplitude == 0.0) return false;
  if (amplitude < 0) {
    amplitude = -amplitude;
    phase += kPi;
  }
  return true;
}

double LfrAmplitudeInUnit(double amplitude, int unit) {
  if (unit == LFR_DECIBEL) return 20.0 * std::log10(amplitude);
  if (unit == LFR_POWER_DECIBEL) return 10.0 * std::log10(amplitude);
  return amplitude;
}

double LfrUnwrap(double phase, double previous) {
  // An infinity would keep the loops below running forever. For finite values, a previous phase of
  // 3.0 and a new one of -3.0 differ by -6, so one turn is added and 3.28 comes back.
  if (!std::isfinite(phase) || !std::isfinite(previous)) return phase;
  while (phase - previous > kPi) phase -= kTwoPi;
  while (phase - previous < -kPi) phase += kTwoPi;
  return phase;
}

int32_t LfrValueY(double v, double low, double high, int32_t height) {
  // For a height of 240 and a view of 0 to 1, low lands on row 210 and high on row 11, which
  // leaves room for the labels underneath and a small margin on top. The ends must differ;
  // LfrDrawnRange sees to that.
  return ToPixel(height - std::trunc((height - 40) * (v - low) / (high - low) - 0.5) - 30);
}

void LfrDrawnRange(double& low, double& high) {
  if (low != high) return;
  low -= 1.0;
  high += 1.0;
}

double LfrPhaseGridStep(double d) {
  struct Band {
    double below;
    double step;
  } static const kBands[] = {
      {kPi / 16, kPi / 256}, {kPi / 8, kPi / 128}, {kPi / 4, kPi / 16}, {kPi, kPi / 8},
      {4 * kPi, kPi / 4},    {8 * kPi, kPi / 2},   {16 * kPi, kPi},     {64 * kPi, 2 * kPi},
      {256 * kPi, 10 * kPi}, {1000 * kPi, 100 * kPi},
  };
  // The bands must stay in ascending order, and their bounds are exclusive: a span of π/2 passes
  // three bands and takes π/8, while exactly π moves on to π/4. Spans from 1000π up use
  // GetAxisStep.
  for (const Band& band : kBands)
    if (d < band.below) return band.step;
  return GetAxisStep(d);
}

int LfrGridLines(double low, double high, double step, int32_t height, double* lines) {
  if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(step) || step <= 0) return 0;
  // Counted from 0, the lines were k·g for k >= 0 while k·g < high + g and for k < 0 while
  // k·g > low - g, kept where the picture shows them: rows reach half a pixel under low and a
  // pixel and a half over high, so k runs over the view widened by two pixels (a whole step on a
  // picture without rows) and a step more on each side.
  const double pixel = height > 40 ? std::fabs(high - low) / (height - 40) : step;
  const double first = std::floor((std::min(low, high) - 2 * pixel) / step) - 1;
  const double last = std::ceil((std::max(low, high) + 2 * pixel) / step) + 1;
  if (!std::isfinite(first) || !std::isfinite(last)) return 0;
  int n = 0;
  double previous = NAN;
  for (double k = first; k <= last && n < L::kLfrMaxGridLines; k = k + 1) {
    if (k == previous) break;  // beyond the doubles' integers: no further distinct lines
    previous = k;
    const double v = k * step;
    if (k >= 0 ? !(v < high + step) : !(v > low - step)) continue;
    const int32_t y = LfrValueY(v, low, high, height);
    if (y > 9 && y <= height - 30) lines[n++] = v;
  }
  return n;
}

bool LfrRecalculate(const CircuitPlot* first, const LfrColumns& columns, int amplitudeUnit, LfrRanges& ranges) {
  if (columns.width <= 0) return false;
  ranges = LfrRanges{};
  double previous = 0.0;
  for (const CircuitPlot* plot = first; plot; plot = plot->next) {
    const WSCustomData* data = CurveData(plot);
    if (!data) continue;
    for (int32_t i = 0; i < columns.width; ++i) {
      double amplitude, phase;
      if (!LfrResponse(data->form, columns.Frequency(i), amplitude, phase)) continue;
      const double f = LfrAmplitudeInUnit(amplitude, amplitudeUnit);
      // The previous phase carries over skipped columns and into the next curve. CurvesAsLines has
      // to unwrap with the same start and order, or the phase curves could leave the range found
      // here.
      phase = LfrUnwrap(phase, previous);
      previous = phase;
      ranges.amplitudeLow = std::min(ranges.amplitudeLow, f);
      ranges.amplitudeHigh = std::max(ranges.amplitudeHigh, f);
      ranges.phaseLow = std::min(ranges.phaseLow, phase);
      ranges.phaseHigh = std::max(ranges.phaseHigh, phase);
    }
  }
  // Both ranges contain 0 from the start, so equal ends mean both are 0, and the results are [0,
  // 1] for the amplitude and [-π/2, 0] for the phase.
  if (ranges.amplitudeHigh == ranges.amplitudeLow) ranges.amplitudeHigh = ranges.amplitudeLow + 1.0;
  if (ranges.phaseHigh == ranges.phaseLow) ranges.phaseLow = -kPi / 2;
  return true;
}

void LfrFrequencyText(double omega, int frequencyUnit, char16_t* text) {
  if (frequencyUnit == LFR_HERTZ)
    FormatText(text, L::kCursorTextChars, u"%g [%s]", omega / kTwoPi, u"Гц");
  else
    FormatText(text, L::kCursorTextChars, u"%g [%s]", omega, u"рад/сек");
}

void LfrCursorCurve(CircuitPlot* plot, double omega, int amplitudeUnit, int phaseUnit, char16_t* text) {
  text[0] = 0;
  const WSCustomData* data = CurveData(plot);
  double amplitude, phase;
  if (!data || !LfrResponse(data->form, omega, amplitude, phase)) return;
  // LFRForm::PaintScreen draws its dotted level lines from these two values. The amplitude is
  // already converted, so they must be refreshed after a change of unit.
  plot->cursorAmplitude = LfrAmplitudeInUnit(amplitude, amplitudeUnit);
  plot->cursorPhase = phase;
  const bool degrees = phaseUnit == LFR_DEGREES;
  // Three and two decimals, but a large number in its shortest text: 1e300 was cut into another.
  FormatText(text, L::kCursorTextChars, u"%hs [%s]/ %hs [%s]", FormatFixedNumber(plot->cursorAmplitude, 3).c_str(),
             AmplitudeUnitText(amplitudeUnit), FormatFixedNumber(degrees ? phase * 180 / kPi : phase, 2).c_str(),
             degrees ? u"°" : u"рад");
}

LfrTable::LfrTable(const CircuitPlot* first, const LfrColumns& columns, int frequencyUnit, int amplitudeUnit,
                   int phaseUnit)
    : columns_(columns), frequencyUnit_(frequencyUnit), amplitudeUnit_(amplitudeUnit), phaseUnit_(phaseUnit) {
  // The table keeps pointers to the plots, not copies, so the plots have to outlive it.
  for (const CircuitPlot* plot = first; plot; plot = plot->next) plots_.push_back(plot);
}

int64_t LfrTable::Count() const { return 1 + std::max<int64_t>(columns_.width, 0); }

void LfrTable::AppendRow(int64_t index, std::u16string& text) const {
  const bool hertz = frequencyUnit_ == LFR_HERTZ;
  const bool degrees = phaseUnit_ == LFR_DEGREES;
  if (index == 0) {
    const char16_t* amplitudeUnitText = amplitudeUnit_ == LFR_DECIBEL         ? u" [дБ]"
                                        : amplitudeUnit_ == LFR_POWER_DECIBEL ? u" [дБp]"
                                                                              : u" [ед.]";
    text += hertz ? u"f [Гц]" : u"f [рад/сек]";
    for (const CircuitPlot* plot : plots_) {
      const char16_t* name = plot->name ? plot->name : u"";
      text += u"\tАмл. ";
      text += name;
      text += amplitudeUnitText;
      text += u"\tФаза ";
      text += name;
      text += degrees ? u" [°]" : u" [рад]";
    }
  } else {
    // Row 1 is column 0. The phase goes out as LfrResponse gives it, without unwrapping, so a row
    // depends on its index alone and not on the rows before it.
    const double omega = columns_.Frequency(static_cast<int32_t>(index - 1));
    text += FixedTableNumber(hertz ? omega / kTwoPi : omega, kTableDecimals);
    for (const CircuitPlot* plot : plots_) {
      const WSCustomData* data = CurveData(plot);
      double amplitude, phase;
      if (!data || !LfrResponse(data->form, omega, amplitude, phase)) {
        text += u"\t\t";
        continue;
      }
      text += u'\t';
      text += FixedTableNumber(LfrAmplitudeInUnit(amplitude, amplitudeUnit_), kTableDecimals);
      text += u'\t';
      text += FixedTableNumber(degrees ? phase * kDegreesPerRadian : phase, kTableDecimals);
    }
  }
  text += u"\r\n";
}

int64_t LfrTable::MostChars() const {
  std::u16string heading;
  AppendRow(0, heading);
  // The frequency, two TABs and two numbers a curve, CR LF.
  const int64_t curves = static_cast<int64_t>(plots_.size());
  // Has to follow the row format of AppendRow: two curves make 5 numbers, 4 TABs and CR LF.
  return TableCharsBound(static_cast<int64_t>(heading.size()), Count() - 1,
                         kTableNumberMostChars * (1 + 2 * curves) + 2 * curves + 2);
}

bool WriteLfrTable(CStream* stream, const CircuitPlot* first, const LfrColumns& columns, int frequencyUnit,
                   int amplitudeUnit, int phaseUnit) {
  return WriteTableRows(*stream, LfrTable(first, columns, frequencyUnit, amplitudeUnit, phaseUnit));
}
