// The packet test dialog's hex dump without its window: where each byte stands for a character
// width w, which byte lies under a point, and which item a byte belongs to.
#pragma once
#include <cstdint>

#include "comm/data_packet.h"

struct PacketDumpLayout {
  static constexpr int kHeaderHeight = 19;
  static constexpr int kRowHeight = 18;
  static constexpr int kBytesPerRow = 16;

  int w;  // width of "W" in the dump's font

  int OffsetColumnRight() const { return 4 * w + 1; }
  int HexStart() const { return 4 * w + 5; }
  int HexCellWidth() const { return 3 * w; }
  int CharStart() const { return 52 * w + 13; }
  // The line between the two halves of eight bytes.
  int DividerX() const { return 28 * w + 5 - w / 2; }
  int RowY(int64_t row) const { return static_cast<int>(kHeaderHeight + kRowHeight * row); }
  int HexX(int64_t byte) const { return HexStart() + HexCellWidth() * static_cast<int>(byte % kBytesPerRow); }
  int CharX(int64_t byte) const { return CharStart() + w * static_cast<int>(byte % kBytesPerRow); }

  // The byte index under (x, y) in the dump's client coordinates, -1 outside the byte columns.
  // The division truncates toward zero, so the header strip below its two top rows counts as
  // the first row of bytes.
  int64_t ByteAt(int x, int y) const;
};

// A half-open byte range; start -1 for none.
struct PacketByteRange {
  int64_t start = -1;
  int64_t end = -1;
  bool Contains(int64_t byte) const { return start >= 0 && byte >= start && byte < end; }
};

// The bytes an item encodes to, at its place in the packet.
PacketByteRange PacketItemBytes(const DataPacket::Item& item);
// The index of the item whose bytes hold `byte`, -1 for none.
int32_t PacketItemOfByte(const DataPacket& packet, int64_t byte);
