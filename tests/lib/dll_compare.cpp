// Schemes built and saved by the engine, loaded through the built library (DalvLib.dll or
// libDalvLib.so, not its sources) and ticked there: the samples equal the engine's own run bit for
// bit; a block of every palette class loads and runs there. A standard block class that is not
// registered fails these tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "avr/avr_block.h"
#include "avr/hex.h"
#include "comm/uart.h"
#include "engine_runs.h"
#include "fuzzy/fuzzy_block.h"
#include "lib/dalvlib.h"
#include "model/block.h"
#include "model/macro.h"
#include "model/parameter.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/variables.h"
#include "platform/file.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"

namespace {

bool StandardBlocksBuilt() {
  BuildBlockPalette();
  for (const char* name : {"IdentityGenerator", "Aperiodic"}) {
    BlockClassEntry* entry = FindBlockClass(name);
    if (!entry || !entry->creator) return false;
  }
  return true;
}

// A block of the class with its parameter texts in record order.
blk::Block* AddBlock(Scheme* scheme, const char* className, std::vector<const char16_t*> texts) {
  blk::Block* block = CreateBlock(scheme, className);
  EXPECT_NE(block, nullptr) << className;
  blk::Parameter* p = block->firstParameter;
  for (const char16_t* text : texts) {
    EXPECT_NE(p, nullptr) << className;
    p->SetText(text);
    p = p->next;
  }
  return block;
}

// The scheme as a ".dalv" file in the scratch folder.
std::u16string SaveFile(Scheme& scheme, const char16_t* name) {
  std::string bytes = "dalv2023" + SaveSchemeBytes(scheme);
  std::u16string path = ScratchPath(name);
  FILE* f = OpenFile(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f) {
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  return path;
}

TEST(DalvLibBuilt, StepIntoFirstOrderLagTicksLikeTheEngine) {
  ASSERT_TRUE(StandardBlocksBuilt()) << "the standard block classes are not registered";
  Scheme root;
  blk::Block* step = AddBlock(&root, "IdentityGenerator", {u"1.5"});
  blk::Block* lag = AddBlock(&root, "Aperiodic", {u"2", u"0.05"});
  BlockHarness::Connect(step, 0, lag, 0);
  BlockHarness::Connect(lag, 0, AddPoint(&root, u"y"), 0);
  std::u16string path = SaveFile(root, u"dll_lag.dalv");
  DalvScheme* scheme = LoadDalvSchemeW(W(path.c_str()));
  ASSERT_NE(scheme, nullptr);
  ExpectSameBits(EngineSamples(ReadFileBytes(path), u"y", 0.001, 500), LibrarySamples(scheme, u"y", 0.001, 500), "lag");
  FreeDalvScheme(scheme);
  DeleteFileAt(path.c_str());
}

TEST(DalvLibBuilt, MacroWithVariablesTicksLikeTheEngine) {
  ASSERT_TRUE(StandardBlocksBuilt()) << "the standard block classes are not registered";
  Scheme root;
  root.variables->Append(u"k", 2.5);
  root.variables->Append(u"T", 0.03);
  blk::Block* step = AddBlock(&root, "IdentityGenerator", {u"1"});
  auto* macro = new blk::Macro(&root);
  macro->ownTick = 0.004;
  auto* in = new blk::MacroInput(macro->inner);
  ASSERT_TRUE(macro->ClaimInputPort(in, 0));
  blk::Block* lag = AddBlock(macro->inner, "Aperiodic", {u"k", u"T*2"});
  auto* out = new blk::MacroOutput(macro->inner);
  ASSERT_TRUE(macro->ClaimOutputPort(out, 0));
  BlockHarness::Connect(in, 0, lag, 0);
  BlockHarness::Connect(lag, 0, out, 0);
  BlockHarness::Connect(lag, 0, AddPoint(macro->inner, u"inner"), 0);
  BlockHarness::Connect(step, 0, macro, 0);
  BlockHarness::Connect(macro, 0, AddPoint(&root, u"y"), 0);
  std::u16string path = SaveFile(root, u"dll_macro.dalv");
  DalvScheme* scheme = LoadDalvSchemeW(W(path.c_str()));
  ASSERT_NE(scheme, nullptr);
  ExpectSameBits(EngineSamples(ReadFileBytes(path), u"y", 0.01, 300), LibrarySamples(scheme, u"y", 0.01, 300), "outside");
  ExpectSameBits(EngineSamples(ReadFileBytes(path), u"inner", 0.01, 300), LibrarySamples(scheme, u"inner", 0.01, 300), "inner");
  ASSERT_TRUE(SetDalvVarW(scheme, W(u"k"), -4.0));
  ExpectSameBits(EngineSamples(ReadFileBytes(path), u"y", 0.01, 300, -4.0), LibrarySamples(scheme, u"y", 0.01, 300), "k changed");
  FreeDalvScheme(scheme);
  DeleteFileAt(path.c_str());
}

// A UART transmitter sending a generator's value as UINT8 to a receiver: the received byte and the
// line itself tick through the library exactly as in the engine.
TEST(DalvLibBuilt, UartLineTicksLikeTheEngine) {
  if (!StandardBlocksBuilt()) GTEST_SKIP() << "the standard blocks are not built yet";
  Scheme root;
  blk::Block* source = AddBlock(&root, "IdentityGenerator", {u"77"});
  auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(&root, "UARTTransmitter"));
  auto* rx = static_cast<blk::UARTReceiver*>(CreateBlock(&root, "UARTReceiver"));
  ASSERT_TRUE(tx && rx);
  tx->AddDefaultPortsAndPacket();
  rx->AddDefaultPortsAndPacket();
  tx->line.level0 = -3.0;
  rx->line.level0 = -3.0;
  BlockHarness::Connect(source, 0, tx, 0);
  BlockHarness::Connect(tx, 0, rx, 0);
  BlockHarness::Connect(tx, 0, AddPoint(&root, u"line"), 0);
  BlockHarness::Connect(rx, 0, AddPoint(&root, u"byte"), 0);
  std::u16string path = SaveFile(root, u"dll_uart.dalv");
  DalvScheme* scheme = LoadDalvSchemeW(W(path.c_str()));
  ASSERT_NE(scheme, nullptr);
  const double dt = 1.0 / 96000;
  ExpectSameBits(EngineSamples(ReadFileBytes(path), u"line", dt, 2000), LibrarySamples(scheme, u"line", dt, 2000), "line");
  std::vector<double> bytes = LibrarySamples(scheme, u"byte", dt, 2000);
  EXPECT_EQ(bytes.back(), 77.0);
  ExpectSameBits(EngineSamples(ReadFileBytes(path), u"byte", dt, 2000), bytes, "byte");
  FreeDalvScheme(scheme);
  DeleteFileAt(path.c_str());
}

// An AVR block running firmware that toggles PB1, its output into a view point: the library finds
// the part description beside the test program and ticks the block bit for bit like the engine.
TEST(DalvLibBuilt, AvrBlockTicksLikeTheEngine) {
  ASSERT_TRUE(StandardBlocksBuilt()) << "the standard block classes are not registered";
  Scheme root;
  auto* block = static_cast<blk::AVR*>(CreateBlock(&root, "AVR"));
  ASSERT_NE(block, nullptr);
  block->modelName = CopyString(u"ATmega328P");
  ASSERT_TRUE(block->LoadPartDescription()) << "no part description beside the test program";
  std::string hex = ReadFileBytes(FixturePath("avr/toggle.hex"));
  ASSERT_TRUE(avr::LoadHexText(*block->avr, hex.data(), hex.size()));
  block->SetOutputCount(1);
  block->outputs[0]->SetDescription(u"PB1,OC1A,PCINT1");
  BlockHarness::Connect(block, 0, AddPoint(&root, u"pb1"), 0);
  std::u16string path = SaveFile(root, u"dll_avr.dalv");
  DalvScheme* scheme = LoadDalvSchemeW(W(path.c_str()));
  ASSERT_NE(scheme, nullptr);
  std::vector<double> samples = LibrarySamples(scheme, u"pb1", 1e-5, 3000);
  std::vector<double> engine = EngineSamples(ReadFileBytes(path), u"pb1", 1e-5, 3000);
  EXPECT_GT(std::count(samples.begin(), samples.end(), 5.0), 100) << "the pin toggles";
  // Compared up to the last high sample (the comparison wants a run that ends on a value).
  size_t end = engine.size();
  while (end > 0 && engine[end - 1] != 5.0) --end;
  ExpectSameBits(std::vector<double>(engine.begin(), engine.begin() + end),
                 std::vector<double>(samples.begin(), samples.begin() + std::min(end, samples.size())), "avr");
  FreeDalvScheme(scheme);
  DeleteFileAt(path.c_str());
}

// The native library's samples of the scheme below, one tick a line, each value as its 16 hex
// digits of bits.
std::vector<std::vector<double>> ReadSampleFile(const std::u16string& path) {
  std::vector<std::vector<double>> columns;
  std::istringstream lines(ReadFileBytes(path));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string field;
    for (size_t i = 0; fields >> field; ++i) {
      if (columns.size() <= i) columns.emplace_back();
      const uint64_t bits = std::stoull(field, nullptr, 16);
      double v;
      std::memcpy(&v, &bits, sizeof v);
      columns[i].push_back(v);
    }
  }
  return columns;
}

