// Data packets of the communication blocks: a named list of typed fields (items) that a send packet
// turns into bytes from the block's inputs and constants, and that a receive packet recognises in
// received bytes, handing the values to the block's outputs. Also the packet record of block files.
//
// Item value area (24 bytes, little-endian), by argument kind: a constant's value by its type (see
// ConstantLayout in data_packet.cpp), a port index or the n of "message length minus n" as int32 at
// 0, the ChecksumParams of a checksum. Only a constant of a string type owns a text, kept beside
// the area; the area itself never holds a pointer.
#pragma once
#include <cstdint>
#include <string>

#include "comm/checksum.h"

class CStream;
class CMemoryStream;
namespace blk {
class CommunicationBlock;
}

enum PacketDataType : int32_t {
  PACKET_CHAR = 0,
  PACKET_BOOL_CHAR = 1,
  PACKET_BOOL = 2,
  PACKET_INT = 3,
  PACKET_UINT = 4,
  PACKET_INT_BE = 5,
  PACKET_UINT_BE = 6,
  PACKET_FLOAT = 7,
  PACKET_FLOAT_BE = 8,
  PACKET_HEX = 9,
  PACKET_DEC = 10,
  PACKET_ANSI_STRING = 11,
  PACKET_UTF8_STRING = 12,
  PACKET_WIDE_STRING = 13,
};

enum PacketArgumentKind : int32_t {
  PACKET_ARG_ANY = 0,
  PACKET_ARG_CONSTANT = 1,
  PACKET_ARG_PORT = 2,
  PACKET_ARG_LENGTH = 3,  // message length minus n
  PACKET_ARG_CHECKSUM = 4,
};

enum PacketMode : int32_t {
  PACKET_BY_TIMER = 0,
  PACKET_ON_CHANGE = 1,
  PACKET_ON_SYNC = 2,
};

class DataPacket {
 public:
  class Item {
   public:
    static constexpr size_t kValueBytes = 24;

    // A new item of `packet`, not yet in its list: UINT8 from block port 0.
    explicit Item(DataPacket* packet);
    // Leaves the packet's list.
    ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // "INT16", "DEC", " WIDTH_STRING", "???" ...
    std::u16string GetTypeName() const;
    // What the editors show for the value (at most 255 characters).
    std::u16string GetValueText() const;

    // The value by argument kind; `stream` is the one being encoded (checksums need it, null
    // gives 0 for them). Integers truncate toward zero and saturate; NaN gives 0.
    double GetValueAsDouble(CMemoryStream* stream) const;
    int64_t GetValueAsInt(CMemoryStream* stream) const;
    uint64_t GetValueAsUInt(CMemoryStream* stream) const;

    // Bytes the item encodes to now (a DEC item formats its current value), and the sum of the
    // encoded sizes of the items before it.
    int64_t GetEncodedSize() const;
    int64_t GetOffset() const;

    // Appends the field at the stream's position; false for a failed write or an unsupported
    // type or width.
    bool Encode(CMemoryStream* stream) const;
    // Reads the field at the stream's position: 1 accepted (position after it), 0 more bytes
    // needed, -1 these bytes are not this field. Port values reach the block's outputs.
    int Decode(CMemoryStream* stream) const;
    // The receive checks of a decoded value; `fieldStart` is where the field began (a checksum
    // covers the bytes before it).
    int MatchSigned(int64_t value, CMemoryStream* stream, int64_t fieldStart) const;
    int MatchUnsigned(uint64_t value, CMemoryStream* stream, int64_t fieldStart) const;
    // The checksum of the stream's bytes from the item's start offset to `end`.
    uint32_t ComputeChecksum(CMemoryStream* stream, int64_t end) const;

    bool Save(CStream* stream) const;
    bool Load(CStream* stream);

