/*
 * Turns a point of the hex dump into a byte index and a byte index into the packet item that
 * encodes it, walking the item list and adding up encoded sizes.
 */
#include "comm/packet_dump_layout.h"

int64_t PacketDumpLayout::ByteAt(int x, int y) const {
  if (w <= 0 || x < HexStart()) return -1;
  int row = (y - kHeaderHeight) / kRowHeight;
  if (row < 0) return -1;
  // With w = 8, the point (61, 40) gives row 21 / 18 = 1 and column 24 / 24 = 1, so byte 17.
  int column = x < CharStart() ? (x - HexStart()) / HexCellWidth() : (x - CharStart()) / w;
  if (column > kBytesPerRow - 1) return -1;
  return int64_t{row} * kBytesPerRow + column;
}

PacketByteRange PacketItemBytes(const DataPacket::Item& item) {
  int64_t start = item.GetOffset();
  return {start, start + item.GetEncodedSize()};
}

int32_t PacketItemOfByte(const DataPacket& packet, int64_t byte) {
  int64_t offset = 0;
  int32_t index = 0;
  for (const DataPacket::Item* item = packet.firstItem; item; item = item->next, ++index) {
    int64_t end = offset + item->GetEncodedSize();
    if (byte >= offset && byte < end) return index;
    offset = end;
  }
  return -1;
}
