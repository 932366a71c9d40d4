// Limits of the analyses, each with the reason for its size.
#pragma once
#include <cstdint>

namespace analysis_limits {

// A run loop lets the program live every this many steps (progress bar and message pump).
constexpr uint64_t kStepsPerPump = 1000;
// Messages dispatched by one bounded pump of a run loop.
constexpr int kMessagesPerPump = 51;
// Sample buffers grow by this many doubles (128 KiB), so a long run reallocates rarely.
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

}  // namespace analysis_limits
