// The communication block base: the send schedule of each mode, the receive parse with its drops,
// waits and pulse outputs, reset, the record with its data ports, and the editing operations that
// keep packet references on their ports.
#include "comm/communication_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_watch.h"
#include "comm/uart.h"
#include "support/block_harness.h"
#include "support/stream_builder.h"

namespace {

// The base alone: no line, the test drains and fills the streams.
class TestComm : public blk::CommunicationBlock {
 public:
  explicit TestComm(Scheme* scheme) : CommunicationBlock(scheme) {
    // Both directions are switched on, so a single block can hold send and receive packets. It
    // gets three data inputs and three data outputs, indexed 0 to 2.
    sends = receives = true;
    for (int i = 0; i < 3; ++i) {
      AddDataInput(nullptr, nullptr);
      AddDataOutput(nullptr, nullptr);
    }
  }
  const char* GetClassName() const override { return "TestComm"; }

  // The bytes waiting to be sent, taken out.
  std::string Drain() {
    std::string bytes(reinterpret_cast<const char*>(transmit.GetData()), static_cast<size_t>(transmit.GetSize()));
    // Emptying the stream plays the part of the line: while bytes wait here, no further packet is
    // encoded. The position goes back to 0 with the size.
    transmit.SetSize(0);
    transmit.Seek(0, 0);
    return bytes;
  }
  void Receive(const std::string& bytes) {
    // Appends behind the bytes still waiting from earlier steps, then rewinds so that the parse
    // starts at the oldest one.
    receive.Seek(0, 2);
    receive.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    receive.Seek(0, 0);
  }
  // Only looks: the bytes stay in the stream for the next parse.
  std::string Waiting() {
    return std::string(reinterpret_cast<const char*>(receive.GetData()), static_cast<size_t>(receive.GetSize()));
  }
};

// Builds a packet of one constant character. With the default interval of 0 and another mode, the
// caller still has to set the sync index where the mode needs it.
DataPacket* CharPacket(TestComm* block, bool send, char c, int32_t mode = PACKET_BY_TIMER, double interval = 0.0) {
  DataPacket* packet = block->AddPacket(send, nullptr);
  packet->mode = mode;
  packet->interval = interval;
  DataPacket::Item* item = packet->AddItem();
  item->SetType(PACKET_CHAR, 0);
  item->SetConstantInt(c);
  return packet;
}

}  // namespace

TEST(CommunicationBlock, TimerPacketsTakeTurns) {
  BlockHarness h;
  auto* b = h.Add<TestComm>();
  // Both packets fall due every 0.01 / 0.001 = 10 steps, so they compete for the same stream.
  CharPacket(b, true, 'A', PACKET_BY_TIMER, 0.01);
  CharPacket(b, true, 'B', PACKET_BY_TIMER, 0.01);
  ASSERT_TRUE(h.Prepare(0.001));
  std::string sent;
  for (int step = 1; step <= 25; ++step) {
    h.Tick(0.001);
    if (step == 10) {
      // Peeks at the first byte without draining it, so that 'A' is still waiting when step 11
      // runs.
      EXPECT_EQ(HexBytes(std::string(reinterpret_cast<const char*>(b->transmit.GetData()), 1)), "41");
      continue;  // the byte waits a step: nothing else is encoded meanwhile
    }
    sent += b->Drain();
    if (step == 11) {
      // A single 'A' proves two things: steps 1 to 9 sent nothing, and 'B', though due as well,
      // was not put behind the waiting byte.
      EXPECT_EQ(sent, "A");
    }
  }
  // Turns are kept: after 25 steps each packet has gone out twice, and neither has overtaken the
  // other.
  EXPECT_EQ(sent, "ABAB");
}

TEST(CommunicationBlock, OnChangePacketWaitsTwoSteps) {
  BlockHarness h;
  auto* b = h.Add<TestComm>();
  DataPacket* packet = b->AddPacket(true, nullptr);
  packet->mode = PACKET_ON_CHANGE;
  packet->interval = 0.0;
  packet->AddItem()->SetPort(1);
  ASSERT_TRUE(h.Prepare(0.001));
  // The 5 and the 6 fall in the first two steps and are not sent, and 6.000001 is too close to 6
  // to count as a change. The step to 7 sends at once, the repeated 7 does not, and -1 goes out as
  // the byte 255.
  const double inputs[] = {5, 6, 6, 6.000001, 7, 7, -1};
  std::string sent;
  for (double v : inputs) {
    h.Feed(b, 1, v);
    h.Tick(0.001);
    std::string bytes = b->Drain();
    // One mark for each step: a dot for silence, or the first byte as a number with a comma.
    sent += bytes.empty() ? "." : std::to_string(static_cast<uint8_t>(bytes[0])) + ",";
  }
  EXPECT_EQ(sent, "....7,.255,");
}

