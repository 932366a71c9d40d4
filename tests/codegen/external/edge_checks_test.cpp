// The edge corpus back to back with the engine in every target: C double, long double and float,
// C# double, float and decimal, the script, integer C in 16 and 32 bits and AVR in 8 and 16 bits
// with globals in registers and in SRAM. Floating targets follow the engine's tick to rounding;
// integer targets follow the integer model exactly and the engine within the quantisation of
// their 8-bit factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "codegen/avr_language.h"
#include "codegen/script_language.h"
#include "corpus.h"
#include "edge_corpus.h"
#include "integer_model.h"
#include "program_runs.h"

namespace codegen_checks {
namespace {

// Runs the edge contours through the floating and integer targets and compares each output step
// with the engine's simulation. RunEngine makes one input and one output vector per corpus entry,
// and Engine keeps two such sets for the tests, so index k means the same contour in the corpus,
// the inputs and the outputs. Floating results go to ExpectFloating. Integer results go to
// ExpectInteger, which also steps an IntegerModel that Generate must have filled beforehand. The
// wide test simulates its own corpus, because Engine covers EdgeCorpus alone.
struct EngineRuns {
  std::vector<std::vector<double>> inputs, outputs;
};

// The engine's runs of a corpus on the edge signal of each entry's amplitude (or byte one).
EngineRuns RunEngine(const std::vector<CorpusEntry>& corpus, bool bytes) {
  EngineRuns r;
  for (const CorpusEntry& entry : corpus) {
    const double amplitude = bytes ? entry.byteAmplitude : entry.amplitude;
    // An entry with byteAmplitude 0 still gets a run, at amplitude 1, so that index k stays
    // aligned across the vectors; the AVR test skips such entries in 8 bits.
    r.inputs.push_back(EdgeSignal(amplitude > 0 ? amplitude : 1));
    auto scheme = BuildScheme(entry);
    r.outputs.push_back(Simulate(*scheme, r.inputs.back()));
  }
  return r;
}

// Both sets are simulated on the first call and live until the process ends, so callers may keep
// references into them. Index 0 holds the runs at `amplitude`, index 1 those at `byteAmplitude`.
const EngineRuns& Engine(bool bytes) {
  static const EngineRuns runs[2] = {RunEngine(EdgeCorpus(), false), RunEngine(EdgeCorpus(), true)};
  return runs[bytes];
}

// `outputs` must be indexed like EdgeCorpus, with at least kEdgeSteps values per contour. A
// failing ASSERT returns from this helper alone, so the calling test goes on with its next
// variant.
void ExpectFloating(const char* target, const std::vector<std::vector<double>>& outputs, double tolerance) {
  const EngineRuns& engine = Engine(false);
  for (size_t k = 0; k < EdgeCorpus().size(); ++k) {
    ASSERT_EQ(engine.outputs[k].size(), static_cast<size_t>(kEdgeSteps)) << EdgeCorpus()[k].name;
    for (size_t i = 0; i < engine.outputs[k].size(); ++i) {
      const double y = engine.outputs[k][i];
      // The tolerance is relative above 1 and absolute below it: at 1e-5, y = 600 allows 6e-3 and
      // y = 0.25 allows 1e-5.
      ASSERT_NEAR(outputs[k][i], y, tolerance * std::max(1.0, std::fabs(y)))
          << target << ", " << EdgeCorpus()[k].name << ", step " << i << ", input " << engine.inputs[k][i];
    }
  }
}

// Exactly the model, and the engine within the entry's quantisation.
void ExpectInteger(const std::string& target, const CorpusEntry& entry, const std::vector<double>& inputs,
                   const std::vector<double>& engine, const std::vector<double>& outputs, IntegerModel& model,
                   int bits) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const double x = inputs[i], y = engine[i];
    // Run carries the model's variables from step to step, so the inputs must be fed in order,
    // once each, to a newly generated model. The outer wrap matters where the model's top is wider
    // than the target, as AvrMultiply can leave a word in 8-bit mode.
    const int64_t modelled = WrapSigned(model.Run(static_cast<int64_t>(x)), bits);
    ASSERT_EQ(outputs[i], static_cast<double>(modelled)) << target << ", " << entry.name << ", step " << i;
    // For gain 1.9 and x = 2048 the engine gives 3891.2 and the 8-bit factor 243 / 2^7 gives 3888;
    // the gap of 3.2 is within 3891.2 / 256 + 1 = 16.2.
    ASSERT_LE(std::fabs(outputs[i] - y), entry.relative * std::fabs(y) + entry.absolute)
        << target << ", " << entry.name << ", step " << i << ", input " << x << ", engine " << y;
  }
}
void ExpectInteger(const std::string& target, size_t k, const std::vector<double>& outputs, IntegerModel& model,
                   int bits, bool bytes) {
  const EngineRuns& engine = Engine(bytes);
  ExpectInteger(target, EdgeCorpus()[k], engine.inputs[k], engine.outputs[k], outputs, model, bits);
}

TEST(EdgeCorpus, FloatingCFollowsTheEngine) {
  const struct {
    const char* type;
    const char* suffix;
    double tolerance;  // relative to max(1, |y|)
  } variants[] = {{"double", "", 1e-12}, {"long double", "L", 1e-12}, {"float", "f", 1e-5}};
  for (const auto& v : variants) {
    const ProgramRun& run = RunC(v.type, v.suffix, EdgeCorpus(), Engine(false).inputs);
    ASSERT_TRUE(run.error.empty()) << v.type << ": " << run.error;
    ExpectFloating(v.type, run.outputs, v.tolerance);
  }
}

