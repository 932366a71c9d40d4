// The engine library's exports in-process, over schemes the engine builds and saves: library
// ticks against the engine's own, bit for bit; the largest step; refused resets; inner schemes;
// exceptions stopped at the exports; forced values inside macro blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "blocks/generators.h"
#include "blocks/script.h"
#include "comm/uart.h"
#include "engine_runs.h"
#include "fuzzy/fuzzy_block.h"
#include "lib/dalvlib.h"
#include "model/block.h"
#include "model/dalv_file.h"
#include "model/macro.h"
#include "model/parameter.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/variables.h"
#include "platform/file.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/fuzzy_reference.h"
#include "support/fuzzy_scheme_file.h"
#include "support/fuzzy_systems.h"
#include "support/number_lines.h"
#include "support/stream_builder.h"
#include "support/test_blocks.h"

namespace {

// A step of the parameter's height at time 0.05 (its own clock, restarted by a reset).
class StepFixture : public PlainBlock {
 public:
  explicit StepFixture(Scheme* scheme) : PlainBlock(scheme, 0, 1) {
    blk::Parameter::InitDouble(this, u"Высота", &height, 0, 0, 1.0);
  }
  static blk::Block* Create(Scheme* scheme) { return new StepFixture(scheme); }
  const char* GetClassName() const override { return "StepFixture"; }
  bool Reset(double dt) override {
    time = 0;
    return PlainBlock::Reset(dt);
  }
  void Tick(double dt) override {
    time += dt;
    outputs[0]->value = time >= 0.05 ? height : 0.0;
  }
  double height = 1.0;
  double time = 0;
};

// A first-order lag k / (T s + 1), explicit Euler.
class LagFixture : public PlainBlock {
 public:
  explicit LagFixture(Scheme* scheme) : PlainBlock(scheme, 1, 1) {
    blk::Parameter::InitDouble(this, u"k", &gain, 0, 0, 1.0);
    blk::Parameter::InitDouble(this, u"T", &lag, 1e-6, 1e6, 0.1);
  }
  static blk::Block* Create(Scheme* scheme) { return new LagFixture(scheme); }
  const char* GetClassName() const override { return "LagFixture"; }
  void Tick(double dt) override {
    double y = outputs[0]->value;
    outputs[0]->value = y + dt * (gain * inputs[0]->GetValue() - y) / lag;
  }
  double GetMaxDT() override { return lag / 4; }
  double gain = 1.0;
  double lag = 0.1;
};

// Throws from the operation its parameter names (0 none, 2 check, 3 reset, 4 tick).
class ThrowingFixture : public PlainBlock {
 public:
  explicit ThrowingFixture(Scheme* scheme) : PlainBlock(scheme, 1, 1) {
    blk::Parameter::InitInt(this, u"Где", &where, 0, 4);
  }
  static blk::Block* Create(Scheme* scheme) { return new ThrowingFixture(scheme); }
  const char* GetClassName() const override { return "ThrowingFixture"; }
  bool CheckParams() override {
    bool ok = PlainBlock::CheckParams();
    if (where == 2) throw std::runtime_error("check");
    return ok;
  }
  bool Reset(double dt) override {
    if (where == 3) throw std::runtime_error("reset");
    return PlainBlock::Reset(dt);
  }
  void Tick(double) override {
    if (where == 4) throw std::runtime_error("tick");
  }
  int where = 0;
};

class DalvLibTest : public testing::Test {
 protected:
  void SetUp() override {
    BuildBlockPalette();
    RegisterTestBlocks();
    RegisterBlockCreator("StepFixture", &StepFixture::Create, u"Ступенька");
    RegisterBlockCreator("LagFixture", &LagFixture::Create, u"Апериодическое звено");
    RegisterBlockCreator("ThrowingFixture", &ThrowingFixture::Create, u"Блок с исключением");
  }

  // The scheme as a ".dalv" file's bytes, saved by the engine.
  static std::string FileBytes(Scheme& scheme) { return "dalv2023" + SaveSchemeBytes(scheme); }