TEST(CommunicationBlock, SyncPacketSendsOnARise) {
  BlockHarness h;
  auto* b = h.Add<TestComm>();
  DataPacket* packet = CharPacket(b, true, 'S', PACKET_ON_SYNC);
  packet->syncIndex = 2;
  ASSERT_TRUE(h.Prepare(0.001));
  // Step 4 rises from 0 to 5 and sends; holding 5 or falling back does not. The rise of 0.05 in
  // step 8 is too small, 0.05 to 0.3 in step 9 is enough, and 0.3 to 0.35 is again too small.
  const double sync[] = {0, 0, 0, 5, 5, 0, 0, 0.05, 0.3, 0.35};
  std::string sent;
  for (double v : sync) {
    h.Feed(b, 2, v);
    h.Tick(0.001);
    sent += b->Drain().empty() ? "." : "S";
  }
  EXPECT_EQ(sent, "...S....S.");
}

TEST(CommunicationBlock, ReceiveDropsJunkAndPulses) {
  BlockHarness h;
  auto* b = h.Add<TestComm>();
  b->AddPacket(false, u"empty");  // just added in the editor: matches nothing, stops nothing
  DataPacket* packet = CharPacket(b, false, 'P', PACKET_ON_SYNC);
  // For a received packet the index names an output, which pulses on a match; for a sent one it
  // names the input that triggers it.
  packet->syncIndex = 2;
  DataPacket::Item* value = packet->AddItem();
  value->SetType(PACKET_UINT, 8);
  value->SetPort(1);
  ASSERT_TRUE(h.Prepare(0.001));
  // The parse drops 'x', matches 'P' with the value 0x2A = 42, and keeps the last 'P'. The hex
  // escape ends before that 'P' because it is not a hex digit.
  b->Receive("xP\x2AP");
  h.Tick(0.001);
  EXPECT_EQ(b->outputs[1]->value, 42.0);
  EXPECT_EQ(b->outputs[2]->value, 1.0) << "pulse in the step of the match";
  EXPECT_EQ(b->Waiting(), "P") << "the second packet waits for its value";
  h.Tick(0.001);
  EXPECT_EQ(b->outputs[2]->value, 0.0);
  // Completes the 'P' kept from the first step, so a packet may arrive split over several steps.
  b->Receive("\x07");
  h.Tick(0.001);
  EXPECT_EQ(b->outputs[1]->value, 7.0);
  EXPECT_EQ(b->Waiting(), "");
}

TEST(CommunicationBlock, ResetClearsOutputsAndStreams) {
  BlockHarness h;
  auto* b = h.Add<TestComm>();
  // The output and both streams are given contents first, so the zeros below can only come from
  // the reset that Prepare runs.
  b->outputs[0]->value = 3;
  b->Receive("abc");
  b->transmit.Write("x", 1);
  ASSERT_TRUE(h.Prepare(0.001));
  EXPECT_EQ(b->outputs[0]->value, 0.0);
  EXPECT_EQ(b->receive.GetSize(), 0);
  EXPECT_EQ(b->transmit.GetSize(), 0);
}

