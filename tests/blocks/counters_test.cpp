// The counter's wrap, binary outputs and reset, the priority encoder and the decoder, their port
// layouts and records (counts read from a record are capped).
#include "blocks/counters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "blocks/limits.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/test_blocks.h"

namespace {

// Runs counters, coders and decoders in a BlockHarness and checks the values they output, the
// ports they build and the bytes they save. A behaviour test feeds inputs, calls Prepare and then
// ticks; a fed level stays until the next Feed, so a clock must be brought low before it can count
// again. Port counts on the binary side derive from the maximum or the opposite port count, so the
// Configure calls come after those are set, as here. Record tests load saved bytes into a new
// block, then swap the leading count for a bad one and expect failure.
blk::Counter* AddCounter(BlockHarness& h, bool binary, int maximum, int minimum) {
  auto* c = h.Add<blk::Counter>();
  c->binary = binary;
  c->maximum = maximum;
  c->minimum = minimum;
  c->ParamsToText();
  c->ConfigureOutputs();
  return c;
}

// One pulse on input `clock` (0 up, 1 down): a tick high, a tick low; returns output 0.
double Pulse(BlockHarness& h, blk::Counter* c, int clock) {
  h.Feed(c, clock, 5);
  h.Tick(0.01);
  // The low tick makes the next call a rising edge again; left high, the clock would count nothing
  // more.
  h.Feed(c, clock, 0);
  h.Tick(0.01);
  // Taken from the count field, so the result is the whole number in binary mode too, where output
  // 0 carries just the lowest bit.
  return c->count;
}

// Gives the four raw bytes that the stream writes for v, not hex digits, so they can be compared
// with or spliced into the start of a record.
std::string Int32Hex(int32_t v) {
  CMemoryStream s;
  s.WriteInt32(v);
  return std::string(reinterpret_cast<const char*>(s.GetData()), 4);
}

}  // namespace

// Counting starts at 0, inside the range, not at the minimum. Going up, 3 is followed by -2; going
// down, -2 is followed by 3.
TEST(Counter, WrapsBetweenItsLimits) {
  BlockHarness h;
  auto* c = AddCounter(h, false, 3, -2);
  h.Feed(c, 0, 0);
  h.Feed(c, 1, 0);
  ASSERT_TRUE(h.Prepare(0.01));
  std::vector<double> up;
  for (int i = 0; i < 7; ++i) up.push_back(Pulse(h, c, 0));
  EXPECT_EQ(up, (std::vector<double>{1, 2, 3, -2, -1, 0, 1}));
  EXPECT_EQ(h.Out(c), 1);
  EXPECT_EQ(Pulse(h, c, 1), 0);
  EXPECT_EQ(Pulse(h, c, 1), -1);
  EXPECT_EQ(Pulse(h, c, 1), -2);
  EXPECT_EQ(Pulse(h, c, 1), 3);
}

TEST(Counter, WrapsAtTheInt32Ends) {
  BlockHarness h;
  auto* c = AddCounter(h, false, INT_MAX, INT_MIN);
  ASSERT_TRUE(h.Prepare(0.01));
  // Set directly, as two billion pulses would be needed to get here. The next step up must wrap
  // without computing INT_MAX + 1, which overflows a signed int.
  c->count = INT_MAX;
  EXPECT_EQ(Pulse(h, c, 0), INT_MIN);
  EXPECT_EQ(h.Out(c), double(INT_MIN));
  EXPECT_EQ(Pulse(h, c, 1), INT_MAX);
}

TEST(Counter, HeldClockCountsOnceAndResetWins) {
  BlockHarness h;
  auto* c = AddCounter(h, false, 255, -5);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Feed(c, 0, 5);
  // Four ticks with the clock high hold a single rising edge, so the count is 1 and not 4.
  h.Tick(0.01, 4);
  EXPECT_EQ(h.Out(c), 1);
  h.Feed(c, 0, 0);
  h.Tick(0.01);
  h.Feed(c, 0, 5);
  h.Feed(c, 2, 5);  // reset in the same tick as a rising clock
  h.Tick(0.01);
  EXPECT_EQ(h.Out(c), 0);
  h.Feed(c, 0, 0);
  // Input 2 is still at 5 from the step before. Without the reset this down edge would give -1,
  // which the minimum of -5 allows.
  h.Feed(c, 1, 5);  // a held reset keeps 0 even with a minimum below it
  h.Tick(0.01);
  EXPECT_EQ(h.Out(c), 0);
}

