// The corpus of contour schemes, the engine's run of them and the process helpers.
#include "corpus.h"

#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "blocks/discrete.h"
#include "blocks/linear.h"
#include "blocks/tables.h"
#include "codegen/driver.h"
#include "model/format.h"
#include "model/random.h"
#include "model/stream.h"

namespace codegen_checks {

namespace {

// Holds the value the test puts on its output; ticks nothing.
class FedSource : public blk::Block {
 public:
  // The output attaches itself to the block passed to it, so no pointer is kept. Simulate later
  // writes the input signal straight into outputs[0].
  explicit FedSource(Scheme* scheme) : Block(scheme) { new blk::Output(this, nullptr, nullptr); }
  const char* GetClassName() const override { return "FedSource"; }
};

// A digital block working on every tick in floating arithmetic.
blk::Block* Digital(ContourScheme& s, blk::Block* from, const char* className,
                    std::initializer_list<const char16_t*> texts) {
  // The cast is unchecked, so the class name has to be one of the digital blocks. Both switches
  // are plain fields outside the texts and are set after the block exists.
  auto* block = static_cast<blk::DigitalBlock*>(Chain(s, from, className, texts));
  block->integerMode = false;
  block->useOwnStep = false;
  return block;
}
// The order of `a` and `b` matters only for a subtractor, where input 0 is plus and input 1 minus.
// The same block may be given for both.
blk::Block* Sum2(ContourScheme& s, const char* className, blk::Block* a, blk::Block* b) {
  blk::Block* sum = Add(s, className);
  BlockHarness::Connect(a, 0, sum, 0);
  BlockHarness::Connect(b, 0, sum, 1);
  return sum;
}

// A subtractor with the source on its "+" input, an integrator and a lag back to its "−" input;
// returns the lag.
blk::Block* IntegratorLagLoop(ContourScheme& s, std::initializer_list<const char16_t*> integral,
                              std::initializer_list<const char16_t*> lag) {
  blk::Block* difference = Add(s, "Substractor");
  BlockHarness::Connect(s.source, 0, difference, 0);
  // The inner Chain runs first, so the integrator is made before the lag that follows it. The
  // feedback can be connected only afterwards, once the lag exists.
  blk::Block* last = Chain(s, Chain(s, difference, "Integral", integral), "Aperiodic", lag);
  BlockHarness::Connect(last, 0, difference, 1);
  return last;
}

}  // namespace

blk::Block* Add(ContourScheme& s, const char* className, std::initializer_list<const char16_t*> texts) {
  blk::Block* block = s.h.Create(className);
  BlockHarness::SetTexts(block, texts);
  return block;
}
// Returns the new block, not the one it was attached to, so calls can be nested or repeated on one
// variable to build a line of blocks.
blk::Block* Chain(ContourScheme& s, blk::Block* from, const char* className,
                  std::initializer_list<const char16_t*> texts) {
  blk::Block* block = Add(s, className, texts);
  BlockHarness::Connect(from, 0, block, 0);
  return block;
}

// Built on first use and kept for the whole run, so references to entries stay valid. Entries hold
// build functions instead of schemes, and each BuildScheme call gets fresh blocks with no state
// from an earlier run.
const std::vector<CorpusEntry>& FloatingCorpus() {
  static const std::vector<CorpusEntry> corpus = {
      {"proportional and integral",
       [](ContourScheme& s) { return Chain(s, Chain(s, s.source, "Proportional", {u"2.5"}), "Integral", {u"3", u"0.5"}); },
       1},
      {"differential and forcing",
       [](ContourScheme& s) {
         return Chain(s, Chain(s, s.source, "Differential", {u"0.5"}), "Forcing", {u"3", u"0.25"});
       },
       1},
      {"aperiodic and oscillatory",
       [](ContourScheme& s) {
         return Chain(s, Chain(s, s.source, "Aperiodic", {u"2", u"0.5", u"1"}), "Oscillatory",
                      {u"1", u"0.5", u"0.25", u"2"});
       },
       1},
      {"subtractor with a loop through two stateful blocks",
       [](ContourScheme& s) { return IntegratorLagLoop(s, {u"1", u"0"}, {u"2", u"0.3", u"0"}); }, 1},
      {kProgramExampleName,
       [](ContourScheme& s) { return IntegratorLagLoop(s, {u"2", u"0"}, {u"1", u"0.5", u"0"}); }, 1},
      {"start used twice, limit and dead zone",
       [](ContourScheme& s) {
         // The sum doubles the input before the limit. An input of 1 becomes 2, is limited to 1.5
         // and leaves the dead zone as 1.5 - 0.3 = 1.2, while 0.1 becomes 0.2 and gives 0.
         blk::Block* sum = Sum2(s, "Summator", s.source, s.source);
         return Chain(s, Chain(s, sum, "LimitBlock", {u"1.5", u"-1.5"}), "DeadZoneBlock", {u"-0.2", u"0.3"});
       },
       1},
      {"relays",
       [](ContourScheme& s) {
         blk::Block* relay = Chain(s, s.source, "Relay2", {u"1", u"-1", u"0.1"});
         return Chain(s, Sum2(s, "Summator", s.source, relay), "Relay3", {u"2", u"-2", u"0.5", u"-0.5"});
       },
       1},
      {"limited integrator",
       [](ContourScheme& s) {
         // The limit value is among the texts, but the switch that turns it on is not, so the
         // block is cast to its own type to set it.
         auto* integral = static_cast<blk::Integral*>(Chain(s, s.source, "Integral", {u"-2", u"0.25", u"1000"}));
         integral->useLimit = true;
         return integral;
       },
       1},
      {"digital blocks",
       [](ContourScheme& s) {
         blk::Block* b = Digital(s, s.source, "DigitalProportional", {u"1.5"});
         b = Digital(s, b, "DigitalIntegral", {u"0.02"});
         b = Digital(s, b, "DigitalDifferential", {u"2"});
         b = Digital(s, b, "DigitalAperiodic", {u"1.5", u"5"});
         auto* limited = static_cast<blk::DigitalIntegral*>(Digital(s, b, "DigitalIntegral", {u"0.5", u"100000"}));
         limited->useLimits = true;
         return limited;
       },
       1},
      // Each gain is stated in its shortest text with an exponent ("1.152921504606847e+18"), which
      // every compiler and the script read as the same double: the fixed form was 19 digits and
      // "0.000000".
      {"gains 2^60 and 2^-60",
       [](ContourScheme& s) {
         // The two gains multiply to 1, so the output returns to the size of the input and an
         // error in either constant shows at once.
         return Chain(s, Chain(s, s.source, "Proportional", {u"1152921504606846976"}), "Proportional",
                      {u"8.673617379884035e-19"});
       },
       1},
      {"table and window",
       [](ContourScheme& s) {
         auto* table = static_cast<blk::TabletNonlinear*>(Chain(s, s.source, "TabletNonlinear"));
         table->InsertDefaultPoints();
         blk::Block* window = Chain(s, s.source, "Inrange", {u"-0.5", u"0.5", u"0", u"0", u"1"});
         return Sum2(s, "Summator", table, window);
       },
       1},
  };
  return corpus;
}

// The order is part of the contract: ByteCorpus takes entries 1 and 3 by index, and the tests list
// their bounds by position. A new entry is least disruptive at the end, together with a new bound.
const std::vector<CorpusEntry>& IntegerCorpus() {
  static const std::vector<CorpusEntry> corpus = {
      {"gain, limit and dead zone",
       [](ContourScheme& s) {
         // An input of 1000 becomes 3000, is limited to 2000 and leaves the dead zone as 1900.
         // Every step is a whole number, so nothing is lost to rounding.
         blk::Block* b = Chain(s, s.source, "Proportional", {u"3"});
         b = Chain(s, b, "LimitBlock", {u"2000", u"-2000"});
         return Chain(s, b, "DeadZoneBlock", {u"-100", u"100"});
       },
       1000},
      {"fractional gains",
       [](ContourScheme& s) {
         // The exact product is 1.05. With 0.3 held as 76/256, an input of 1950 gives 578, then
         // -289, then 2023, against 2047.5 in floating arithmetic. That gap of 24.5 is why this
         // entry needs a wide bound.
         blk::Block* b = Chain(s, s.source, "Proportional", {u"0.3"});
         b = Chain(s, b, "Proportional", {u"-0.5"});
         return Chain(s, b, "Proportional", {u"-7"});
       },
       1000},
      {"start used twice and a relay",
       [](ContourScheme& s) {
         return Chain(s, Sum2(s, "Summator", s.source, s.source), "Relay3", {u"50", u"-50", u"300", u"-300"});
       },
       1000},
      {"subtractor loop",
       [](ContourScheme& s) {
         // In the generated program the feedback is the value of the previous step. A constant
         // input of 1000 gives 500, 250, 375 and so on towards a third of the input, so the loop
         // settles.
         blk::Block* difference = Add(s, "Substractor");
         BlockHarness::Connect(s.source, 0, difference, 0);
         blk::Block* gain = Chain(s, difference, "Proportional", {u"0.5"});
         BlockHarness::Connect(gain, 0, difference, 1);
         return gain;
       },
       1000},
      {"integral in a loop",
       [](ContourScheme& s) {
         // k·dT = 1/4: the sum stays near four times the input, within 16 bits.
         blk::Block* difference = Add(s, "Substractor");
         BlockHarness::Connect(s.source, 0, difference, 0);
         // The quarter rests on a step of 0.01, since 25 · 0.01 = 1/4. Another kStep would change
         // both the shift and the size of the sum.
         blk::Block* integral = Chain(s, difference, "Integral", {u"25", u"0"});
         BlockHarness::Connect(integral, 0, difference, 1);
         return integral;
       },
       1000},
      {"digital blocks",
       [](ContourScheme& s) {
         blk::Block* b = Digital(s, s.source, "DigitalProportional", {u"0.75"});
         b = Digital(s, b, "DigitalDifferential", {u"2"});
         b = Digital(s, b, "DigitalAperiodic", {u"1", u"8"});
         // The gain 0.015625 is exactly 1/64, and the limit of 20000 fits in a signed 16-bit word.
         auto* sum = static_cast<blk::DigitalIntegral*>(Digital(s, b, "DigitalIntegral", {u"0.015625", u"20000"}));
         sum->useLimits = true;
         return sum;
       },
       1000},
  };
  return corpus;
}

// The amplitude of 20 keeps the input within 39, since the signal reaches at most 1.95 times its
// amplitude. Even doubled to 78 it fits in a signed byte before the limit acts.
const std::vector<CorpusEntry>& ByteCorpus() {
  static const std::vector<CorpusEntry> corpus = {
      {"gain, limit and dead zone",
       [](ContourScheme& s) {
         blk::Block* b = Chain(s, s.source, "Proportional", {u"2"});
         b = Chain(s, b, "LimitBlock", {u"30", u"-30"});
         return Chain(s, b, "DeadZoneBlock", {u"-5", u"5"});
       },
       20},
      {"fractional gains", IntegerCorpus()[1].build, 20},
      {"subtractor loop", IntegerCorpus()[3].build, 20},
  };
  return corpus;
}

std::vector<double> InputSignal(double amplitude, bool whole) {
  // Seeding on each call makes the signal repeatable: two calls with the same arguments give the
  // same values, however many random numbers were drawn in between.
  SeedRand(2023);
  std::vector<double> x(kSteps);
  for (int i = 0; i < kSteps; ++i) {
    const double t = i * kStep;
    const double noise = Rand() / 32767.0 - 0.5;
    // A unit step at half a second, a sine of 0.8 and noise of at most 0.15 add up to no more than
    // 1.95 amplitudes. The integer entries rely on this when they keep their values within a word
    // or a byte.
    double v = amplitude * ((t >= 0.5 ? 1.0 : 0.0) + 0.8 * std::sin(2 * M_PI * 1.3 * t) + 0.3 * noise);
    x[i] = whole ? std::round(v) : v;
  }
  return x;
}

// The order matters. The source and start exist before `build`, which attaches blocks to the
// source, and the end is connected to whatever block it returns. Parameters are evaluated last,
// when all texts and switches are set.
std::unique_ptr<ContourScheme> BuildScheme(const CorpusEntry& entry) {
  auto s = std::make_unique<ContourScheme>();
  s->source = s->h.Add<FedSource>();
  s->start = static_cast<blk::Point*>(s->h.Create("Point"));
  BlockHarness::Connect(s->source, 0, s->start, 0);
  blk::Block* last = entry.build(*s);
  s->end = static_cast<blk::Point*>(s->h.Create("Point"));
  BlockHarness::Connect(last, 0, s->end, 0);
  for (blk::Block* b = s->h.scheme.firstBlock; b; b = b->next) b->EvaluateParams();
  return s;
}

std::string Generate(ContourScheme& scheme, codegen::Language& language) {
  // Set before the driver runs, because operations such as MulConstantDT multiply by this step. It
  // is the step Simulate uses too, so the program and the engine can be compared.
  language.dT = kStep;
  CMemoryStream* program = codegen::GenerateContourCode(scheme.start, scheme.end, &language);
  // An empty string stands for a failed generation, and callers test for that before using the
  // text.
  if (!program) return std::string();
  std::string text(reinterpret_cast<const char*>(program->GetData()), static_cast<size_t>(program->GetSize()));
  delete program;
  return text;
}

std::vector<double> Simulate(ContourScheme& scheme, const std::vector<double>& input) {
  std::vector<double> y;
  // A scheme that cannot be prepared gives an empty result, so a caller has to compare the length
  // with the input before reading by index.
  if (!scheme.h.Prepare(kStep)) return y;
  for (double x : input) {
    // The input is placed before the tick and the end point read after it, so output i belongs to
    // input i.
    scheme.source->outputs[0]->value = x;
    scheme.h.Tick(kStep);
    y.push_back(scheme.end->GetValue());
  }
  return y;
}

TempDir::TempDir() {
  // mkdtemp writes the chosen name into the array itself, so this has to be a writable copy and
  // not a pointer to a literal. On failure `path` stays empty, and the destructor then removes
  // nothing.
  char pattern[] = "/tmp/dalv_codegen_XXXXXX";
  if (mkdtemp(pattern)) path = pattern;
}

TempDir::~TempDir() {
  // DALV_KEEP_CODEGEN_FILES leaves the generated programs for a look after a failure.
  if (!path.empty() && !std::getenv("DALV_KEEP_CODEGEN_FILES")) Run("rm -rf '" + path + "'");
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // command started next reads it.
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int Run(const std::string& command, std::string* log) {
  // Without a log the command keeps its own redirections and only its errors are dropped.
  std::string full = log ? command + " > '/tmp/dalv_codegen_log_" + std::to_string(getpid()) + "' 2>&1"
                         : command + " 2> /dev/null";
  int status = std::system(full.c_str());
  if (log) {
    *log = ReadFile("/tmp/dalv_codegen_log_" + std::to_string(getpid()));
    std::remove(("/tmp/dalv_codegen_log_" + std::to_string(getpid())).c_str());
  }
  // A shell that did not exit normally, or could not be started, gives -1, which cannot be
  // confused with an exit code of 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<double> ParseNumbers(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    double v = 0;
    // from_chars ignores the locale, so the decimal point is always a dot. A word it cannot read
    // leaves `v` at 0 and is still added, which keeps later values at their positions.
    std::from_chars(word.data(), word.data() + word.size(), v);
    values.push_back(v);
  }
  return values;
}

std::string NumbersText(const std::vector<double>& values) {
  std::string text;
  // Seventeen significant digits are enough for a double to be read back unchanged, so the signal
  // loses nothing on its way through text.
  for (double v : values) text += FormatString("%.17g\n", v);
  return text;
}

}  // namespace codegen_checks
