// Named limits of the communication and plug-in blocks: bounds on what a packet, a block record or
// a plug-in may ask for, and on the bytes a receiver keeps waiting.
#pragma once
#include <cstdint>

namespace limits {

// ---- Packets
// Bytes a receiver keeps waiting for its packets; further bytes are dropped. A message length that
// asks for more than this can never arrive and fails the packet at once.
constexpr int64_t kMaxReceiveBytes = 1000000;
// Longest decimal text a DEC field is read from; a longer run of number characters is not a field.
constexpr int kMaxDecimalFieldBytes = 64;
// Characters of an item's value text (its buffer holds one more).
constexpr int kMaxValueTextChars = 255;
// Rounds of the fixed point that sizes a decimal message-length field (its text counts itself).
constexpr int kMessageLengthRounds = 8;
// An item record takes at least its three int32 codes, a string count and a comment count: a
// stored item count above remaining / this is damage.
constexpr int64_t kItemRecordMinBytes = 20;
// A packet record takes at least its name count, mode, interval, sync index and item count.
constexpr int64_t kPacketRecordMinBytes = 24;

// ---- Communication blocks
// A stored data port takes at least its name's int32 count.
constexpr int64_t kPortNameRecordMinBytes = 4;

// ---- Plug-ins
// A candidate path longer than this (the classic Windows path limit less the terminator) is
// skipped, never cut: a cut path could name another file.
constexpr size_t kMaxPluginPathChars = 259;
// Kinds one plug-in may register (a misbehaving plug-in cannot grow the list without bound).
constexpr int32_t kMaxPluginKinds = 4096;
// A stored plug-in parameter takes at least its type byte and a one-byte value.
constexpr int64_t kPluginParameterRecordMinBytes = 2;

}  // namespace limits
