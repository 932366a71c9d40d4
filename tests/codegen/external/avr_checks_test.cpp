// Generated AVR assembler assembled with avra and run in simavr: every branch and multiplication
// sequence swept over all 8-bit inputs and a dense 16-bit set with its edges against an integer
// model of the intended arithmetic, and the integer corpus in 8 and 16 bits, with globals in
// registers and in SRAM, exactly against the model and within a stated bound against the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "codegen/avr_language.h"
#include "model/stream.h"
#include "corpus.h"
#include "integer_model.h"
#include "program_runs.h"

namespace codegen_checks {
namespace {

using codegen::AVRAsmLanguage;

// For 8 bits the sweep is complete with 256 values. For 16 bits the step of 61 gives 1075 values,
// and because it is odd the low byte runs through all its values. The steps end at 32746, so the
// upper edge and the values around byte borders are added by hand. A repeated value does no harm.
std::vector<int64_t> SweepInputs(int bits) {
  std::vector<int64_t> x;
  if (bits == 8) {
    for (int64_t v = -128; v <= 127; ++v) x.push_back(v);
    return x;
  }
  for (int64_t v = -32768; v <= 32767; v += 61) x.push_back(v);
  for (int64_t v : {-32767, -257, -256, -255, -129, -128, -127, -1, 0, 1, 127, 128, 255, 256, 257, 32766, 32767})
    x.push_back(v);
  return x;
}

// A sweep pairs the operations that write a program with the arithmetic it should perform. Both
// are stored as functions and run later by RunSweeps, so what they capture has to outlive the loop
// that built them.
struct Sweep {
  std::string name;
  int bits;
  int registerMask;
  std::function<bool(AVRAsmLanguage&)> ops;
  // The expected output for x; `state` carries a variable from call to call (0 at first).
  std::function<int64_t(int64_t x, int64_t& state)> model;
};

// An ASSERT leaves only this function, so the first failing sweep ends the run and the later ones
// are not tried. The tests therefore call it as their last step.
void RunSweeps(const std::vector<Sweep>& sweeps) {
  for (const Sweep& s : sweeps) {
    AVRAsmLanguage language;
    // The options are set before Begin, so the whole program is written for one width and one
    // choice of registers.
    language.SetOptions(s.bits, s.registerMask);
    ASSERT_TRUE(language.Begin() && s.ops(language)) << s.name;
    // The caller owns the finished stream. Its text is copied by size before the delete, without
    // relying on a closing zero.
    CMemoryStream* program = language.Finish();
    ASSERT_TRUE(program) << s.name;
    const std::string text(reinterpret_cast<const char*>(program->GetData()), static_cast<size_t>(program->GetSize()));
    delete program;
    std::vector<int64_t> inputs = SweepInputs(s.bits);
    inputs.insert(inputs.end(), inputs.rbegin(), inputs.rend());  // stateful sequences walk back too
    std::vector<int64_t> outputs;
    std::string error;
    ASSERT_TRUE(RunAvr(text, s.bits, inputs, outputs, error)) << s.name << ": " << error;
    // One program run handles the whole list, so its variables live on from input to input. The
    // model has to be called once per input in the same order, starting from the same 0.
    int64_t state = 0;
    // The model may return more than the register holds. WrapSigned brings it to the program's
    // width, so 139 is expected as -117 in 8 bits.
    for (size_t i = 0; i < inputs.size(); ++i)
      ASSERT_EQ(outputs[i], WrapSigned(s.model(inputs[i], state), s.bits)) << s.name << ", input " << inputs[i];
  }
}

TEST(GeneratedAvr, MultiplicationsFollowTheirModel) {
  const double factors[] = {0.5,  -0.5, 0.25,   1.0 / 16, 3,    -3,    0.3,  -0.3,  0.7,    1.0 / 32, 1.0 / 128,
                            0.004, 0.002, 0.0007, 0.00004,  2,    -2,    4,    64,    100,    300,      1000,
                            -1,   1.5,  255.5,  0.0001,   0,    -0.01, 0.75, 1.0 / 256};
  std::vector<Sweep> sweeps;
  // Thirty factors in two widths give 60 sweeps. The factor and width are captured by value, since
  // the sweeps run after both loops have ended.
  for (int bits : {8, 16})
    for (double v : factors)
      sweeps.push_back({"×" + std::to_string(v) + " in " + std::to_string(bits) + " bits", bits, 0xFFFC,
                        [v](AVRAsmLanguage& l) { return l.MulConstant(v); },
                        [v, bits](int64_t x, int64_t&) { return AvrMultiply(x, v, bits); }});
  RunSweeps(sweeps);
}

TEST(GeneratedAvr, BranchesFollowTheirModel) {
  std::vector<Sweep> sweeps;
  for (int bits : {8, 16}) {
    // Parameters lose their fraction and wrap to the width, as 1000 becomes -24 and -1000 becomes
    // 24 in 8 bits. Limits can thus change places, which makes the order of the comparisons below
    // part of the expected result.
    auto word = [bits](double v) { return WrapSigned(static_cast<int64_t>(v), bits); };
    const std::string in = " in " + std::to_string(bits) + " bits";
    for (auto limits : {std::pair<double, double>{100, -100}, {1000, -1000}, {50, -20}, {-3, -300}})
      sweeps.push_back({"saturate " + std::to_string(limits.first) + in, bits, 0xFFFC,
                        [limits](AVRAsmLanguage& l) { return l.Saturate(limits.first, limits.second); },
                        [=](int64_t x, int64_t&) {
                          // The upper limit is tested first. For 1000 and -1000 in 8 bits `up` is
                          // -24 and `lo` is 24, so an input of 0 gives -24 and an input of -100
                          // gives 24.
                          const int64_t up = word(limits.first), lo = word(limits.second);
                          return x >= up ? up : x < lo ? lo : x;
                        }});
    for (auto zone : {std::pair<double, double>{-1, 1}, {-300, 500}, {-10, 20}, {200, 300}})
      sweeps.push_back({"dead zone " + std::to_string(zone.first) + in, bits, 0xFFFC,
                        [zone](AVRAsmLanguage& l) { return l.DeadZone(zone.first, zone.second); },
                        [=](int64_t x, int64_t&) {
                          // Outside the zone the output is the distance to the nearer edge. With
                          // -10 and 20, an input of -15 gives -5, 5 gives 0 and 25 gives 5. An
                          // input equal to the upper edge gives 0 through the subtraction.
                          const int64_t lo = word(zone.first), up = word(zone.second);
                          return x < lo ? x - lo : x < up ? 0 : x - up;
                        }});
    // Static because the sweeps keep references to these tables and use them in RunSweeps, after
    // the loops are done.
    static const std::vector<std::vector<POINT2D>> tables = {
        {{0, -5}, {10, 7}}, {{0, -1000}, {-100, 0}, {1000, 1000}}, {{0, -3}, {-2, 0}, {2, 3}, {90, 100}}};
    for (size_t t = 0; t < tables.size(); ++t) {
      const std::vector<POINT2D>& points = tables[t];
      sweeps.push_back({"steps " + std::to_string(t) + in, bits, 0xFFFC,
                        [&points](AVRAsmLanguage& l) {
                          return l.StepCharacteristic(static_cast<int32_t>(points.size()), points.data());
                        },
                        [=, &points](int64_t x, int64_t&) {
                          // The x of the first point is never read: its y holds for everything
                          // below the second point. In the last table -3 holds below -2, 0 below
                          // 2, 3 below 90, and 100 from there on.
                          for (size_t i = 0; i + 1 < points.size(); ++i)
                            if (x < word(points[i + 1].x)) return word(points[i].y);
                          return word(points.back().y);
                        }});
    }
  }
  RunSweeps(sweeps);
}

TEST(GeneratedAvr, LimitedAccumulationsFollowTheirModel) {
  std::vector<Sweep> sweeps;
  for (int bits : {8, 16})
    for (int size : {1, 2})
      for (int mask : {0xFFFC, 0})
        for (int32_t limit : {10, 100, 1000, 30000}) {
          if (bits == 16 && size == 1) continue;  // every global is a word in 16-bit mode
          sweeps.push_back({"limit " + std::to_string(limit) + ", " + std::to_string(size) + " bytes in " +
                                (mask ? "registers" : "SRAM") + ", " + std::to_string(bits) + " bits",
                            bits, mask,
                            [limit, size](AVRAsmLanguage& l) {
                              // The global starts at 0, as the model's state does, and has to be
                              // declared before it is accumulated.
                              return l.DeclareGlobal("s", 0, size, nullptr) && l.AccumulateLimited("s", limit);
                            },
                            [limit, size](int64_t x, int64_t& state) {
                              // The state keeps its own width between calls and only the returned
                              // copy is wrapped for the comparison. A two-byte sum of 300 in 8-bit
                              // mode stays 300 here, while the output is compared as 44.
                              state = AvrAccumulate(state, x, limit, size);
                              return state;
                            }});
        }
  RunSweeps(sweeps);
}

TEST(GeneratedAvr, CorpusFollowsTheModelAndTheEngine) {
  struct Config {
    const char* name;
    int bits;
    int registerMask;
    const std::vector<CorpusEntry>* corpus;
    // Matched to the corpus by position, so an entry added, removed or moved there needs the same
    // change here.
    std::vector<double> bounds;  // against the engine, per entry, in output units
  } configs[] = {
      // As the integer C bounds: the values stay within 16 bits.
      {"16 bits, globals in registers", 16, 0xFFFC, &IntegerCorpus(), {0, 30, 0, 1, 1, 2}},
      {"16 bits, globals in SRAM", 16, 0, &IntegerCorpus(), {0, 30, 0, 1, 1, 2}},
      // 0.3 as 76/256 and the truncations of the first two stages, multiplied by 7 in the third.
      {"8 bits", 8, 0xFFFC, &ByteCorpus(), {0, 10, 1}},
  };
  for (const Config& config : configs) {
    for (size_t k = 0; k < config.corpus->size(); ++k) {
      const CorpusEntry& entry = (*config.corpus)[k];
      // Asking for whole values means the later conversion to int64_t drops nothing, and the
      // engine and the program see the same input.
      const std::vector<double> input = InputSignal(entry.amplitude, true);
      auto scheme = BuildScheme(entry);
      AVRAsmLanguage language;
      language.SetOptions(config.bits, config.registerMask);
      const std::string text = Generate(*scheme, language);
      ASSERT_FALSE(text.empty()) << config.name << ", " << entry.name << ": " << Messages(*scheme);
      // The model is itself a language: the driver feeds it the same operations as the assembler
      // writer, and it then carries them out. It keeps its variables between steps, so Run is
      // called once per step, in order.
      IntegerModel model(config.bits, true);
      ASSERT_FALSE(Generate(*scheme, model).empty()) << entry.name;
      std::vector<int64_t> inputs(input.begin(), input.end()), outputs;
      std::string error;
      ASSERT_TRUE(RunAvr(text, config.bits, inputs, outputs, error)) << config.name << ", " << entry.name << ": " << error;
      const std::vector<double> engine = Simulate(*scheme, input);
      double worst = 0;
      for (size_t i = 0; i < inputs.size(); ++i) {
        const int64_t modelled = WrapSigned(model.Run(inputs[i]), config.bits);
        ASSERT_EQ(outputs[i], modelled) << config.name << ", " << entry.name << ", step " << i;
        // The model can stand in for the program here, because the line above has just proved them
        // equal.
        worst = std::max(worst, std::fabs(modelled - engine[i]));
      }
      EXPECT_LE(worst, config.bounds[k]) << config.name << ", " << entry.name;
    }
  }
}

}  // namespace
}  // namespace codegen_checks
