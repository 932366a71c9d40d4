// The edge corpus of the back-to-back checks: contours whose code departs from the blocks where a
// generator gets an arrangement, a limit, a threshold or a factor wrong (the subtractor in its
// three arrangements, every limit reached and held, every threshold hit exactly, gains that are
// no powers of two), run by every target on one signal that crosses all of them.
#pragma once
#include <vector>

#include "corpus.h"

namespace codegen_checks {

// Whole-number entries, scaled so every value stays within 16 bits (their `amplitude`) or within
// a signed byte (their `byteAmplitude`).
const std::vector<CorpusEntry>& EdgeCorpus();

// Gains whose products leave 32 bits before their shift while their results stay within them:
// the edge signal of amplitude 2^29 (inputs up to 2^30), for 32-bit integer targets.
const std::vector<CorpusEntry>& WideCorpus();

// Square waves long enough to reach and hold every limit, a ramp up and down in steps of
// amplitude / 16 (every threshold of the corpus is one of its values) and noise from the project's
// generator, rounded to whole numbers; kEdgeSteps values.
constexpr int kEdgeSteps = 600;
std::vector<double> EdgeSignal(double amplitude);

}  // namespace codegen_checks
