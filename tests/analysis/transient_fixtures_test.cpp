// The ".dalv" schemes that tools/check_dalvrun.py runs through dalvrun against scipy, one with
// names stored alike that it and the program read to one table, and the phase portrait's
// oscillator that the program's test drives: made here by the engine, compared with the committed
// files (DALV_WRITE_FIXTURES=1 writes them anew).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "blocks/generators.h"
#include "blocks/linear.h"
#include "model/macro.h"
#include "model/points.h"
#include "model/variables.h"
#include "support/alike_schemes.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"

namespace {

// Unit step -> lag 5/(2s + 1) -> "y".
void BuildStepLag(BlockHarness& h) {
  auto* source = h.Add<blk::IdentityGenerator>();
  auto* lag = h.Add<blk::Aperiodic>();
  BlockHarness::SetTexts(lag, {u"5", u"2"});
  auto* y = h.Add<blk::Point>();
  y->SetName(u"y");
  BlockHarness::Connect(source, 0, lag, 0);
  BlockHarness::Connect(lag, 0, y, 0);
}

// Sine 0.2 Hz -> oscillatory link 1/(0.25s^2 + 0.3s + 1) -> "x".
void BuildSineOscillatory(BlockHarness& h) {
  auto* source = h.Add<blk::SinGenerator>();
  BlockHarness::SetTexts(source, {u"0.2"});
  auto* link = h.Add<blk::Oscillatory>();
  BlockHarness::SetTexts(link, {u"1", u"0.5", u"0.3"});
  auto* x = h.Add<blk::Point>();
  x->SetName(u"x");
  BlockHarness::Connect(source, 0, link, 0);
  BlockHarness::Connect(link, 0, x, 0);
}

// Unit step -> macro with its own tick 2^-9 holding the lag 5/(2s + 1) -> "y". Run with an outer
// step of 2^-7, every outer step is exactly four inner ones.
void BuildMacroOwnTick(BlockHarness& h) {
  auto* source = h.Add<blk::IdentityGenerator>();
  auto* macro = h.Add<blk::Macro>();
  macro->ownTick = 0.001953125;
  auto* in = new blk::MacroInput(macro->inner);
  EXPECT_TRUE(macro->ClaimInputPort(in, 0));
  auto* lag = new blk::Aperiodic(macro->inner);
  BlockHarness::SetTexts(lag, {u"5", u"2"});
  auto* out = new blk::MacroOutput(macro->inner);
  EXPECT_TRUE(macro->ClaimOutputPort(out, 0));
  macro->UpdateHeight();
  auto* y = h.Add<blk::Point>();
  y->SetName(u"y");
  BlockHarness::Connect(in, 0, lag, 0);
  BlockHarness::Connect(lag, 0, out, 0);
  BlockHarness::Connect(source, 0, macro, 0);
  BlockHarness::Connect(macro, 0, y, 0);
}

// Step 2 -> oscillatory link k/(s^2 + 0.4s + 1) with k the scheme variable "k" = 1.5 -> "x".
void BuildOscillatorK(BlockHarness& h) {
  ASSERT_NE(h.scheme.variables->Append(u"k", 1.5), nullptr);
  auto* source = h.Add<blk::IdentityGenerator>();
  BlockHarness::SetTexts(source, {u"2"});
  auto* link = h.Add<blk::Oscillatory>();
  BlockHarness::SetTexts(link, {u"k", u"1", u"0.2"});
  auto* x = h.Add<blk::Point>();
  x->SetName(u"x");
  BlockHarness::Connect(source, 0, link, 0);
  BlockHarness::Connect(link, 0, x, 0);
}

// The script whose two inputs are both "x" and the view points "y", "y" and Cyrillic "у"
// (support/alike_schemes.h): what dalvrun and the program read to the same table.
void BuildAlikeNames(BlockHarness& h) { BuildAlikeNamesScheme(h.scheme); }

// Left to right, 60 pixels apart, as a user would draw the chain (the files double as examples).
void LayOutInARow(Scheme& scheme) {
  int32_t x = 40;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) {
    b->x = x;
    b->y = 100 - b->height / 2;  // centres on one line
    x += b->width + 60;
  }
}

// `name`: the file's path under tests/fixtures.
void CheckFixture(void (*build)(BlockHarness&), const char* name) {
  BlockHarness h;
  build(h);
  LayOutInARow(h.scheme);
  int32_t id = 0;  // ids 1..n as a load leaves them, whatever the tests before made
  for (blk::Block* b = h.scheme.firstBlock; b; b = b->next) {
    b->id = ++id;
    if (Scheme* inner = b->GetInnerScheme()) {
      LayOutInARow(*inner);
      int32_t innerId = 0;
      for (blk::Block* c = inner->firstBlock; c; c = c->next) c->id = ++innerId;
    }
  }
  std::string saved = "dalv2023" + SaveSchemeBytes(h.scheme);
  const std::u16string path = FixturePath(name);
  if (std::getenv("DALV_WRITE_FIXTURES")) {
    FILE* f = std::fopen(Utf8(path).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(saved.data(), 1, saved.size(), f);
    std::fclose(f);
  }
  std::string golden = ReadFileBytes(path);
  ASSERT_FALSE(golden.empty()) << name << ": run once with DALV_WRITE_FIXTURES=1 to write it";
  EXPECT_EQ(HexBytes(saved), HexBytes(golden)) << name;
}

TEST(TransientFixtures, MadeByTheEngine) {
  CheckFixture(BuildStepLag, "transient/step_lag.dalv");
  CheckFixture(BuildSineOscillatory, "transient/sine_oscillatory.dalv");
  CheckFixture(BuildMacroOwnTick, "transient/macro_own_tick.dalv");
  CheckFixture(BuildAlikeNames, "transient/alike_names.dalv");
  CheckFixture(BuildOscillatorK, "phase_portrait/oscillator_k.dalv");
}

}  // namespace
