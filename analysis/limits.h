// Limits of the analyses, each with the reason for its size.
#pragma once
#include <cstdint>

namespace analysis_limits {

// A run loop lets the program live every this many steps (progress bar and message pump).
constexpr uint64_t kStepsPerPump = 1000;
// Messages dispatched by one bounded pump of a run loop.
constexpr int kMessagesPerPump = 51;
// Sample buffers start with this many doubles (128 KiB) and double in size from there.
constexpr uint64_t kSampleGranule = 16384;
// Samples at the start of a run from time 0 left out of a curve's minimum and maximum (the
// blocks' first outputs before their state settles).
constexpr int kSkippedStartSamples = 3;
// Suffixes tried when an older curve must give its name to a new one ("x1" .. "x3999").
constexpr int kMaxRenameSuffix = 3999;
// Characters of a curve name formed by renaming.
constexpr int kMaxCurveNameChars = 63;
// The default step is the largest step divided by this ...
constexpr double kDefaultStepDivisor = 50.0;
// ... and a step kept from an earlier run may be as small as the largest step divided by this.
constexpr double kSmallestKeptStepDivisor = 50000.0;
// The default period is about this many default steps ...
constexpr double kDefaultPeriodSteps = 10000.0;
// ... and a period kept from an earlier run has at least this many steps and below the next.
constexpr double kLeastPeriodSteps = 100.0;
constexpr double kMostPeriodSteps = 1000000.0;

}  // namespace analysis_limits

// Optimisation and phase portrait.
namespace analysis_limits {

// The optimisation dialog starts with the largest step divided by this (about 100 steps a period).
constexpr double kOptDefaultStepDivisor = 20.0;
// A run of the optimisation must be this many steps shorter than its period (step <= period/100).
constexpr double kOptLeastStepsPerPeriod = 100.0;
// Steps of one optimisation run: its sample buffer (160 MB) and one run's time stay bearable.
constexpr double kOptMaxSteps = 20000000.0;
// The steady value is the mean of the samples from this percentage of the run on.
constexpr uint64_t kOptSteadyFromPercent = 85;
// Points of a full search: at about a millisecond an evaluation this is already days of work.
constexpr uint64_t kOptMaxGridPoints = 1000000000;
// Trajectories one sweep of the phase portrait may add (each one a full run of the scheme).
constexpr int64_t kMaxTrajectories = 10000;
// A phase-portrait label, in characters with the terminator, and a marked X name.
constexpr int kPortraitLabelChars = 256;
constexpr int kPortraitNameChars = 255;
// The progress bars of the optimisation and the phase portrait run over 0..1000.
constexpr int kProgressMax = 1000;
// Grid lines of one axis of the phase portrait: the axis step gives about ten, so this cap only
// stops a view whose values no longer move by a step from drawing the same line forever.
constexpr int kMaxPortraitGridLines = 100;
// The phase portrait's read-out snaps to a segment nearer than this, in squared pixels (10 px).
constexpr double kPortraitSnapDistanceSq = 100.0;
// A press becomes a rubber band once the mouse is more than this many pixels away on an axis.
constexpr int kPortraitDragThreshold = 8;

}  // namespace analysis_limits

// Frequency analyses and syntheses.
namespace analysis_limits {

// The hodograph runs over ω = 10^c for c from this ...
constexpr double kHodographFirstDecade = -3.0;
// ... while c stays below this.
constexpr double kHodographEndDecade = 8.0;
// Its adaptive step in decades: the first, the finest and the coarsest.
constexpr double kHodographFirstStep = 0.1;
constexpr double kHodographFinestStep = 1e-4;
constexpr double kHodographCoarsestStep = 0.5;
// Points skipped as smooth before the step may grow again after a refinement.
constexpr int kHodographPatience = 5;
// The harmonic balance runs the amplitude A from this while A stays below kEkkuEndAmplitude,
// multiplying by the fine factor up to kEkkuFineUpTo and by the coarse one above.
constexpr double kEkkuFirstAmplitude = 1e-4;
// Samples of one period of the harmonic balance, one a degree.
constexpr int kEkkuSamples = 360;
constexpr double kEkkuEndAmplitude = 10000.0;
constexpr double kEkkuFineUpTo = 40.0;
constexpr double kEkkuFineFactor = 1.002;
constexpr double kEkkuCoarseFactor = 1.05;
// A conclusion text in characters with the terminator, and one line of it.
constexpr int kConclusionChars = 4096;
constexpr int kConclusionLineChars = 256;
// A curve name "%s - %s" in characters with the terminator.
constexpr int kCurveNameChars = 256;
// The steady-value run ("Авто"): the step is the largest step over this, the average starts after
// kSteadySettleSteps steps and the run lasts kSteadyRunFactor times as long; it lets the program
// live every kSteadyStepsPerPump + 1 steps.
constexpr double kSteadyStepDivisor = 20.0;
constexpr double kSteadySettleSteps = 1000.0;
constexpr double kSteadyRunFactor = 8.0;
constexpr int kSteadyStepsPerPump = 500;
// Pixel coordinates handed to the drawing stay within this magnitude (the range the graphics
// device interface takes), so no value far outside a picture reaches an int conversion.
constexpr double kLargestPixelCoordinate = 134217727.0;  // 2^27 - 1
// The hodograph window: the magnitude from which a point no longer counts for the automatic
// scale, the client height that scale leaves to the toolbar and status bar, the room kept around
// the extreme points, the squared pixel distance within which the mouse finds a curve, and the
// zoom factor of the buttons and the wheel.
constexpr double kHodographScaleReach = 1000.0;
constexpr int kHodographChromeHeight = 51;
constexpr double kHodographScaleRoom = 2.1;
constexpr double kHodographHitReachSq = 100.0;
constexpr double kHodographZoomFactor = 1.5;
// The most horizontal grid lines one log frequency picture computes.
constexpr int kLfrMaxGridLines = 256;
// A cursor text of the log frequency window, and the frequency part, in characters.
constexpr int kCursorTextChars = 256;
// A point name looked up for the transfer-function window, and its "not found" message.
constexpr int kPointNameChars = 256;
constexpr int kPointMessageChars = 512;
// The synthesis: where the first block goes and the gap between blocks, in scheme pixels.
constexpr int kSynthesisStartX = 40;
constexpr int kSynthesisStartY = 120;
constexpr int kSynthesisGap = 50;
// The speed limit of a synthesised cascade controller, for the user to set.
constexpr double kCascadeSpeedLimit = 10000.0;

}  // namespace analysis_limits
