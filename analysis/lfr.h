// The data of the log frequency responses window: the frequency of a pixel column, the amplitude in
// the chosen unit, the continuous phase, the ranges of the pictures, the phase grid step, the pixel
// mappings, the cursor texts and the table. Nothing is stored: every use evaluates W(jω).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/table_rows.h"

struct CircuitPlot;
class CStream;
class ZeroPoleForm;

// The window's units, shared by every window (0 at start): rad/s or Hz; 20 lg, 10 lg or plain;
// degrees or radians.
extern int g_lfrFrequencyUnit;
extern int g_lfrAmplitudeUnit;
extern int g_lfrPhaseUnit;

enum { LFR_RAD_PER_SECOND = 0, LFR_HERTZ = 1 };
enum { LFR_DECIBEL = 0, LFR_POWER_DECIBEL = 1, LFR_PLAIN = 2 };
enum { LFR_DEGREES = 0, LFR_RADIANS = 1 };

// The three units a window shows its curves in.
struct LfrUnits {
  int frequency = LFR_RAD_PER_SECOND;
  int amplitude = LFR_DECIBEL;
  int phase = LFR_DEGREES;
  bool operator==(const LfrUnits& other) const {
    return frequency == other.frequency && amplitude == other.amplitude && phase == other.phase;
  }
  bool operator!=(const LfrUnits& other) const { return !(*this == other); }
};
// The program's units (the three settings above), which every window shows.
LfrUnits ProgramLfrUnits();
void SetProgramLfrUnits(const LfrUnits& units);

// The visible frequency range [f0, f1] in decades of rad/s and the picture width in pixels.
struct LfrColumns {
  double f0 = -2.0;
  double f1 = 5.0;
  int32_t width = 1000;

  // ω(i) = 10^((f1 - f0)·(i + 0.5)/W + f0) rad/s.
  double Frequency(int32_t column) const;
  // x of log10 ω: trunc((log10 ω - f0)·W/(f1 - f0) + 0.5), held within the drawable range.
  int32_t X(double logOmega) const;
};

// W(jω) as the window shows it: |A| with π added to the phase when the gain makes A negative.
// False (nothing to draw, tabulate or range over) when A is 0 or either value is not finite.
bool LfrResponse(const ZeroPoleForm& w, double omega, double& amplitude, double& phase);
// F(A): 20 lg A, 10 lg A or A by unit (A > 0 from LfrResponse).
double LfrAmplitudeInUnit(double amplitude, int unit);
// The phase brought within half a turn of the previous one by whole turns.
double LfrUnwrap(double phase, double previous);
// y of v on [low, high] in a picture of height H: H - trunc((H - 40)·(v - low)/(high - low) - 0.5) - 30,
// held within the drawable range.
int32_t LfrValueY(double v, double low, double high, int32_t height);
// The vertical range a picture draws over for the range bar's view [low, high]: a view of no
// width gets 1 on each side of its value, so the mapping never divides by 0.
void LfrDrawnRange(double& low, double& high);
// The phase grid step for a span d (radians).
double LfrPhaseGridStep(double span);
// The horizontal grid lines of a picture of height H over the view [low, high] with step g: the
// multiples k·g the picture shows (9 < y <= H - 30), from the lowest, at most kLfrMaxGridLines
// into lines. Counting starts at the first multiple of g inside the view, not at 0, so a narrow
// view far from 0 costs only its own lines. None when a value is not finite or g is not above 0.
int LfrGridLines(double low, double high, double step, int32_t height, double* lines);

struct LfrRanges {
  double amplitudeLow = 0.0;
  double amplitudeHigh = 0.0;
  double phaseLow = 0.0;
  double phaseHigh = 0.0;
};

// Recalculate's ranges over every column of every curve (each curve's data a WSCustomData):
// both start at 0, the phase unwrapped across columns and from one curve to the next; an empty
// amplitude range becomes [low, low + 1], an empty phase range [-π/2, high]. False for W <= 0.
bool LfrRecalculate(const CircuitPlot* first, const LfrColumns& columns, int amplitudeUnit, LfrRanges& ranges);

// The cursor read-out: part 1 ("%g [%s]" of ω or ω/2π), and for one curve its values
// (cursorAmplitude, cursorPhase as returned) and part "%0.3f [%s]/ %0.2f [%s]" (empty when the
// response cannot be evaluated, the cursor values then unchanged). Buffers of kCursorTextChars.
void LfrFrequencyText(double omega, int frequencyUnit, char16_t* text);
void LfrCursorCurve(CircuitPlot* plot, double omega, int amplitudeUnit, int phaseUnit, char16_t* text);

// The table: a header and one row per column (UTF-16, TAB, CR LF), its numbers six decimals where
// they read back (FixedTableNumber). It reads the curves as they are while it is written.
class LfrTable : public TableRows {
 public:
  LfrTable(const CircuitPlot* first, const LfrColumns& columns, int frequencyUnit, int amplitudeUnit, int phaseUnit);
  int64_t Count() const override;
  void AppendRow(int64_t index, std::u16string& text) const override;
  int64_t MostChars() const override;

 private:
  std::vector<const CircuitPlot*> plots_;
  LfrColumns columns_;
  int frequencyUnit_, amplitudeUnit_, phaseUnit_;
};

// The whole table into the stream; false at a short write.
bool WriteLfrTable(CStream* stream, const CircuitPlot* first, const LfrColumns& columns, int frequencyUnit,
                   int amplitudeUnit, int phaseUnit);
