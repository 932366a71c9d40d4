// Generated script code run by the project's own interpreter: the program of each floating corpus
// contour in a script block (input "in", output "out") against the engine's run of the contour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "codegen/script_language.h"
#include "corpus.h"
#include "program_runs.h"

namespace codegen_checks {
namespace {

// The script block's step is the scheme's and the generated loop sleeps one period (= the step),
// so each simulation step runs one pass of the loop on that step's input: sample k of the block
// is the contour's output for input k, as in the engine's run.
TEST(GeneratedScript, RunsInAScriptBlockLikeTheEngine) {
  const std::vector<double> input = InputSignal(1, false);
  for (const CorpusEntry& entry : FloatingCorpus()) {
    auto scheme = BuildScheme(entry);
    codegen::IScriptLanguage language;
    const std::string text = Generate(*scheme, language);
    ASSERT_FALSE(text.empty()) << entry.name;
    const std::vector<double> expected = Simulate(*scheme, input);
    ASSERT_EQ(expected.size(), input.size()) << entry.name;

    std::vector<double> outputs;
    std::string error;
    ASSERT_TRUE(RunScript(text, input, outputs, error)) << entry.name << ": " << error << "\n" << text;
    for (size_t i = 0; i < input.size(); ++i)
      ASSERT_NEAR(outputs[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i])))
          << entry.name << ", step " << i << "\n" << text;
  }
}

}  // namespace
}  // namespace codegen_checks
