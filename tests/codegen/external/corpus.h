// The schemes of the back-to-back checks of the generated code: contours in flow order between a
// start point fed by a test source and an end point, each simulated by the engine over the same
// input the generated code gets; and the small process helpers that run the outside tools.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codegen/language.h"
#include "model/points.h"
#include "support/block_harness.h"

namespace codegen_checks {

constexpr int kSteps = 2000;
constexpr double kStep = 0.01;  // the engine's step and the controller's period

// A contour scheme: source → start point → blocks → end point.
struct ContourScheme {
  BlockHarness h;
  blk::Block* source = nullptr;
  blk::Point* start = nullptr;
  blk::Point* end = nullptr;
};

struct CorpusEntry {
  const char* name;
  // Adds the contour's blocks after the start point and returns the block that feeds the end.
  std::function<blk::Block*(ContourScheme&)> build;
  // Scale of the input (1 for the floating checks; integer checks use whole inputs).
  double amplitude;
  // The edge corpus: the scale in 8-bit arithmetic (0: not run in 8 bits), and the distance the
  // integer targets may keep from the engine: relative · |y| (the 8-bit factors' rounding, 2^-8
  // per factor) plus absolute (the truncations of the stages).
  double byteAmplitude = 0;
  double relative = 0;
  double absolute = 0;
};

// The scheme of the program's code-generation example (tests/fixtures/codegen): a subtractor with
// the start on its "+" input, an integrator and a lag in its loop.
constexpr char kProgramExampleName[] = "subtractor, integrator and lag loop";

// The floating-point corpus: every generating block class, a subtractor, a start output used
// twice, a loop back into the path and two stateful blocks.
const std::vector<CorpusEntry>& FloatingCorpus();
// Contours whose arithmetic stays sensible in whole numbers.
const std::vector<CorpusEntry>& IntegerCorpus();

// Contours for 8-bit integer arithmetic: every value stays within a signed byte.
const std::vector<CorpusEntry>& ByteCorpus();

// A step, a sine and noise from the project's generator, times `amplitude` (rounded to whole
// numbers when `whole`).
std::vector<double> InputSignal(double amplitude, bool whole);

// A block of the class with its parameter texts, and one chained onto `from`'s first output.
blk::Block* Add(ContourScheme& s, const char* className, std::initializer_list<const char16_t*> texts = {});
blk::Block* Chain(ContourScheme& s, blk::Block* from, const char* className,
                  std::initializer_list<const char16_t*> texts = {});

// Builds the scheme of an entry (source and start point first).
std::unique_ptr<ContourScheme> BuildScheme(const CorpusEntry& entry);
// The program text of the contour (Windows-1251), or "" when generation failed.
std::string Generate(ContourScheme& scheme, codegen::Language& language);
// The engine's end point values over the input.
std::vector<double> Simulate(ContourScheme& scheme, const std::vector<double>& input);

// A fresh directory for one check's files (removed by the caller's TempDir destructor).
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
};
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
// Runs a shell command; its exit code (its output and errors go to `log` when given, else its
// errors are dropped and its output goes where the command sends it).
int Run(const std::string& command, std::string* log = nullptr);
// Whitespace-separated numbers of a text.
std::vector<double> ParseNumbers(const std::string& text);
// The inputs as text, one "%.17g" number a line.
std::string NumbersText(const std::vector<double>& values);

}  // namespace codegen_checks