  static DalvScheme* Load(const std::string& bytes) { return LoadDalvSchemeFromMemory(bytes.data(), bytes.size()); }
  // The bytes written to the file at `path`, then loaded from it.
  static DalvScheme* LoadFile(const std::u16string& path, const std::string& bytes) {
    FILE* file = OpenFile(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (!file) return nullptr;
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return LoadDalvSchemeW(W(path.c_str()));
  }
  static Scheme* Inside(DalvScheme* handle) { return reinterpret_cast<Scheme*>(handle); }
};

blk::MacroInput* AddInputPort(blk::Macro* m) {
  auto* port = new blk::MacroInput(m->inner);
  EXPECT_TRUE(m->ClaimInputPort(port, m->InputCount()));
  m->UpdateHeight();
  return port;
}

blk::MacroOutput* AddOutputPort(blk::Macro* m) {
  auto* port = new blk::MacroOutput(m->inner);
  EXPECT_TRUE(m->ClaimOutputPort(port, m->OutputCount()));
  m->UpdateHeight();
  return port;
}

// Step -> lag -> view point "y".
void BuildLagScheme(Scheme& root) {
  auto* step = new StepFixture(&root);
  auto* lag = new LagFixture(&root);
  lag->firstParameter->next->SetText(u"0.07");
  BlockHarness::Connect(step, 0, lag, 0);
  BlockHarness::Connect(lag, 0, AddPoint(&root, u"y"), 0);
}

// Variables k and T; step -> macro (own tick 0.004) holding a lag with gain "k" and lag "T", and
// a view point inside -> view point "y" outside.
void BuildMacroScheme(Scheme& root) {
  root.variables->Append(u"k", 2.5);
  root.variables->Append(u"T", 0.03);
  auto* step = new StepFixture(&root);
  auto* macro = new blk::Macro(&root);
  macro->ownTick = 0.004;
  blk::MacroInput* in = AddInputPort(macro);
  auto* lag = new LagFixture(macro->inner);
  lag->firstParameter->SetText(u"k");
  lag->firstParameter->next->SetText(u"T*2");
  blk::MacroOutput* out = AddOutputPort(macro);
  BlockHarness::Connect(in, 0, lag, 0);
  BlockHarness::Connect(lag, 0, out, 0);
  BlockHarness::Connect(lag, 0, AddPoint(macro->inner, u"inner"), 0);
  BlockHarness::Connect(step, 0, macro, 0);
  BlockHarness::Connect(macro, 0, AddPoint(&root, u"y"), 0);
}

TEST_F(DalvLibTest, SavedLagSchemeTicksLikeTheEngineBitForBit) {
  Scheme root;
  BuildLagScheme(root);
  std::string bytes = FileBytes(root);
  // Through a file the program's editor saves, as a host would have it.
  std::u16string path = ScratchPath(u"lag.dalv");
  ASSERT_EQ(SaveDalvFile(path.c_str(), &root), DalvSaveResult::Ok);
  ASSERT_EQ(ReadFileBytes(path), bytes);
  DalvScheme* scheme = LoadDalvSchemeW(W(path.c_str()));
  ASSERT_NE(scheme, nullptr);
  EXPECT_EQ(GetDalvMaxDT(scheme), 0.07 / 4);
  ExpectSameBits(EngineSamples(bytes, u"y", 0.001, 400), LibrarySamples(scheme, u"y", 0.001, 400), "first run");
  // A second reset restarts the run exactly.
  ExpectSameBits(EngineSamples(bytes, u"y", 0.002, 100), LibrarySamples(scheme, u"y", 0.002, 100), "after reset");
  FreeDalvScheme(scheme);
  DeleteFileAt(path.c_str());
}

// A file many times the loader's read chunk, with records across chunk boundaries and an unknown
// class skipped over several chunks, loads as its bytes do from memory; cut short anywhere, it
// fails as its bytes do.
TEST_F(DalvLibTest, LargeFileLoadsAsItsBytesFromMemory) {
  Scheme root;
  BuildMacroScheme(root);
  blk::Block* previous = root.firstBlock;
  for (int i = 0; i < 3000; ++i) {
    auto* lag = new LagFixture(&root);
    BlockHarness::Connect(previous, 0, lag, 0);
    previous = lag;
  }
  std::string bytes = FileBytes(root);
  const std::string unknown = StreamBuilder().Record("NoSuchBlockClass", std::string(300000, 'u')).Bytes();
  bytes.insert(bytes.size() - 4, unknown);  // before the block list's closing 0
  ASSERT_GT(bytes.size(), 5u * 65536u);
  const std::u16string path = ScratchPath(u"large.dalv");
  auto loadFile = [&](const std::string& content) { return LoadFile(path, content); };
  DalvScheme* fromFile = loadFile(bytes);
  DalvScheme* fromMemory = Load(bytes);
  ASSERT_NE(fromFile, nullptr);
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(Inside(fromFile)->CountBlocks(), 3003);  // step, macro and point, then the lags
  EXPECT_EQ(SaveSchemeBytes(*Inside(fromFile)), SaveSchemeBytes(*Inside(fromMemory)));
  FreeDalvScheme(fromFile);
  FreeDalvScheme(fromMemory);
  const size_t cuts[] = {7, 65536, 65537, bytes.size() - unknown.size() + 100, bytes.size() - 1};
  for (size_t cut : cuts) {
    EXPECT_EQ(Load(bytes.substr(0, cut)), nullptr) << cut;
    EXPECT_EQ(loadFile(bytes.substr(0, cut)), nullptr) << cut;
  }
  DeleteFileAt(path.c_str());
}

TEST_F(DalvLibTest, SavedMacroSchemeWithVariablesTicksLikeTheEngineBitForBit) {
  Scheme root;
  BuildMacroScheme(root);
  std::string bytes = FileBytes(root);
  DalvScheme* scheme = Load(bytes);
  ASSERT_NE(scheme, nullptr);
  EXPECT_EQ(GetDalvVarW(scheme, W(u"T")), 0.03);
  ExpectSameBits(EngineSamples(bytes, u"y", 0.01, 300), LibrarySamples(scheme, u"y", 0.01, 300), "outside");
  ExpectSameBits(EngineSamples(bytes, u"inner", 0.01, 300), LibrarySamples(scheme, u"inner", 0.01, 300), "inner");
  // A changed variable reaches the inner lag at the next reset.
  ASSERT_TRUE(SetDalvVarA(scheme, "k", -4.0));
  ExpectSameBits(EngineSamples(bytes, u"y", 0.01, 300, -4.0), LibrarySamples(scheme, u"y", 0.01, 300), "k changed");
  FreeDalvScheme(scheme);
}

// Step -> two chained script blocks (an integrator, then a doubling with a scheme variable) ->
// view point "y".
TEST_F(DalvLibTest, SavedSchemeWithScriptBlocksTicksLikeTheEngineBitForBit) {
  Scheme root;
  root.variables->Append(u"g", 2.0);
  auto* step = new StepFixture(&root);
  blk::IScript* scripts[2] = {new blk::IScript(&root), new blk::IScript(&root)};
  const char* texts[2] = {"while (true) { y = y + x * dT; sync(); }", "while (true) { y = x * g + time(); sync(); }"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(scripts[i]->SetInputCount(1) && scripts[i]->SetOutputCount(1));
    scripts[i]->inputs[0]->SetName(u"x");
    scripts[i]->outputs[0]->SetName(u"y");
    ASSERT_TRUE(scripts[i]->SetText(texts[i]));
  }
  BlockHarness::Connect(step, 0, scripts[0], 0);
  BlockHarness::Connect(scripts[0], 0, scripts[1], 0);
  BlockHarness::Connect(scripts[1], 0, AddPoint(&root, u"y"), 0);
  std::string bytes = FileBytes(root);
  DalvScheme* scheme = Load(bytes);
  ASSERT_NE(scheme, nullptr);
  const std::vector<double> library = LibrarySamples(scheme, u"y", 0.125, 200);
  ExpectSameBits(EngineSamples(bytes, u"y", 0.125, 200), library, "first run");
  EXPECT_NE(library.back(), 0.0);
  // A reset ends the waiting scripts and starts them again.
  ExpectSameBits(EngineSamples(bytes, u"y", 0.125, 50), LibrarySamples(scheme, u"y", 0.125, 50), "after reset");
  FreeDalvScheme(scheme);
}

// A script number the reading does not take whole stops the script where it stands, in a host as
// in the program: the output keeps what the script set before it.
TEST_F(DalvLibTest, ScriptBlockStopsAtANumberItsReadingDoesNotTakeWhole) {
  const struct {
    const char* number;
    double last;
  } cases[] = {{"2.5", 2.5}, {"2.5a", 1.0}, {"1.5.5", 1.0}, {"1.5e", 1.0}, {"0x", 1.0}};
  for (const auto& c : cases) {
    Scheme root;
    blk::IScript* script = new blk::IScript(&root);
    ASSERT_TRUE(script->SetOutputCount(1));
    script->outputs[0]->SetName(u"y");
    const std::string text = std::string("y = 1; sync();\ny = ") + c.number + ";\nwhile (true) sync();";
    ASSERT_TRUE(script->SetText(text.c_str()));
    BlockHarness::Connect(script, 0, AddPoint(&root, u"y"), 0);
    DalvScheme* scheme = Load(FileBytes(root));
    ASSERT_NE(scheme, nullptr) << c.number;
    EXPECT_EQ(LibrarySamples(scheme, u"y", 0.125, 3).back(), c.last) << c.number;
    FreeDalvScheme(scheme);
  }
}

// Ports stored alike are renamed at the load as the program's open renames them, and the script
// reads what it read as stored. A script block's input "x" with the object replacement character,
// which no script text can spell, is no variable of the script beside the input "x", which the
// script reads: the later is renamed. Of two inputs "x" the script reads the later, a variable
// defined later being found first: the earlier is renamed. A UART transmitter's two inputs "V"
// (it reads its ports by place) give the later the name "V_2".
TEST_F(DalvLibTest, PortsStoredAlikeAreRenamedKeepingThePortsTheScriptReads) {
  const struct {
    const char16_t* later;
    std::vector<std::u16string> renamed;
    double read;
  } cases[] = {{u"x\uFFFC", {u"x", u"x_2"}, 1.0}, {u"x", {u"x_2", u"x"}, 2.0}};
  for (const auto& c : cases) {
    Scheme root;
    auto* one = new StepFixture(&root);
    auto* two = new StepFixture(&root);
    two->firstParameter->SetText(u"2");
    auto* script = new blk::IScript(&root);
    ASSERT_TRUE(script->SetInputCount(2) && script->SetOutputCount(1));
    script->inputs[0]->SetName(u"x");
    script->inputs[1]->SetName(c.later);
    script->outputs[0]->SetName(u"y");
    ASSERT_TRUE(script->SetText("while (true) { y = x; sync(); }"));
    BlockHarness::Connect(one, 0, script, 0);
    BlockHarness::Connect(two, 0, script, 1);
    BlockHarness::Connect(script, 0, AddPoint(&root, u"y"), 0);
    auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(&root, "UARTTransmitter"));
    tx->AddDataInput(u"V", nullptr);
    tx->AddDataInput(u"V", nullptr);
    tx->line.baud = 8;  // a bit lasts the step
    DalvScheme* scheme = Load(FileBytes(root));
    ASSERT_NE(scheme, nullptr);
    const blk::Block* loaded = Inside(scheme)->firstBlock->next->next;
    EXPECT_EQ(std::u16string(loaded->inputs[0]->name), c.renamed[0]) << Utf8(c.later);
    EXPECT_EQ(std::u16string(loaded->inputs[1]->name), c.renamed[1]) << Utf8(c.later);
    EXPECT_EQ(std::u16string(loaded->next->next->inputs[1]->name), u"V_2");
    EXPECT_EQ(LibrarySamples(scheme, u"y", 0.125, 3).back(), c.read) << Utf8(c.later);
    FreeDalvScheme(scheme);
  }
}

// A fuzzy block whose record holds the header lines of its ".fis" text alone fails the load with
// the loader's one line, as a text that does not parse does: no scheme with a portless block and
// its links gone. The same scheme with the whole text loads.
TEST_F(DalvLibTest, FuzzyRecordWithoutItsCountsFailsTheLoad) {
  fuzzy::FuzzySystem whole;
  MakeDefaultSystem(whole);
  DalvScheme* loaded = Load(FuzzySchemeFileWithText(FisText(whole)));
  ASSERT_NE(loaded, nullptr);
  FreeDalvScheme(loaded);
  std::string fractional = FisText(whole);
  fractional.replace(fractional.find("NumInputs=1"), 11, "NumInputs=1.5");
  for (const std::string& fis : {std::string(kFisHeaderLinesOnly), fractional}) {
    testing::internal::CaptureStderr();
    DalvScheme* handle = Load(FuzzySchemeFileWithText(fis));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(handle, nullptr) << fis;
    EXPECT_EQ(message, "Can't load scheme from stream!\n") << fis;
    FreeDalvScheme(handle);
  }
}

// A fuzzy record holding a number no double holds ("inf", "nan", "1e400") as a range end, a
// parameter, a Sugeno constant or a rule weight fails the load from memory and from a file with the
// loader's one line, as the ".fis" file door refuses the same text; with finite numbers it loads
// and runs.
TEST_F(DalvLibTest, FuzzyRecordWithANumberNoDoubleHoldsFailsTheLoad) {
  const std::u16string path = ScratchPath(u"fuzzy numbers.dalv");
  const auto loadFile = [&](const std::string& bytes) { return LoadFile(path, bytes); };
  for (const FisTextCase& c : FisTextsWithNumbersNoDoubleHolds()) {
    const std::string bytes = FuzzySchemeFileWithText(c.text);
    for (bool fromFile : {false, true}) {
      testing::internal::CaptureStderr();
      DalvScheme* handle = fromFile ? loadFile(bytes) : Load(bytes);
      const std::string message = testing::internal::GetCapturedStderr();
      EXPECT_EQ(handle, nullptr) << c.name << (fromFile ? " from a file" : " from memory");
      EXPECT_EQ(message, "Can't load scheme from stream!\n") << c.name;
      FreeDalvScheme(handle);
    }
  }
  DalvScheme* finite = loadFile(FuzzySchemeFileWithText(FisSugenoText()));
  ASSERT_NE(finite, nullptr);
  ASSERT_TRUE(ResetDalvScheme(finite, 0.1));
  TickDalvScheme(finite, 0.1);
  DalvPoint* u = GetDalvPointA(finite, "u");
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(std::isfinite(GetDalvPointValue(u)));
  FreeDalvScheme(finite);
  DeleteFileAt(path.c_str());
}

// A fuzzy record whose output range no double spans (-1.2e308..1.2e308) loads and runs to finite
// outputs: those of the same system with its output 2^1020 times smaller, times 2^1020. The
// input's functions are moved so the generator's 1 fires both rules halfway.
TEST_F(DalvLibTest, FuzzyOutputRangeNoDoubleSpansComputesTheScaledSystemsOutputs) {
  const double factor = std::ldexp(1.0, 1020);
  double outputs[2] = {};
  for (int wide = 0; wide < 2; ++wide) {
    fuzzy::FuzzySystem s;
    MakeDefaultSystem(s);
    for (fuzzy::MembershipFunction* f : s.inputs[0]->functions) *f->parameters[0].value = 0, *f->parameters[1].value = 2;
    if (wide) ScaleOutputs(s, factor);
    ASSERT_EQ(std::isfinite(s.outputs[0]->max - s.outputs[0]->min), !wide);
    DalvScheme* handle = Load(FuzzySchemeFileWithText(FisText(s)));
    ASSERT_NE(handle, nullptr) << wide;
    ASSERT_TRUE(ResetDalvScheme(handle, 0.1));
    TickDalvScheme(handle, 0.1);
    TickDalvScheme(handle, 0.1);
    outputs[wide] = GetDalvPointValue(GetDalvPointA(handle, "u"));
    FreeDalvScheme(handle);
  }
  EXPECT_EQ(outputs[0], 0.04296875);
  EXPECT_EQ(outputs[1], outputs[0] * factor);
}

// Generators into a fuzzy block running `system` (taken over) into points: the point "x<i>" sees
// input i's generator (forcing it sets the input), "u<j>" output j.
void AddFuzzySystemChain(Scheme* scheme, fuzzy::FuzzySystem& system) {
  auto* block = new blk::Fuzzy(scheme);
  block->system.Swap(system);
  block->UpdatePorts();
  char16_t name[16];
  for (int32_t i = 0; i < block->system.InputCount(); ++i) {
    auto* source = new blk::IdentityGenerator(scheme);
    BlockHarness::Connect(source, 0, block, i);
    FormatText(name, 16, u"x%d", static_cast<int>(i + 1));
    BlockHarness::Connect(source, 0, AddPoint(scheme, name), 0);
  }
  for (int32_t j = 0; j < block->system.OutputCount(); ++j) {
    FormatText(name, 16, u"u%d", static_cast<int>(j + 1));
    BlockHarness::Connect(block, j, AddPoint(scheme, name), 0);
  }
}

// A scheme with a fuzzy block of each system compared with fuzzylite, loaded and ticked by the
// library with its inputs forced to each point: the committed fuzzylite numbers within the same
// tolerance as the engine's. Among them Sugeno systems near the largest double, where a function
// no rule fires lies beyond a double and sums leave one on the way (their outputs were NaN or inf).
TEST_F(DalvLibTest, FuzzyOutputsMatchFuzzyliteAtOrdinaryAndWideRanges) {
  const std::vector<NumberLine> lines = ReadNumberLines("fuzzy/fuzzylite_reference.txt");
  ASSERT_FALSE(lines.empty());
  int compared = 0, wide = 0;
  for (const ReferenceCase& c : ReferenceCases()) {
    fuzzy::FuzzySystem s, ranges;  // the block takes s; ranges keeps the outputs' ranges
    ASSERT_TRUE(c.make(s) && c.make(ranges)) << c.name;
    Scheme root;
    AddFuzzySystemChain(&root, s);
    DalvScheme* handle = Load(FileBytes(root));
    ASSERT_NE(handle, nullptr) << c.name;
    ASSERT_TRUE(ResetDalvScheme(handle, 0.1)) << c.name;
    for (size_t p = 0; p < c.points.size(); ++p) {
      const std::vector<double> numbers = FindNumberLine(lines, c.name + "_" + std::to_string(p));
      if (numbers.empty()) continue;  // fuzzylite has no value there
      const std::vector<double>& x = c.points[p];
      for (size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(SetDalvPointValue(GetDalvPointA(handle, ("x" + std::to_string(i + 1)).c_str()), x[i]));
      TickDalvScheme(handle, 0.1);
      for (int32_t j = 0; j < ranges.OutputCount(); ++j) {
        const double u = GetDalvPointValue(GetDalvPointA(handle, ("u" + std::to_string(j + 1)).c_str()));
        EXPECT_NEAR(u, numbers[x.size() + j], ReferenceTolerance(*ranges.outputs[j]))
            << c.name << " point " << p << " output " << j;
      }
      ++compared;
      wide += c.scale != 1;
    }
    FreeDalvScheme(handle);
  }
  EXPECT_GT(compared, 400);
  EXPECT_GT(wide, 150);
}

TEST_F(DalvLibTest, LargestStepIsTheSmallestOfTheTopLevelBlocksAtMostOneTenth) {
  struct Case {
    std::vector<double> steps;
    double expected;
  } cases[] = {
      {{1e10}, 0.1}, {{0.001}, 0.001}, {{0.5, 0.02, 0.03}, 0.02}, {{NAN, 0.05}, 0.05}, {{0.05, NAN}, 0.05}, {{NAN}, 0.1}};
  int index = 0;
  for (const Case& c : cases) {
    Scheme root;
    for (double step : c.steps) (new ProbeBlock(&root))->maxStep = step;
    DalvScheme* scheme = Load(FileBytes(root));
    ASSERT_NE(scheme, nullptr);
    // The loaded probes start from their defaults: set the answers again.
    auto it = c.steps.begin();
    for (blk::Block* b = Inside(scheme)->firstBlock; b; b = b->next) static_cast<ProbeBlock*>(b)->maxStep = *it++;
    EXPECT_EQ(GetDalvMaxDT(scheme), c.expected) << "case " << index;
    FreeDalvScheme(scheme);
    ++index;
  }
}

TEST_F(DalvLibTest, RefusedResetChangesNothingAndTicksGoOnAsTheSchemeWas) {
  Scheme root;
  new ProbeBlock(&root);
  new ProbeBlock(&root);
  DalvScheme* scheme = Load(FileBytes(root));
  ASSERT_NE(scheme, nullptr);
  auto* first = static_cast<ProbeBlock*>(Inside(scheme)->firstBlock);
  auto* second = static_cast<ProbeBlock*>(first->next);

  TickDalvScheme(scheme, 0.01);  // never reset: nothing runs
  EXPECT_EQ(first->ticks, 0);

  second->failCheck = true;
  EXPECT_FALSE(ResetDalvScheme(scheme, 0.01));
  EXPECT_EQ(first->lastResetStep, 0.0);  // nothing reset
  second->failCheck = false;
  EXPECT_TRUE(ResetDalvScheme(scheme, 0.01));
  TickDalvScheme(scheme, 0.01);
  EXPECT_EQ(second->ticks, 1);

  // A check refused after a successful reset leaves the run as it was, and it goes on ticking.
  second->failCheck = true;
  EXPECT_FALSE(ResetDalvScheme(scheme, 0.02));
  EXPECT_EQ(first->lastResetStep, 0.01);
  TickDalvScheme(scheme, 0.01);
  EXPECT_EQ(first->ticks, 2);
  EXPECT_EQ(second->ticks, 2);
  second->failCheck = false;

  second->failReset = true;
  EXPECT_FALSE(ResetDalvScheme(scheme, 0.02));
  TickDalvScheme(scheme, 0.02);  // the failed reset left the run unprepared
  EXPECT_EQ(second->ticks, 2);
  FreeDalvScheme(scheme);
}

TEST_F(DalvLibTest, InnerSchemeCheckFailureRefusesTheReset) {
  Scheme root;
  auto* macro = new blk::Macro(&root);
  new ProbeBlock(macro->inner);
  DalvScheme* scheme = Load(FileBytes(root));
  ASSERT_NE(scheme, nullptr);
  Scheme* inner = Inside(scheme)->firstBlock->GetInnerScheme();
  ASSERT_NE(inner, nullptr);
  auto* probe = static_cast<ProbeBlock*>(inner->firstBlock);
  probe->failCheck = true;
  EXPECT_FALSE(ResetDalvScheme(scheme, 0.01));
  EXPECT_EQ(probe->lastResetStep, 0.0);
  probe->failCheck = false;
  EXPECT_TRUE(ResetDalvScheme(scheme, 0.01));
  FreeDalvScheme(scheme);
}

TEST_F(DalvLibTest, PointsOfInnerSchemesComeAfterTheOwnOnesDepthFirst) {
  Scheme root;
  auto* outer = new blk::Macro(&root);
  AddPoint(outer->inner, u"p");
  AddPoint(outer->inner, u"deep");
  auto* nested = new blk::Macro(outer->inner);
  AddPoint(nested->inner, u"q");
  AddPoint(outer->inner, u"r");
  auto* second = new blk::Macro(&root);
  AddPoint(second->inner, u"s");
  AddPoint(&root, u"p");
  DalvScheme* scheme = Load(FileBytes(root));
  ASSERT_NE(scheme, nullptr);
  char list[64];
  EXPECT_EQ(GetDalvPointListA(scheme, list, sizeof list), 15u);
  // The inner "p" comes after the root's own: the load renames it, as the program's open does.
  EXPECT_STREQ(list, "p\nA\ndeep\nr\nq\ns");
  EXPECT_EQ(reinterpret_cast<blk::Point*>(GetDalvPointA(scheme, "p"))->scheme, Inside(scheme));
  auto* q = reinterpret_cast<blk::Point*>(GetDalvPointW(scheme, W(u"q")));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->scheme->parent->parent, Inside(scheme));
  EXPECT_EQ(GetDalvPointA(scheme, "t"), nullptr);
  FreeDalvScheme(scheme);
}

// The A lists spell names in Windows-1251: a name it has no byte for is left out whole, never cut
// to another name ("kα" to "k", which GetDalvVarA would then read as the other variable).
TEST_F(DalvLibTest, AListsLeaveOutNamesWindows1251CannotSpell) {
  Scheme root;
  root.variables->Append(u"k\u03B1", 1.0);
  root.variables->Append(u"k", 2.0);
  root.variables->Append(u"€ж", 3.0);
  AddPoint(&root, u"y\u4E2D");
  AddPoint(&root, u"y");
  DalvScheme* scheme = Load(FileBytes(root));
  ASSERT_NE(scheme, nullptr);
  char list[64];
  GetDalvVarListA(scheme, list, sizeof list);
  EXPECT_STREQ(list, "k\n\x88\xE6");
  GetDalvPointListA(scheme, list, sizeof list);
  EXPECT_STREQ(list, "y");
  EXPECT_EQ(GetDalvVarA(scheme, "\x88\xE6"), 3.0);
  FreeDalvScheme(scheme);
}

TEST_F(DalvLibTest, ForcedValueInsideAMacroLastsUntilTheNextReset) {
  Scheme root;
  BuildMacroScheme(root);
  DalvScheme* scheme = Load(FileBytes(root));
  ASSERT_NE(scheme, nullptr);
  ASSERT_TRUE(ResetDalvScheme(scheme, 0.01));
  DalvPoint* inner = GetDalvPointA(scheme, "inner");
  DalvPoint* y = GetDalvPointA(scheme, "y");
  ASSERT_TRUE(SetDalvPointValue(inner, 3.0));  // forces the inner lag's output
  for (int i = 0; i < 10; ++i) TickDalvScheme(scheme, 0.01);
  EXPECT_EQ(GetDalvPointValue(inner), 3.0);
  EXPECT_EQ(GetDalvPointValue(y), 3.0);  // the macro's output reads the forced signal
  ASSERT_TRUE(ResetDalvScheme(scheme, 0.01));
  EXPECT_EQ(GetDalvPointValue(inner), 0.0);
  for (int i = 0; i < 10; ++i) TickDalvScheme(scheme, 0.01);
  EXPECT_NE(GetDalvPointValue(inner), 3.0);
  FreeDalvScheme(scheme);
}

TEST_F(DalvLibTest, NoExceptionLeavesAnExport) {
  for (int where = 2; where <= 4; ++where) {
    Scheme root;
    new ThrowingFixture(&root);
    DalvScheme* scheme = Load(FileBytes(root));
    ASSERT_NE(scheme, nullptr) << where;
    auto* loaded = static_cast<ThrowingFixture*>(Inside(scheme)->firstBlock);
    if (where == 4) {
      EXPECT_TRUE(ResetDalvScheme(scheme, 0.01));
      loaded->where = 4;
      TickDalvScheme(scheme, 0.01);
    } else {
      loaded->firstParameter->SetText(where == 2 ? u"2" : u"3");
      EXPECT_FALSE(ResetDalvScheme(scheme, 0.01)) << where;
    }
    FreeDalvScheme(scheme);
  }
}

}  // namespace