TEST(CommunicationBlock, RecordAddsNamedDataPorts) {
  // A receiver (one fixed input) whose record has two data inputs.
  StreamBuilder record;
  // The record opens with the counts of data inputs and data outputs, which add to the ports the
  // block already has.
  record.I32(2).I32(0);
  record.I32(7).I32(10).I32(20).I32(200).I32(38).I32(3).I32(0).I32(0).I32(0);
  record.WStr(u"a").WStr(u"b").I32(0).I32(0);
  record.I32(9600).U8(8).U8(1).U8(0);
  BlockHarness h;
  auto* rx = h.Add<blk::UARTReceiver>();
  ASSERT_TRUE(BlockHarness::LoadRecord(rx, record.Bytes()));
  // The fixed line input keeps index 0 and the two data inputs follow it in the order of the
  // record.
  ASSERT_EQ(rx->InputCount(), 3);
  EXPECT_EQ(std::u16string(rx->inputs[0]->name), u"RX");
  EXPECT_EQ(std::u16string(rx->inputs[1]->name), u"a");
  EXPECT_EQ(std::u16string(rx->inputs[2]->name), u"b");
  EXPECT_EQ(rx->height, 38) << "the stored height";
  EXPECT_EQ(rx->inputs[2]->connectorY, 31);

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case hostile[] = {
      {"data inputs beyond the bytes", StreamBuilder().I32(1000000).I32(0).I32(1).Bytes()},
      {"data inputs 2^31-1", StreamBuilder().I32(INT32_MAX).I32(0).I32(1).Bytes()},
      {"data outputs 2^31-1", StreamBuilder().I32(0).I32(INT32_MAX).I32(1).Bytes()},
      {"negative data outputs", StreamBuilder().I32(0).I32(-1).Bytes()},
      {"common record with more inputs", StreamBuilder().I32(0).I32(0).I32(7).I32(0).I32(0).I32(9).I32(9).I32(2)
                                             .I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).Bytes()},
      {"packet count beyond the bytes", StreamBuilder().I32(0).I32(0).I32(7).I32(0).I32(0).I32(9).I32(9).I32(1)
                                            .I32(0).I32(500000).Bytes()},
  };
  for (const Case& c : hostile) {
    BlockHarness other;
    // Each case gets its own harness and block, created before the heap watch starts, so only the
    // load itself is counted against the budget.
    auto* block = other.Add<blk::UARTReceiver>();
    // Counts are checked against the bytes left before any port is made for them.
    auto load = [&] { return BlockHarness::LoadRecord(block, c.bytes); };
    // The budget is 1 << 20 bytes in all. A pointer for each of 1000000 declared ports would
    // already exceed it, so a count that is used before it is checked fails here.
    EXPECT_TRUE(FailsWithinHeap(kHostileRecordHeapBudget, load)) << c.name;
  }
}

TEST(CommunicationBlock, DeletingAndSwappingPortsKeepsReferences) {
  BlockHarness h;
  auto* b = h.Add<TestComm>();
  // The packets are set up so that every kind of reference is moved: s1 and s2 refer to inputs, r
  // to outputs, and a link enters input 2.
  DataPacket* s1 = b->AddPacket(true, nullptr);
  s1->syncIndex = 1;
  s1->AddItem()->SetPort(2);
  DataPacket* s2 = b->AddPacket(true, nullptr);
  s2->syncIndex = 2;
  DataPacket* r = b->AddPacket(false, nullptr);
  r->syncIndex = 2;
  r->AddItem()->SetPort(1);
  auto* upstream = h.Add<TestComm>();
  BlockHarness::Connect(upstream, 0, b, 2);

  // s1 was triggered by the deleted input and loses its trigger, shown as -1. References to input
  // 2 drop to 1, and those of r stay because they name outputs.
  ASSERT_TRUE(b->DeleteDataInput(1));
  EXPECT_EQ(s1->syncIndex, -1);
  EXPECT_EQ(s2->syncIndex, 1);
  EXPECT_EQ(s1->firstItem->GetPortIndex(), 1);
  EXPECT_EQ(b->InputCount(), 2);
  EXPECT_TRUE(b->inputs[1]->IsConnected()) << "the link moved down with its input";

  // Both references of r lie above the deleted output, so its sync index goes from 2 to 1 and its
  // item from 1 to 0.
  ASSERT_TRUE(b->DeleteDataOutput(0));
  EXPECT_EQ(r->syncIndex, 1) << "the pulse stays on its own output";
  EXPECT_EQ(r->firstItem->GetPortIndex(), 0);

  // A swap exchanges the indices in the packets as well: what pointed to input 1 now points to 0,
  // and the link travels with its port.
  ASSERT_TRUE(b->SwapDataInputs(0, 1));
  EXPECT_EQ(s2->syncIndex, 0);
  EXPECT_EQ(s1->firstItem->GetPortIndex(), 0);
  EXPECT_TRUE(b->inputs[0]->IsConnected());
  // The port's own index must be renewed too, or it would disagree with its place in the list.
  EXPECT_EQ(b->inputs[0]->index, 0);
  ASSERT_TRUE(b->SwapDataOutputs(0, 1));
  EXPECT_EQ(r->syncIndex, 0);
  EXPECT_EQ(r->firstItem->GetPortIndex(), 1);

  auto* rx = h.Add<blk::UARTReceiver>();
  EXPECT_FALSE(rx->DeleteDataInput(0)) << "the line input is fixed";
  // Removes s1, so s2 moves to position 0 and s1 must not be used from here on. With one packet
  // left, index 1 is out of range and refused.
  EXPECT_TRUE(b->DeletePacket(true, 0));
  EXPECT_EQ(b->sendPackets.count, 1);
  EXPECT_EQ(b->sendPackets.items[0], s2);
  EXPECT_FALSE(b->DeletePacket(true, 1));
}
