// Generated C/C++ compiled with g++ and run on the corpus: "double" and "float" against the
// engine's run of the same scheme, "int32_t" exactly against an integer model of the intended
// fixed-point arithmetic and within a stated bound against the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "codegen/c_language.h"
#include "corpus.h"
#include "integer_model.h"
#include "program_runs.h"

namespace codegen_checks {
namespace {

TEST(GeneratedC, FloatingTypesFollowTheEngine) {
  struct Variant {
    const char* type;
    const char* suffix;
    double tolerance;  // relative to max(1, |y|)
  } variants[] = {{"double", "", 1e-9}, {"float", "f", 1e-3}};
  const std::vector<double> input = InputSignal(1, false);
  for (const Variant& v : variants) {
    const ProgramRun& run = RunC(v.type, v.suffix, FloatingCorpus(), input);
    ASSERT_TRUE(run.error.empty()) << v.type << ": " << run.error;
    for (size_t k = 0; k < FloatingCorpus().size(); ++k) {
      auto scheme = BuildScheme(FloatingCorpus()[k]);
      const std::vector<double> expected = Simulate(*scheme, input);
      ASSERT_EQ(expected.size(), input.size()) << FloatingCorpus()[k].name;
      for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(run.outputs[k][i], expected[i], v.tolerance * std::max(1.0, std::fabs(expected[i])))
            << v.type << ", " << FloatingCorpus()[k].name << ", step " << i;
    }
  }
}

TEST(GeneratedC, IntegerTypeFollowsTheFixedPointModel) {
  // Bounds against the engine, in output units, per corpus entry: whole gains and bounds are
  // exact; 0.3 becomes 76/256 (1 % low on an output near 2000, plus the truncation of three
  // stages); the loop, the integral in a loop (k·dT = 1/4, a shift) and the digital chain lose at most the
  // truncation of their last stages.
  const double bounds[] = {0, 30, 0, 1, 1, 2};
  const std::vector<double> input = InputSignal(1000, true);
  const auto& corpus = IntegerCorpus();
  const ProgramRun& run = RunC("int32_t", "", corpus, input);
  ASSERT_TRUE(run.error.empty()) << run.error;
  for (size_t k = 0; k < corpus.size(); ++k) {
    auto scheme = BuildScheme(corpus[k]);
    IntegerModel model(32);
    ASSERT_FALSE(Generate(*scheme, model).empty()) << corpus[k].name;
    const std::vector<double> engine = Simulate(*scheme, input);
    double worst = 0;
    for (size_t i = 0; i < input.size(); ++i) {
      const int64_t modelled = model.Run(static_cast<int64_t>(input[i]));
      ASSERT_EQ(run.outputs[k][i], static_cast<double>(modelled)) << corpus[k].name << ", step " << i;
      worst = std::max(worst, std::fabs(modelled - engine[i]));
    }
    EXPECT_LE(worst, bounds[k]) << corpus[k].name;
  }
}

}  // namespace
}  // namespace codegen_checks
