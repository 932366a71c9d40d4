// The packet test dialog's dump: bytes under points, the gap between the columns, the header
// strip counted as the first row, and items of bytes.
#include "comm/packet_dump_layout.h"

#include <gtest/gtest.h>

#include "comm/uart.h"
#include "support/block_harness.h"

TEST(PacketDumpLayout, ByteUnderAPoint) {
  const PacketDumpLayout layout{8};  // hex from 37, cells 24 wide, characters from 429
  const struct {
    int x, y;
    int64_t byte;
  } cases[] = {
      {37, 19, 0},          {36, 30, -1},         {37 + 24 * 15, 19 + 18, 31}, {37 + 24 * 16 - 1, 19, 15},
      {37 + 24 * 16, 19, -1} /* the gap */,       {428, 19, -1},               {429 + 8 * 3, 19, 3},
      {429 + 8 * 16, 19, -1}, {37, 2, 0} /* the header strip below its two top rows */,
      {37, 1, -1},          {37, 0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(layout.ByteAt(c.x, c.y), c.byte) << c.x << "," << c.y;
  EXPECT_EQ(layout.DividerX(), 28 * 8 + 5 - 4);
  EXPECT_EQ(PacketDumpLayout{0}.ByteAt(40, 40), -1);
}

TEST(PacketDumpLayout, ItemsOfBytes) {
  BlockHarness h;
  auto* tx = h.Add<blk::UARTTransmitter>();
  DataPacket* packet = tx->AddPacket(true, u"p");
  // 4 + 16 bytes: a 20-byte packet on two rows, and an empty text that encodes to nothing.
  packet->AddItem()->SetType(PACKET_UINT, 32);
  DataPacket::Item* empty = packet->AddItem();
  empty->SetType(PACKET_ANSI_STRING, 0);
  empty->SetConstantText("");
  DataPacket::Item* text = packet->AddItem();
  text->SetType(PACKET_ANSI_STRING, 0);
  text->SetConstantText("0123456789abcdef");
  EXPECT_EQ(PacketItemOfByte(*packet, 0), 0);
  EXPECT_EQ(PacketItemOfByte(*packet, 4), 2);
  EXPECT_EQ(PacketItemOfByte(*packet, 19), 2);
  EXPECT_EQ(PacketItemOfByte(*packet, 20), -1);
  PacketByteRange range = PacketItemBytes(*empty);
  EXPECT_EQ(range.start, range.end);
  EXPECT_FALSE(range.Contains(4));
  EXPECT_EQ(PacketDumpLayout{8}.ByteAt(37 + 24 * 3, 19 + 18), 19) << "byte 19 stands on the second row";
}