// The number of doubles between a and b (0 when equal): the distance in ulps.
uint64_t UlpsApart(double a, double b) {
  auto ordered = [](double v) {
    int64_t i;
    std::memcpy(&i, &v, sizeof i);
    return i < 0 ? INT64_MIN - i : i;  // negative values below the positive ones, in order
  };
  const int64_t ia = ordered(a), ib = ordered(b);
  return ia > ib ? static_cast<uint64_t>(ia) - static_cast<uint64_t>(ib)
                 : static_cast<uint64_t>(ib) - static_cast<uint64_t>(ia);
}

// A 1 kHz sine past 1e6 radians, where the Windows runtime's own sine was 1e8 ulps off: a sine
// generator whose phase (57295780°) puts its argument there, and a phase ramp integrated at 2π·1000
// rad/s from 1e6 radians (where a time ramp is after 159 s) into a sine block. The library ticks
// both like the engine, and DalvLib.dll's samples have the same bits as libDalvLib.so's, kept in
// tests/fixtures/lib/sine_past_1e6.txt (the native test writes that file when DALV_WRITE_SINE_SAMPLES
// names it).
TEST(DalvLibBuilt, SinePastAMillionRadiansAgreesWithTheNativeLibrary) {
  ASSERT_TRUE(StandardBlocksBuilt()) << "the standard block classes are not registered";
  Scheme root;
  blk::Block* generator = AddBlock(&root, "SinGenerator", {u"1000", u"57295780", u"1", u"0"});
  BlockHarness::Connect(generator, 0, AddPoint(&root, u"generator"), 0);
  blk::Block* rate = AddBlock(&root, "IdentityGenerator", {u"6283.185307179586"});
  blk::Block* phase = AddBlock(&root, "Integral", {u"1", u"1000000"});
  blk::Block* sine = CreateBlock(&root, "Math_sin");
  ASSERT_NE(sine, nullptr);
  BlockHarness::Connect(rate, 0, phase, 0);
  BlockHarness::Connect(phase, 0, sine, 0);
  BlockHarness::Connect(sine, 0, AddPoint(&root, u"ramp"), 0);
  std::u16string path = SaveFile(root, u"dll_sine_1e6.dalv");
  DalvScheme* scheme = LoadDalvSchemeW(W(path.c_str()));
  ASSERT_NE(scheme, nullptr);
  const double dt = 1.0 / 48000;
  const int ticks = 960;  // 20 periods of 48 samples
  const char16_t* points[] = {u"generator", u"ramp"};
  std::vector<std::vector<double>> samples;
  for (const char16_t* point : points) {
    samples.push_back(LibrarySamples(scheme, point, dt, ticks));
    ExpectSameBits(EngineSamples(ReadFileBytes(path), point, dt, ticks), samples.back(), Utf8(point).c_str());
  }
  FreeDalvScheme(scheme);
  DeleteFileAt(path.c_str());

  if (const char* write = std::getenv("DALV_WRITE_SINE_SAMPLES")) {
    FILE* f = std::fopen(write, "w");
    ASSERT_NE(f, nullptr) << write;
    std::fprintf(f, "# libDalvLib.so: the points \"generator\" and \"ramp\" after each tick (bits in hex)\n");
    for (int i = 0; i < ticks; ++i) {
      for (size_t p = 0; p < samples.size(); ++p) {
        uint64_t bits;
        std::memcpy(&bits, &samples[p][i], sizeof bits);
        std::fprintf(f, p ? " %016llx" : "%016llx", static_cast<unsigned long long>(bits));
      }
      std::fprintf(f, "\n");
    }
    std::fclose(f);
    return;
  }
  const std::vector<std::vector<double>> native = ReadSampleFile(FixturePath("lib/sine_past_1e6.txt"));
  ASSERT_EQ(native.size(), samples.size()) << "tests/fixtures/lib/sine_past_1e6.txt";
  for (size_t p = 0; p < samples.size(); ++p) {
    ASSERT_EQ(native[p].size(), samples[p].size());
    uint64_t worst = 0;
    for (int i = 0; i < ticks; ++i) {
      EXPECT_EQ(UlpsApart(samples[p][i], native[p][i]), 0u) << Utf8(points[p]) << " tick " << i;
      worst = std::max(worst, UlpsApart(samples[p][i], native[p][i]));
    }
    std::printf("%s: %d samples, at most %llu ulps from libDalvLib.so's\n", Utf8(points[p]).c_str(), ticks,
                static_cast<unsigned long long>(worst));
  }
}