    // Whether the item owns a text: a constant of one of the three string types.
    bool OwnsText() const;
    // Editing helpers: each sets the kind and the value area (texts dropped unless owned).
    void SetType(int32_t newType, int32_t newWidth);
    void SetAny();
    void SetPort(int32_t index);
    void SetLength(int32_t n);
    void SetChecksum(const ChecksumParams& params);
    // A constant: integers are stored in the type's constant size (an INT16 as one signed byte),
    // floats and DEC as their float or double.
    void SetConstantInt(int64_t v);
    // A CHAR constant from a character, through Windows-1251 ('?' for one it lacks).
    void SetConstantChar(char16_t c);
    void SetConstantDouble(double v);
    // The text of a string constant: bytes for the 8-bit types, UTF-16 for the wide one.
    void SetConstantText(const std::string& bytes);
    void SetConstantWideText(const std::u16string& text);
    int32_t GetPortIndex() const;
    int32_t GetLengthOffset() const;
    ChecksumParams GetChecksum() const;

    DataPacket* packet;
    Item* next = nullptr;
    int32_t type = PACKET_UINT;
    int32_t width = 8;
    int32_t kind = PACKET_ARG_PORT;
    uint8_t value[kValueBytes] = {};
    std::string text;          // a string constant's 8-bit bytes
    std::u16string wideText;   // a wide string constant's units
    std::u16string comment;
    double lastSeen = 0.0;     // run-time state of a send packet's port item (mode 1)

   private:
    // The constant as the three getters read it.
    double ConstantAsDouble() const;
    int64_t ConstantAsInt() const;
    uint64_t ConstantAsUInt() const;
    // The value of a port item: the input a send packet's item reads, the output a receive
    // packet's item writes (what its last message, or a test value, left there); 0 for a port the
    // block does not have. Receiving never asks it; the packet's test encodes with it.
    double PortValue() const;
    // The check of a received message length (value + n bytes expected from the buffer's start).
    int MatchLength(int64_t value, CMemoryStream* stream) const;
    // Stores a received value on the receive packet's output.
    void StoreOnOutput(double v) const;
    int DecodeDecimal(CMemoryStream* stream) const;
    int MatchDouble(double v) const;
    // Bytes of a string field: its constant's size, or the width when it has no text.
    int64_t StringFieldBytes() const;
  };

  // An empty packet: direction `send`, owned by `block` (may be null), mode 0, interval 0.1,
  // no sync port.
  DataPacket(bool send, blk::CommunicationBlock* block);
  ~DataPacket();
  DataPacket(const DataPacket&) = delete;
  DataPacket& operator=(const DataPacket&) = delete;

  // Items in order, stopping at the first that fails (earlier bytes stay).
  bool Encode(CMemoryStream* stream) const;
  // The sum of the items' encoded sizes; a DEC message-length field, whose text counts itself,
  // takes the length at which its own text stops changing.
  int64_t GetMessageLength() const;

  // The record without the direction (the list that holds it gives that).
  bool Save(CStream* stream) const;
  // Replaces the items with the stored ones; a short read keeps the items read before it.
  bool Load(CStream* stream);

  // Editing: count, the item at an index (null outside), append, insert before index (at the end
  // when index >= count), exchange two places, delete.
  int32_t ItemCount() const;
  Item* ItemAt(int32_t index) const;
  Item* AddItem();
  Item* InsertItem(int32_t index);
  bool SwapItems(int32_t a, int32_t b);
  bool DeleteItem(int32_t index);
  void DeleteItems();

  // Send packet: the inputs its port items and sync read; receive packet: the outputs.
  int32_t PortCount() const;

  Item* firstItem = nullptr;
  bool send;
  blk::CommunicationBlock* owner;
  std::u16string name;
  int32_t mode = PACKET_BY_TIMER;
  double interval = 0.1;
  int32_t syncIndex = -1;
  double sendTimer = 0.0;
  double previousSync = 0.0;

 private:
  friend class Item;
  void Unlink(Item* item);
  void LinkAfter(Item* before, Item* item);  // before == null: at the front
};
