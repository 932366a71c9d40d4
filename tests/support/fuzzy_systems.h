// Fuzzy systems for tests: ".fis" text in and out, the default block's system, and seeded random
// systems in the subset of kinds and methods whose results outside references share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzy/system.h"

// WriteFis into memory; "" when it fails.
std::string FisText(const fuzzy::FuzzySystem& system);
// Clears the system and reads the text; false (system cleared) when it does not parse.
bool LoadFis(fuzzy::FuzzySystem& system, const std::string& text);
// The system of a new fuzzy block (its default content), built through a block.
void MakeDefaultSystem(fuzzy::FuzzySystem& system);
// The header lines of a written ".fis" text without its counts: what a damaged record held.
constexpr char kFisHeaderLinesOnly[] = "% $Revision: 1.1 $\r\n[System]\r\nName='Dalv2023Fuzzy'\r\nType='mamdani'\r\n";

// A Sugeno system's text with the given spellings of four numbers: the input's range end, a
// parameter of its triangle, the constant of the output's linear function (weight 2) and the rule's
// weight. FisSugenoText() holds finite numbers (10, 5, 0.5, 1) and reads.
std::string FisSugenoText(const char* rangeEnd = "10", const char* parameter = "5", const char* constant = "0.5",
                          const char* weight = "1");
// FisSugenoText with "inf", "-inf", "nan", "1e400" or "-1e400" in one of the four places: texts that
// every door refuses.
struct FisTextCase {
  std::string name;
  std::string text;
};
std::vector<FisTextCase> FisTextsWithNumbersNoDoubleHolds();

// A small seeded generator of its own, so random systems are the same in every build and every
// test order.
class TestRandom {
 public:
  explicit TestRandom(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  // A multiple of 1/64 in [lo, hi): exact in binary and in ".fis" six decimals.
  double Grid(double lo, double hi) { return lo + (hi - lo) * Below(64) / 64.0; }

 private:
  uint32_t state_;
};

struct RandomSystemOptions {
  bool sugeno = false;
  int32_t defuzzMethod = fuzzy::DEFUZZ_CENTROID;
};

// A random system: 1 to 3 inputs of 2 to 4 functions (every kind both semantics share), 1 or 2
// outputs, AND min/prod, OR max, implication min/prod, aggregation max; each rule names a function
// of each output that no other rule names (distinct consequents), some antecedents negated, some
// weights below 1. Sugeno outputs have constant and linear functions.
void MakeRandomSystem(fuzzy::FuzzySystem& system, uint32_t seed, const RandomSystemOptions& options);
// A wide Mamdani system: two inputs of eight triangles that cover their ranges, 64 rules (one per
// pair of input functions, so about four fire at a time), `outputs` outputs of `functions`
// functions of the kinds both semantics share; rule n names function n mod `functions` of every
// output (distinct when `functions` >= 64). AND min, OR max, implication min, centroid.
void MakeWideSystem(fuzzy::FuzzySystem& system, uint32_t seed, int functions, int outputs, int32_t aggregation);
// A function scaled by `factor` along its variable: places and widths times it, the sigmoids'
// slopes divided by it (a bell's exponent stays), Sugeno constants and weights times it.
void ScaleFunction(fuzzy::MembershipFunction& function, double factor);
// Every output's range and functions scaled so. With a power of two the outputs are the system's
// times it, exactly where no exp or pow is taken.
void ScaleOutputs(fuzzy::FuzzySystem& system, double factor);
// Every input and output scaled so: ranges and functions times `factor`, a Sugeno linear function's
// constant too but not its weights, so the outputs at inputs `factor` times larger are the system's
// times it (exactly with a power of two where no exp or pow is taken).
void ScaleSystem(fuzzy::FuzzySystem& system, double factor);
// What a random system's twin is scaled by: its outputs (ScaleOutputs) or its inputs and outputs
// (ScaleSystem).
enum class ScaledPart { kOutputs, kWhole };
// A random system (MakeRandomSystem) and the same with its outputs, or the whole, scaled by `factor`;
// false when a number of the scaled one is past a double.
bool MakeRandomSystemAndScaled(fuzzy::FuzzySystem& system, fuzzy::FuzzySystem& scaled, uint32_t seed,
                               const RandomSystemOptions& options, double factor,
                               ScaledPart part = ScaledPart::kOutputs);
// A membership function's clipboard block as any program may write one: the type name, a 0, then
// `rows` as little-endian doubles, whatever they hold.
std::string MembershipFunctionBlockBytes(const std::string& type, const std::vector<double>& rows);
// Input points for a system: each input's range sampled at `count` seeded points.
std::vector<std::vector<double>> RandomInputs(const fuzzy::FuzzySystem& system, uint32_t seed, int count);
// One whole step on the given input values; the outputs' values.
std::vector<double> EvaluateSystem(fuzzy::FuzzySystem& system, const std::vector<double>& inputs);
