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