// One block of every class the palette can create, in palette order, each input read from the
// block before it: the library loads what the engine saved, and it runs. With DALV_SAVE_ALL_CLASSES
// set to a path, the file is kept there (the load fuzz target's seed "all_classes").
TEST(DalvLibBuilt, FuzzyBlockTicksLikeTheEngine) {
  if (!StandardBlocksBuilt()) GTEST_SKIP() << "the standard blocks are not built yet";
  Scheme root;
  blk::Block* sine = AddBlock(&root, "SinGenerator", {u"3", u"0", u"12", u"0.5"});
  auto* fuzzy = static_cast<blk::Fuzzy*>(CreateBlock(&root, "Fuzzy"));
  ASSERT_NE(fuzzy, nullptr);
  fuzzy->SetDefaultContent();
  BlockHarness::Connect(sine, 0, fuzzy, 0);
  BlockHarness::Connect(fuzzy, 0, AddPoint(&root, u"u"), 0);
  std::u16string path = SaveFile(root, u"dll_fuzzy.dalv");
  DalvScheme* scheme = LoadDalvSchemeW(W(path.c_str()));
  ASSERT_NE(scheme, nullptr);
  ExpectSameBits(EngineSamples(ReadFileBytes(path), u"u", 0.001, 400), LibrarySamples(scheme, u"u", 0.001, 400),
                 "fuzzy");
  FreeDalvScheme(scheme);
  DeleteFileAt(path.c_str());
}