TEST(Counter, BinaryOutputsAndLayout) {
  BlockHarness h;
  auto* c = AddCounter(h, true, 255, 0);
  ASSERT_EQ(c->OutputCount(), 8);
  EXPECT_EQ(c->height, 160);
  // The reset input sits 9 above the bottom edge and moves with the height: 151 of 160 here, 51 of
  // 60 with one output, 191 of 200 with ten.
  EXPECT_EQ(c->inputs[2]->connectorY, 151);
  EXPECT_EQ(Utf8(c->outputs[7]->name), "Q7");
  EXPECT_EQ(Utf8(c->outputs[7]->description), "Выход бита 7");
  ASSERT_TRUE(h.Prepare(0.01));
  for (int i = 0; i < 5; ++i) Pulse(h, c, 0);
  std::vector<double> bits;
  for (int j = 0; j < 8; ++j) bits.push_back(h.Out(c, j));
  // Five is 101 in binary, lowest bit first: outputs 0 and 2 are at 5, the rest at 0.
  EXPECT_EQ(bits, (std::vector<double>{5, 0, 5, 0, 0, 0, 0, 0}));

  auto* one = AddCounter(h, true, 1, 0);
  EXPECT_EQ(one->OutputCount(), 1);
  EXPECT_EQ(Utf8(one->outputs[0]->name), "Q0");
  EXPECT_EQ(one->height, 60);
  auto* number = AddCounter(h, false, 255, 0);
  EXPECT_EQ(number->OutputCount(), 1);
  EXPECT_EQ(Utf8(number->outputs[0]->name), "Q");
  EXPECT_EQ(number->inputs[2]->connectorY, 51);
}

// Down from 0 goes to the maximum 3, not to -1, and up from 3 goes to 0, not to -2. Two outputs
// can show just 0 to 3, and 3 sets both.
TEST(Counter, BinaryModeWrapsFromZeroWhateverTheMinimumSays) {
  BlockHarness h;
  auto* c = AddCounter(h, true, 3, -2);
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(Pulse(h, c, 1), 3);
  EXPECT_EQ(h.Out(c, 0), 5);
  EXPECT_EQ(h.Out(c, 1), 5);
  EXPECT_EQ(Pulse(h, c, 0), 0);
}

TEST(Counter, ShrinkingDisconnectsReadersOfRemovedOutputs) {
  BlockHarness h;
  auto* c = AddCounter(h, true, 255, 0);
  auto* reader = h.Add<PlainBlock>(1, 1);
  // The link hangs on the last of eight outputs, one that the switch to a single output removes;
  // the reader must not keep a connection to it.
  BlockHarness::Connect(c, 7, reader, 0);
  c->binary = false;
  c->ConfigureOutputs();
  EXPECT_EQ(c->OutputCount(), 1);
  EXPECT_FALSE(reader->inputs[0]->IsConnected());
}

TEST(Counter, RecordKeepsTheBinaryPortsAndCapsTheCount) {
  BlockHarness h;
  auto* c = AddCounter(h, true, 1000, 0);
  c->id = 9;
  std::string bytes = BlockHarness::SaveRecord(c);
  // The record opens with the output count: a maximum of 1000 lies between 512 and 1023, so it
  // takes ten bits.
  ASSERT_EQ(bytes.substr(0, 4), Int32Hex(10));
  auto* copy = h.Add<blk::Counter>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, bytes));
  EXPECT_EQ(copy->OutputCount(), 10);
  EXPECT_EQ(Utf8(copy->outputs[9]->name), "Q9");
  EXPECT_EQ(copy->height, 200);
  EXPECT_EQ(copy->inputs[2]->connectorY, 191);
  EXPECT_EQ(BlockHarness::SaveRecord(copy), bytes);
  for (int32_t count : {limits::kMaxCounterOutputs + 1, -1, INT_MAX}) {
    auto* damaged = h.Add<blk::Counter>();
    // Everything after the count is left intact, so the count alone makes the load fail.
    EXPECT_FALSE(BlockHarness::LoadRecord(damaged, Int32Hex(count) + bytes.substr(4))) << count;
  }
}

// The result is the 1-based number of the lowest active input, 0 when none is active. An input at
// 0.6 is active and one at 0.5 is not, so {0, 0.5, 3} gives 3.
TEST(Coder, FirstActiveInput) {
  struct Case {
    std::vector<double> in;
    double number;
  } cases[] = {{{0, 5, 5}, 2}, {{0, 0, 0}, 0}, {{0.6, 5, 0}, 1}, {{0, 0.5, 3}, 3}};
  for (const Case& c : cases) {
    BlockHarness h;
    auto* coder = h.Add<blk::Coder>();
    for (int i = 0; i < 3; ++i) h.Feed(coder, i, c.in[i]);
    ASSERT_TRUE(h.Prepare(0.01));
    h.Tick(0.01);
    EXPECT_EQ(h.Out(coder), c.number) << c.in[0] << c.in[1] << c.in[2];
  }
}

TEST(Coder, BinaryOutputs) {
  BlockHarness h;
  auto* coder = h.Add<blk::Coder>();
  coder->binary = true;
  coder->ConfigureOutputs();
  ASSERT_EQ(coder->OutputCount(), 2);
  EXPECT_EQ(Utf8(coder->outputs[1]->name), "Q1");
  h.Feed(coder, 2, 5);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  EXPECT_EQ(h.Out(coder, 0), 5);
  EXPECT_EQ(h.Out(coder, 1), 5);
  // Three inputs give numbers 0 to 3, which fit two bits; a fourth brings in 4, or 100 in binary,
  // and so a third output.
  ASSERT_TRUE(coder->SetInputCount(4));
  coder->ConfigureOutputs();
  EXPECT_EQ(coder->OutputCount(), 3);
}

