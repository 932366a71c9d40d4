// The edge corpus and its signal.
#include "edge_corpus.h"

#include <cmath>

#include "blocks/discrete.h"
#include "blocks/linear.h"
#include "blocks/tables.h"
#include "model/random.h"

namespace codegen_checks {

namespace {

// Defines the edge and wide corpora as tables of contour recipes, and the signal that drives them.
// Each recipe is a function that adds its blocks behind the scheme's source, which must already
// exist, and returns the block that feeds the end point. Subtract, LimitedSum and Gain hold the
// shared wiring; Subtract leaves an input open for a null operand, so that a loop can be closed
// later. The amplitudes, the tolerances and the signal's ramp to twice the amplitude depend on one
// another and have to be changed together.
blk::Block* Subtract(ContourScheme& s, blk::Block* plus, blk::Block* minus) {
  blk::Block* difference = Add(s, "Substractor");
  if (plus) BlockHarness::Connect(plus, 0, difference, 0);
  if (minus) BlockHarness::Connect(minus, 0, difference, 1);
  return difference;
}
// A digital integrator ticking with the scheme in floating arithmetic, gain 0.5 and limit 300.
blk::Block* LimitedSum(ContourScheme& s, bool clampToLimit) {
  // With input 64 and gain 0.5 the sum grows by 32 a tick, so 288 is followed by 320, past the
  // limit of 300. `clampToLimit` decides whether 320 stands or is cut to 300, which is why both
  // settings have an entry.
  auto* sum = static_cast<blk::DigitalIntegral*>(Chain(s, s.source, "DigitalIntegral", {u"0.5", u"300"}));
  sum->integerMode = false;
  sum->useOwnStep = false;
  sum->useLimits = true;
  sum->clampToLimit = clampToLimit;
  return sum;
}
CorpusEntry Gain(const char16_t* text, const char* name, double amplitude, double byteAmplitude) {
  return {name,
          [text](ContourScheme& s) { return Chain(s, s.source, "Proportional", {text}); },
          amplitude,
          byteAmplitude,
          1.0 / 256,
          1};
}

}  // namespace

const std::vector<CorpusEntry>& EdgeCorpus() {
  static const std::vector<CorpusEntry> corpus = {
      Gain(u"0.01", "gain 0.01", 2048, 48),
      Gain(u"0.05", "gain 0.05", 2048, 48),
      Gain(u"1.5", "gain 1.5", 2048, 32),
      Gain(u"1.9", "gain 1.9", 2048, 32),
      Gain(u"2.5", "gain 2.5", 2048, 16),
      Gain(u"300", "gain 300", 32, 0),
      Gain(u"1000", "gain 1000", 16, 0),
      Gain(u"255.5", "gain 255.5", 32, 0),
      Gain(u"-3.7", "gain -3.7", 2048, 16),
      {"subtractor of two computed inputs: 2x - 3x",
       [](ContourScheme& s) {
         // Both factors are exact in 8 bits (128 / 2^6 and 192 / 2^6), so the entry can ask for
         // zero distance from the engine.
         return Subtract(s, Chain(s, s.source, "Proportional", {u"2"}), Chain(s, s.source, "Proportional", {u"3"}));
       },
       1024, 16, 0, 0},
      {"subtractor with the start on minus inside a loop",
       [](ContourScheme& s) {
         // The plus input stays open here because the gain that feeds it does not exist yet; the
         // Connect below closes the loop. At rest y = -0.5 · (y - x), so y = x / 3.
         blk::Block* difference = Subtract(s, nullptr, s.source);
         blk::Block* gain = Chain(s, difference, "Proportional", {u"-0.5"});
         BlockHarness::Connect(gain, 0, difference, 0);
         return gain;
       },
       1024, 32, 0, 1},
      {"subtractor of the start used twice: x - integral of x",
       [](ContourScheme& s) {
         // k·dT = 1/4: a shift in the integer targets.
         return Subtract(s, s.source, Chain(s, s.source, "Integral", {u"25", u"0"}));
       },
       64, 0, 0, 2},
      {"integral limit reached and held",
       [](ContourScheme& s) {
         auto* integral = static_cast<blk::Integral*>(Chain(s, s.source, "Integral", {u"25", u"0", u"200"}));
         integral->useLimit = true;
         return integral;
       },
       64, 0, 0, 1},
      {"digital integral keeping the last exceeding sum", [](ContourScheme& s) { return LimitedSum(s, false); }, 64,
       0, 0, 1},
      {"digital integral cut to its limit", [](ContourScheme& s) { return LimitedSum(s, true); }, 64, 0, 0, 1},
      {"integral without gain holds its initial value",
       [](ContourScheme& s) { return Chain(s, s.source, "Integral", {u"0", u"3"}); }, 64, 32, 0, 0},
      {"limit block", [](ContourScheme& s) { return Chain(s, s.source, "LimitBlock", {u"40", u"-24"}); }, 64, 32, 0,
       0},
      {"three-position relay",
       [](ContourScheme& s) { return Chain(s, s.source, "Relay3", {u"100", u"-90", u"32", u"-16"}); }, 64, 32, 0, 0},
      {"two-position relay",
       [](ContourScheme& s) { return Chain(s, s.source, "Relay2", {u"100", u"-90", u"20"}); }, 64, 32, 0, 0},
      {"window",
       [](ContourScheme& s) { return Chain(s, s.source, "Inrange", {u"-32", u"48", u"0", u"-5", u"100"}); }, 64, 32, 0,
       0},
      {"symmetric step table",
       [](ContourScheme& s) {
         auto* table = static_cast<blk::TabletNonlinear*>(Chain(s, s.source, "TabletNonlinear"));
         static const char16_t* const kTexts[][2] = {{u"0", u"0"}, {u"8", u"50"}, {u"40", u"120"}};
         static const POINT2D kPoints[] = {{0, 0}, {8, 50}, {40, 120}};
         table->SetPointCount(3);
         // The texts and the numbers describe the same points and must be edited together. The
         // thresholds 8 and 40 are hit exactly by the ramp, which moves by 4 at amplitude 64 and
         // by 2 at amplitude 32.
         for (int32_t i = 0; i < 3; ++i) {
           table->table.SetTexts(i, kTexts[i][0], kTexts[i][1]);
           table->table.points[i] = kPoints[i];
         }
         table->table.evaluated = true;
         table->symmetric = true;
         return table;
       },
       64, 32, 0, 0},
  };
  return corpus;
}

// The amplitude is bounded by the largest gain: inputs reach 2^30, and 1.9 · 2^30 is still below
// 2^31, whereas a gain of 2 would overflow the result.
const std::vector<CorpusEntry>& WideCorpus() {
  constexpr double kAmplitude = 1 << 29;
  static const std::vector<CorpusEntry> corpus = {
      Gain(u"1.9", "gain 1.9", kAmplitude, 0),
      Gain(u"0.01", "gain 0.01", kAmplitude, 0),
      Gain(u"-0.7", "gain -0.7", kAmplitude, 0),
      Gain(u"0.3", "gain 0.3", kAmplitude, 0),
  };
  return corpus;
}

// The 600 values are 6 · 40 = 240 of square wave, 2 · 65 = 130 of ramp and 230 of noise. The ramp
// is whole only if the amplitude is a multiple of 16.
std::vector<double> EdgeSignal(double amplitude) {
  std::vector<double> x;
  // Square: +A, -A, +A, 0, -A, +A for 40 steps each.
  for (double level : {1.0, -1.0, 1.0, 0.0, -1.0, 1.0})
    for (int i = 0; i < 40; ++i) x.push_back(level * amplitude);
  // Ramp from -2A to 2A and back in steps of A/16.
  for (int k = -32; k <= 32; ++k) x.push_back(k * amplitude / 16);
  for (int k = 32; k >= -32; --k) x.push_back(k * amplitude / 16);
  // A fixed seed makes the noise the same on each call, whatever drew from the generator before.
  SeedRand(41);
  while (static_cast<int>(x.size()) < kEdgeSteps) x.push_back(std::round(amplitude * (2.0 * Rand() / 32767.0 - 1.0)));
  return x;
}

}  // namespace codegen_checks