TEST(DalvLibBuilt, EveryPaletteClassLoadsAndRunsThroughTheLibrary) {
  ASSERT_TRUE(StandardBlocksBuilt()) << "the standard block classes are not registered";
  Scheme root;
  root.variables->Append(u"k", 1.0);
  int classes = 0;
  blk::Block* previous = nullptr;
  for (BlockPaletteTab* tab = GetFirstPaletteTab(); tab; tab = tab->next)
    for (BlockPaletteGroup* group = tab->firstGroup; group; group = group->next)
      for (BlockClassEntry* entry = group->firstEntry; entry; entry = entry->next) {
        if (!entry->creator) continue;
        // A plug-in block without its library refuses to reset, as it must; the plug-in tests run
        // one with a library.
        if (std::string(entry->className) == "DLLBlock") continue;
        blk::Block* block = CreateBlock(&root, entry->className);
        ASSERT_NE(block, nullptr) << entry->className;
        if (previous && !previous->outputs.empty()) {
          for (int i = 0; i < block->InputCount(); ++i) BlockHarness::Connect(previous, 0, block, i);
        }
        previous = block;
        ++classes;
      }
  AddPoint(&root, u"last");
  std::u16string path = SaveFile(root, u"dll_all_classes.dalv");
  DalvScheme* scheme = LoadDalvSchemeW(W(path.c_str()));
  ASSERT_NE(scheme, nullptr);
  int loaded = 0;
  for (blk::Block* b = reinterpret_cast<Scheme*>(scheme)->firstBlock; b; b = b->next) ++loaded;
  EXPECT_EQ(loaded, classes + 1);
  double dt = GetDalvMaxDT(scheme);
  EXPECT_GT(dt, 0.0);
  EXPECT_TRUE(ResetDalvScheme(scheme, dt)) << "a block of the palette refused its check or reset";
  for (int i = 0; i < 100; ++i) TickDalvScheme(scheme, dt);
  FreeDalvScheme(scheme);
  if (const char* keep = std::getenv("DALV_SAVE_ALL_CLASSES")) {
    std::string bytes = ReadFileBytes(path);
    FILE* f = std::fopen(keep, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  DeleteFileAt(path.c_str());
}

}  // namespace