TEST(Coder, GrowingKeepsLinksAndNamesTheNewInputs) {
  BlockHarness h;
  auto* source = h.Add<PlainBlock>(0, 1);
  auto* coder = h.Add<blk::Coder>();
  BlockHarness::Connect(source, 0, coder, 1);
  ASSERT_TRUE(coder->SetInputCount(5));
  EXPECT_EQ(coder->height, 85);
  EXPECT_EQ(Utf8(coder->inputs[3]->name), "4");
  EXPECT_EQ(Utf8(coder->inputs[4]->description), "5");
  EXPECT_TRUE(coder->inputs[1]->IsConnected());
}

TEST(Coder, GoldenRecordAndCap) {
  BlockHarness h;
  auto* coder = h.Add<blk::Coder>();
  coder->id = 6;
  coder->binary = true;
  coder->ConfigureOutputs();
  // int32 3 inputs, binary 1; id 6, (0, 0), 90 × 55, 3 unconnected inputs.
  std::string bytes = BlockHarness::SaveRecord(coder);
  EXPECT_EQ(HexBytes(bytes),
            "03 00 00 00 01 06 00 00 00 00 00 00 00 00 00 00 00 5a 00 00 00 37 00 00 00 03 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00");
  auto* copy = h.Add<blk::Coder>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, bytes));
  EXPECT_TRUE(copy->binary);
  // The record holds no output count; the two outputs are rebuilt from the three inputs and the
  // binary flag.
  EXPECT_EQ(copy->OutputCount(), 2);
  auto* damaged = h.Add<blk::Coder>();
  EXPECT_FALSE(BlockHarness::LoadRecord(damaged, Int32Hex(limits::kMaxCoderPorts + 1) + bytes.substr(4)));
}

TEST(Decoder, SelectsTheNumberedOutput) {
  struct Case {
    double in;
    int active;  // index from 0, -1 for none
  } cases[] = {{2.4, 1}, {2.6, 2}, {0, -1}, {7, -1}, {0.5, 0}, {-3, -1}, {1e300, -1}, {std::nan(""), -1}};
  for (const Case& c : cases) {
    BlockHarness h;
    auto* d = h.Add<blk::Decoder>();
    h.Feed(d, 0, c.in);
    ASSERT_TRUE(h.Prepare(0.01));
    h.Tick(0.01);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.Out(d, i), i == c.active ? 5 : 0) << c.in << " output " << i;
  }
}

TEST(Decoder, BinaryInputs) {
  BlockHarness h;
  auto* d = h.Add<blk::Decoder>();
  d->binary = true;
  d->ConfigureInputs();
  ASSERT_EQ(d->InputCount(), 2);
  EXPECT_EQ(Utf8(d->inputs[1]->name), "Q1");
  EXPECT_EQ(Utf8(d->inputs[1]->description), "Выход бита 1");
  h.Feed(d, 0, 5);
  h.Feed(d, 1, 5);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  // Bits 1 and 2 add up to 3, the third output, at index 2.
  EXPECT_EQ(h.Out(d, 2), 5);
  EXPECT_EQ(h.Out(d, 0), 0);
  ASSERT_TRUE(d->SetOutputCount(5));
  EXPECT_EQ(d->height, 85);
  EXPECT_EQ(Utf8(d->outputs[4]->name), "5");
}

TEST(Decoder, RecordRoundTripAndCap) {
  BlockHarness h;
  auto* d = h.Add<blk::Decoder>();
  // Set before ConfigureInputs, which sizes the inputs from it: 9 is 1001 in binary, hence four
  // inputs.
  ASSERT_TRUE(d->SetOutputCount(9));
  d->binary = true;
  d->ConfigureInputs();
  std::string bytes = BlockHarness::SaveRecord(d);
  auto* copy = h.Add<blk::Decoder>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, bytes));
  EXPECT_EQ(copy->OutputCount(), 9);
  EXPECT_EQ(copy->InputCount(), 4);
  EXPECT_EQ(BlockHarness::SaveRecord(copy), bytes);
  for (int32_t count : {limits::kMaxCoderPorts + 1, -5}) {
    auto* damaged = h.Add<blk::Decoder>();
    EXPECT_FALSE(BlockHarness::LoadRecord(damaged, Int32Hex(count) + bytes.substr(4))) << count;
  }
}

TEST(BitLength, SmallestWidth) {
  EXPECT_EQ(blk::BitLength(1), 1);
  EXPECT_EQ(blk::BitLength(2), 2);
  EXPECT_EQ(blk::BitLength(3), 2);
  EXPECT_EQ(blk::BitLength(4), 3);
  EXPECT_EQ(blk::BitLength(255), 8);
  EXPECT_EQ(blk::BitLength(INT_MAX), 31);
  // Zero still takes one bit, so a width is never 0 for it.
  EXPECT_EQ(blk::BitLength(0), 1);
}
