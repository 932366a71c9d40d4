// Generated C# compiled with mcs and run with mono on the corpus: double and decimal against
// the generated C "double", float against the generated C "float".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "corpus.h"
#include "program_runs.h"

namespace codegen_checks {
namespace {

TEST(GeneratedCSharp, FollowsTheGeneratedC) {
  struct Variant {
    int entry;
    const char* name;
    const char* cType;
    const char* cSuffix;
    double tolerance;  // relative to max(1, |y|)
  } variants[] = {
      {1, "double", "double", "", 1e-12},
      // decimal keeps 28 digits, but its division and the rounding of its literals are its own
      {2, "decimal", "double", "", 1e-9},
      // float: the same single-precision operations, but C# may keep intermediates wider
      {0, "float", "float", "f", 1e-4},
  };
  const std::vector<double> input = InputSignal(1, false);
  const auto& corpus = FloatingCorpus();
  for (const Variant& v : variants) {
    const ProgramRun& c = RunC(v.cType, v.cSuffix, corpus, input);
    ASSERT_TRUE(c.error.empty()) << c.error;
    const ProgramRun& cs = RunCSharp(v.entry, corpus, input);
    ASSERT_TRUE(cs.error.empty()) << v.name << ": " << cs.error;
    for (size_t k = 0; k < corpus.size(); ++k)
      for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(cs.outputs[k][i], c.outputs[k][i], v.tolerance * std::max(1.0, std::fabs(c.outputs[k][i])))
            << v.name << ", " << corpus[k].name << ", step " << i;
  }
}

}  // namespace
}  // namespace codegen_checks
