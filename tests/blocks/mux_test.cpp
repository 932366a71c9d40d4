// Multiplexer and demultiplexer: the switching level and its edges, ports and parameter.
#include "blocks/mux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/block_harness.h"

namespace {

// Checks that a multiplexer and a demultiplexer switch to their "1" side when the control input is
// at or above the level. Both run through the same table of cases, so their switching rule cannot
// drift apart unnoticed. The level is entered as text before Prepare, and one tick then carries
// the fed values to the outputs.
struct SwitchCase {
  const char16_t* level;
  bool controlFed;
  double control;
  bool selectsOne;
};

// A NaN control fails every ordered comparison, so the "0" side stays selected; a rule written as
// "not below the level" would select "1" here.
const SwitchCase kSwitchCases[] = {
    {u"0.5", true, 0.5, true},   // at the level: "1"
    {u"0.5", true, 0.49, false},
    {u"0.5", true, 7.0, true},
    {u"0.5", false, 0.0, false},  // unconnected control reads 0
    {u"-1", false, 0.0, true},    // a negative level with an unconnected control
    {u"0.5", true, std::nan(""), false},
};

TEST(Switches, MultiplexerSelects) {
  for (const SwitchCase& c : kSwitchCases) {
    BlockHarness h;
    blk::Block* mux = h.Create("Multiplexer");
    BlockHarness::SetTexts(mux, {c.level});
    h.Feed(mux, 0, 10.0);
    h.Feed(mux, 1, 20.0);
    if (c.controlFed) h.Feed(mux, 2, c.control);
    ASSERT_TRUE(h.Prepare(0.01));
    h.Tick(0.01);
    EXPECT_EQ(h.Out(mux), c.selectsOne ? 20.0 : 10.0) << c.control;
  }
}

TEST(Switches, DemultiplexerRoutesAndZeroesTheOtherOutput) {
  for (const SwitchCase& c : kSwitchCases) {
    BlockHarness h;
    blk::Block* demux = h.Create("Demultiplexer");
    BlockHarness::SetTexts(demux, {c.level});
    h.Feed(demux, 0, 3.0);
    if (c.controlFed) h.Feed(demux, 1, c.control);
    ASSERT_TRUE(h.Prepare(0.01));
    h.Tick(0.01);
    EXPECT_EQ(h.Out(demux, 0), c.selectsOne ? 0.0 : 3.0) << c.control;
    EXPECT_EQ(h.Out(demux, 1), c.selectsOne ? 3.0 : 0.0) << c.control;
  }
  // The cases above start from fresh blocks and cannot reveal a stale output. Here output 1
  // carries 3 for one tick and must return to 0 once the control drops.
  BlockHarness h;
  blk::Block* demux = h.Create("Demultiplexer");
  h.Feed(demux, 0, 3.0);
  h.Feed(demux, 1, 1.0);
  ASSERT_TRUE(h.Prepare(0.01));
  h.Tick(0.01);
  h.Feed(demux, 1, 0.0);
  h.Tick(0.01);
  EXPECT_EQ(h.Out(demux, 1), 0.0);  // not the value it had in the last step
  EXPECT_EQ(h.Out(demux, 0), 3.0);
}

TEST(Switches, PortsAndSize) {
  BlockHarness h;
  blk::Block* mux = h.Create("Multiplexer");
  blk::Block* demux = h.Create("Demultiplexer");
  EXPECT_EQ(mux->width, 70);
  EXPECT_EQ(demux->height, 50);
  ASSERT_EQ(mux->InputCount(), 3);
  EXPECT_EQ(std::u16string(mux->inputs[2]->name), u"ctl");
  EXPECT_EQ(std::u16string(mux->inputs[0]->description), u"Вход \"0\" (нормально-замкнутый)");
  ASSERT_EQ(demux->OutputCount(), 2);
  EXPECT_EQ(std::u16string(demux->outputs[1]->description), u"Выход \"1\" (нормально-разомкнутый)");
  // The demultiplexer's first input has a null name, so code that prints port names has to allow
  // for it.
  EXPECT_EQ(demux->inputs[0]->name, nullptr);
}

}  // namespace