TEST(EdgeCorpus, CSharpFollowsTheEngine) {
  const struct {
    int entry;
    const char* name;
    double tolerance;
  } variants[] = {{1, "C# double", 1e-12}, {2, "C# decimal", 1e-12}, {0, "C# float", 1e-5}};
  for (const auto& v : variants) {
    const ProgramRun& run = RunCSharp(v.entry, EdgeCorpus(), Engine(false).inputs);
    ASSERT_TRUE(run.error.empty()) << v.name << ": " << run.error;
    ExpectFloating(v.name, run.outputs, v.tolerance);
  }
}

TEST(EdgeCorpus, ScriptFollowsTheEngine) {
  std::vector<std::vector<double>> outputs;
  for (size_t k = 0; k < EdgeCorpus().size(); ++k) {
    auto scheme = BuildScheme(EdgeCorpus()[k]);
    codegen::IScriptLanguage language;
    const std::string text = Generate(*scheme, language);
    ASSERT_FALSE(text.empty()) << EdgeCorpus()[k].name << ": " << Messages(*scheme);
    std::string error;
    // The slot is added before the run, so that RunScript fills the vector at index k.
    outputs.emplace_back();
    ASSERT_TRUE(RunScript(text, Engine(false).inputs[k], outputs.back(), error)) << EdgeCorpus()[k].name << ": " << error;
  }
  ExpectFloating("script", outputs, 1e-12);
}

TEST(EdgeCorpus, IntegerCFollowsTheEngine) {
  for (const auto& v : {std::pair<const char*, int>{"int16_t", 16}, {"int32_t", 32}}) {
    const ProgramRun& run = RunC(v.first, "", EdgeCorpus(), Engine(false).inputs);
    ASSERT_TRUE(run.error.empty()) << v.first << ": " << run.error;
    for (size_t k = 0; k < EdgeCorpus().size(); ++k) {
      auto scheme = BuildScheme(EdgeCorpus()[k]);
      // Each contour needs its own model: Generate appends operations to it and Run changes its
      // variables, so reuse would mix two contours.
      IntegerModel model(v.second);
      ASSERT_FALSE(Generate(*scheme, model).empty()) << EdgeCorpus()[k].name;
      ExpectInteger(v.first, k, run.outputs[k], model, v.second, false);
    }
  }
}

// Products of 32-bit values by 8-bit mantissas need more than 32 bits before their shift.
TEST(EdgeCorpus, Int32FollowsTheEngineOnInputsUpTo2To30) {
  const EngineRuns engine = RunEngine(WideCorpus(), false);
  const ProgramRun& run = RunC("int32_t", "", WideCorpus(), engine.inputs);
  ASSERT_TRUE(run.error.empty()) << run.error;
  for (size_t k = 0; k < WideCorpus().size(); ++k) {
    const CorpusEntry& entry = WideCorpus()[k];
    const double largest = *std::max_element(engine.inputs[k].begin(), engine.inputs[k].end());
    // The ramp peaks at 32 · 2^29 / 16 = 2^30. For gain 1.9 the product 2^30 · 243 is about
    // 2.6e11, far past 32 bits, while the result of about 2.04e9 still fits below 2^31.
    ASSERT_EQ(largest, std::ldexp(1.0, 30)) << entry.name;
    auto scheme = BuildScheme(entry);
    IntegerModel model(32);
    ASSERT_FALSE(Generate(*scheme, model).empty()) << entry.name;
    ExpectInteger("int32_t", entry, engine.inputs[k], engine.outputs[k], run.outputs[k], model, 32);
  }
}

TEST(EdgeCorpus, AvrFollowsTheEngine) {
  const struct {
    const char* name;
    int bits;
    int registerMask;
  } configs[] = {{"AVR 16 bits, globals in registers", 16, 0xFFFC},
                 {"AVR 16 bits, globals in SRAM", 16, 0},
                 {"AVR 8 bits, globals in registers", 8, 0xFFFC},
                 {"AVR 8 bits, globals in SRAM", 8, 0}};
  for (const auto& config : configs) {
    const bool bytes = config.bits == 8;
    for (size_t k = 0; k < EdgeCorpus().size(); ++k) {
      const CorpusEntry& entry = EdgeCorpus()[k];
      if (bytes && entry.byteAmplitude == 0) continue;
      auto scheme = BuildScheme(entry);
      codegen::AVRAsmLanguage language;
      language.SetOptions(config.bits, config.registerMask);
      const std::string text = Generate(*scheme, language);
      ASSERT_FALSE(text.empty()) << config.name << ", " << entry.name << ": " << Messages(*scheme);
      const std::vector<double>& input = Engine(bytes).inputs[k];
      // The signals compared here are whole: their amplitudes are multiples of 16 and the ramp
      // moves by amplitude / 16, so the conversion from double drops nothing.
      std::vector<int64_t> inputs(input.begin(), input.end()), outputs;
      std::string error;
      ASSERT_TRUE(RunAvr(text, config.bits, inputs, outputs, error)) << config.name << ", " << entry.name << ": " << error;
      IntegerModel model(config.bits, true);
      ASSERT_FALSE(Generate(*scheme, model).empty()) << entry.name;
      ExpectInteger(config.name, k, std::vector<double>(outputs.begin(), outputs.end()), model, config.bits, bytes);
    }
  }
}

}  // namespace
}  // namespace codegen_checks