namespace {

// A macro record without ports whose inner scheme holds one input port block claiming `index`.
std::string MacroClaimingPort(int32_t index) {
  std::string port = StreamBuilder().I32(1).I32(0).I32(0).I32(20).I32(20).I32(0).I32(index).I32(20).WStr(u"x").Bytes();
  std::string inner = StreamBuilder().I32(0).Record("MacroInput", port).I32(0).Bytes();
  std::string macro = StreamBuilder().I32(0).I32(0).I32(1).I32(0).I32(0).I32(220).I32(80).I32(0)
                          .WStr(u"M").F64(-1).Raw(inner).Bytes();
  return "dalv2023" + StreamBuilder().I32(0).Record("Macro", macro).I32(0).Bytes();
}

TEST_F(DalvLibTest, PortIndexCannotCreatePortsBeyondWhatTheInnerStreamHolds) {
  struct Case {
    int32_t index;
    int32_t inputs;
  } cases[] = {{0, 1}, {2, 1}, {60000, 0}, {65535, 0}};
  for (const Case& c : cases) {
    DalvScheme* scheme = Load(MacroClaimingPort(c.index));
    ASSERT_NE(scheme, nullptr) << c.index;
    auto* macro = static_cast<blk::Macro*>(Inside(scheme)->firstBlock);
    EXPECT_EQ(macro->InputCount(), c.inputs) << c.index;
    EXPECT_LE(macro->inputs.capacity(), 64u) << c.index;  // no ports were made and trimmed again
    FreeDalvScheme(scheme);
  }
}

}  // namespace
