// Data packets: field values, encoding, decoding with the receive checks, value texts and the
// packet record (see data_packet.h).
#include "comm/data_packet.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "comm/communication_block.h"
#include "comm/limits.h"
#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/typed_number.h"

namespace {

// How a constant lies in the value area.
enum class Stored { None, Unsigned, Signed, Float32, Float64 };
// A {0, None} layout marks a type and width that hold no number; the readers then give 0 and the
// writers store nothing.
struct ConstantLayout {
  int bytes;
  Stored form;
};

// An INT8 or INT16 constant is one signed byte: stored files rely on it.
ConstantLayout LayoutOf(int32_t type, int32_t width) {
  switch (type) {
    case PACKET_CHAR:
    case PACKET_BOOL_CHAR:
    case PACKET_BOOL:
      return {1, Stored::Unsigned};
    case PACKET_INT:
    case PACKET_INT_BE:
      if (width == 8 || width == 16) return {1, Stored::Signed};
      // A 24-bit constant takes four bytes of the area, although its field sends three; Encode
      // cuts the value to the field's width.
      if (width == 24 || width == 32) return {4, Stored::Signed};
      if (width == 64) return {8, Stored::Signed};
      break;
    case PACKET_UINT:
    case PACKET_UINT_BE:
      if (width == 8) return {1, Stored::Unsigned};
      if (width == 16) return {2, Stored::Unsigned};
      if (width == 24 || width == 32) return {4, Stored::Unsigned};
      if (width == 64) return {8, Stored::Unsigned};
      break;
    case PACKET_FLOAT:
    case PACKET_FLOAT_BE:
      if (width == 32) return {4, Stored::Float32};
      if (width == 64) return {8, Stored::Float64};
      break;
    // HEX widths count digits, not bits: HEX4 is two bytes of value, and HEX6 is rounded up from
    // three bytes to four.
    case PACKET_HEX:
      if (width == 2) return {1, Stored::Unsigned};
      if (width == 4) return {2, Stored::Unsigned};
      if (width == 6 || width == 8) return {4, Stored::Unsigned};
      if (width == 16) return {8, Stored::Unsigned};
      break;
    case PACKET_DEC:
      return {8, Stored::Float64};
    default:
      break;
  }
  return {0, Stored::None};
}

// Widths of the integer fields are in bits, those of the HEX fields below in characters, so the
// two checks are not interchangeable.
bool IsIntegerWidth(int32_t width) {
  return width == 8 || width == 16 || width == 24 || width == 32 || width == 64;
}
bool IsHexWidth(int32_t width) { return width == 2 || width == 4 || width == 6 || width == 8 || width == 16; }
bool IsBoolean(int32_t type) { return type == PACKET_BOOL || type == PACKET_BOOL_CHAR; }
bool IsString(int32_t type) {
  return type == PACKET_ANSI_STRING || type == PACKET_UTF8_STRING || type == PACKET_WIDE_STRING;
}

// Shifting a 64-bit value by 64 is undefined, so the full width takes its own branch.
uint64_t LowBitsMask(int bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// Flipping the sign bit and subtracting it again spreads it upwards. With 8 bits, 0xFF becomes
// 0x7F, and 0x7F - 0x80 is -1; 0x7F becomes 0xFF, and 0xFF - 0x80 is 127 again. A width outside 1
// to 63 returns the value unchanged.
int64_t SignExtend(uint64_t v, int bits) {
  if (bits <= 0 || bits >= 64) return static_cast<int64_t>(v);
  uint64_t sign = uint64_t{1} << (bits - 1);
  v &= LowBitsMask(bits);
  return static_cast<int64_t>((v ^ sign) - sign);
}

// Assembling byte by byte makes the result independent of the host's byte order and of the
// pointer's alignment; at most 8 bytes fit.
uint64_t ReadUnsignedLE(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}

// Bits above the given bytes are dropped, and a count of 0 leaves the area untouched.
void WriteUnsignedLE(uint8_t* p, int bytes, uint64_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Out-of-range conversions are undefined in C++: every double reaching an integer goes here.
int64_t SaturateToInt(double v) {
  // NaN fails both range comparisons below and would reach the cast, so it is sorted out first.
  if (std::isnan(v)) return 0;
  // The bound is 2^63 because INT64_MAX itself has no exact double; -2^63 has one and is converted
  // normally.
  if (v >= 9223372036854775808.0) return INT64_MAX;
  if (v < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// Values from 2^63 on convert without overflow; negative ones wrap as two's complement, so an
// unsigned field of -1 carries all ones like its signed twin.
uint64_t SaturateToUInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 18446744073709551616.0) return UINT64_MAX;
  // This range, 2^63 up to below 2^64, fits the unsigned type but would be cut to INT64_MAX by the
  // signed conversion that follows.
  if (v >= 9223372036854775808.0) return static_cast<uint64_t>(v);
  return static_cast<uint64_t>(SaturateToInt(v));
}

// A double to single precision, infinite beyond the single's range (never an undefined cast).
float ToSingle(double v) {
  // NaN fails both comparisons and stays NaN through the cast.
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}

int32_t ReadInt32At(const uint8_t* area) { return static_cast<int32_t>(ReadUnsignedLE(area, 4)); }

// An empty write succeeds without calling the stream; a short write counts as a failure.
bool WriteBytes(CMemoryStream* stream, const void* bytes, int64_t count) {
  return count <= 0 || stream->Write(bytes, count) == count;
}

// Bytes of a number field in the type's byte order.
bool WriteNumber(CMemoryStream* stream, uint64_t v, int bytes, bool bigEndian) {
  // Callers pass at most 8 bytes: a larger count would overrun the buffer.
  uint8_t buffer[8];
  for (int i = 0; i < bytes; ++i) {
    uint8_t b = static_cast<uint8_t>(v >> (8 * i));
    // The value 0x1234 in two big-endian bytes puts 0x34 into buffer[1] and 0x12 into buffer[0];
    // little-endian keeps the loop's order.
    buffer[bigEndian ? bytes - 1 - i : i] = b;
  }
  return WriteBytes(stream, buffer, bytes);
}

// The counterpart of WriteNumber; v is zero-extended, so a signed field still needs SignExtend,
// and it is left as it was when the read falls short.
bool ReadNumber(CMemoryStream* stream, int bytes, bool bigEndian, uint64_t& v) {
  uint8_t buffer[8];
  if (stream->Read(buffer, bytes) != bytes) return false;
  v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t{buffer[bigEndian ? bytes - 1 - i : i]} << (8 * i);
  return true;
}

// The decoder reads every text the encoder writes.
static_assert(limits::kMaxDecimalFieldBytes >= static_cast<int>(kNumberBufferSize), "a DEC text fits its field");

// A field longer than the receive buffer can ever hold is no match, not an endless wait.
bool FitsReceiveBuffer(int64_t bytes) { return bytes <= limits::kMaxReceiveBytes; }

// This tests single characters only; where a sign may stand is decided by DecodeDecimal, which
// sees the character before it.
bool IsDecimalChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == 'e' || c == 'E';
}

// The decimal text of a DEC field's value: `width` decimals (automatic when negative), or where
// those would write more than 17 digits the shortest text that reads back (FormatDoubleA), so a
// large value or many decimals are never cut into another number nor sent in hundreds of digits.
std::string DecimalText(double v, int32_t width) {
  char buffer[kNumberBufferSize];
  return FormatDoubleA(v, buffer, width);
}

// A FLOAT constant as the list shows it: six decimals where they hold the constant (as a float for a
// 32-bit one) in at most 17 digits, else the text its field shows, so 1e-7 is never listed as
// 0.000000 nor 1e70 in 78 characters.
std::u16string FloatConstantText(double v, bool single) {
  const std::string text = FormatString("%f", v);
  if (KeepsNumberText(text, v, single)) return std::u16string(text.begin(), text.end());
  char16_t buffer[kNumberBufferSize];
  return FormatFieldNumber(v, buffer, single);
}

// "\"...\"" with every backslash doubled.
std::u16string QuotedText(const std::u16string& text) {
  std::u16string result = u"\"";
  for (char16_t c : text) {
    result += c;
    if (c == u'\\') result += c;
  }
  result += u'"';
  return result;
}

}  // namespace

// ---- Item: construction and editing ------------------------------------------------------------

DataPacket::Item::Item(DataPacket* owner) : packet(owner) {}

// An item takes itself out of its packet's list, so code that deletes one must not unlink it or
// read its next pointer afterwards.
DataPacket::Item::~Item() {
  if (packet) packet->Unlink(this);
}

// This test decides where a constant lives: in one of the two strings, or in the fixed value area.
// Save, Load, Encode and the size methods all branch on it, so they agree only as long as they
// share it.
bool DataPacket::Item::OwnsText() const { return kind == PACKET_ARG_CONSTANT && IsString(type); }

// The kind and the value area stay as they are, so a numeric constant's old bytes are read by the
// new type's layout until a constant is set again. Texts are dropped once the item can no longer
// own one.
void DataPacket::Item::SetType(int32_t newType, int32_t newWidth) {
  type = newType;
  width = newWidth;
  if (!OwnsText()) {
    text.clear();
    wideText.clear();
  }
}

// The kind has to change before SetType runs, because OwnsText looks at it: that is how the text
// of a former string constant is released. The port, length and checksum setters follow the same
// order.
void DataPacket::Item::SetAny() {
  kind = PACKET_ARG_ANY;
  std::memset(value, 0, sizeof value);
  SetType(type, width);
}

// An index of -1 is a valid setting that means no port: the block writes it when the port is
// deleted, and reading then gives 0.0 while storing does nothing.
void DataPacket::Item::SetPort(int32_t index) {
  kind = PACKET_ARG_PORT;
  std::memset(value, 0, sizeof value);
  WriteUnsignedLE(value, 4, static_cast<uint32_t>(index));
  SetType(type, width);
}

// The offset is subtracted from the message length when sending and added back when receiving.
// With an offset of 2, a message of 10 bytes sends 8, and a received 8 asks for 10 bytes.
void DataPacket::Item::SetLength(int32_t n) {
  kind = PACKET_ARG_LENGTH;
  std::memset(value, 0, sizeof value);
  WriteUnsignedLE(value, 4, static_cast<uint32_t>(n));
  SetType(type, width);
}

// The parameters are flattened into the value area, so a checksum item is saved and loaded like
// any other non-text item.
void DataPacket::Item::SetChecksum(const ChecksumParams& params) {
  kind = PACKET_ARG_CHECKSUM;
  std::memset(value, 0, sizeof value);
  params.ToArea(value);
  SetType(type, width);
}

// The type and width must be set first, since they choose the layout. Integers keep their low
// bytes: 300 in a UINT8 is 0x12C and is stored as 0x2C, or 44.
void DataPacket::Item::SetConstantInt(int64_t v) {
  kind = PACKET_ARG_CONSTANT;
  std::memset(value, 0, sizeof value);
  ConstantLayout layout = LayoutOf(type, width);
  if (layout.form == Stored::Float32) {
    float f = static_cast<float>(v);
    std::memcpy(value, &f, sizeof f);
  } else if (layout.form == Stored::Float64) {
    double d = static_cast<double>(v);
    std::memcpy(value, &d, sizeof d);
  } else if (IsBoolean(type)) {
    // Reducing to 0 or 1 before storing keeps a value such as 256 true; its low byte alone would
    // be 0.
    value[0] = v != 0;
  } else {
    WriteUnsignedLE(value, layout.bytes, static_cast<uint64_t>(v));
  }
}

// A character for which the conversion gives no byte (a negative result) is stored as a question
// mark.
void DataPacket::Item::SetConstantChar(char16_t c) {
  int byte = WideCharToCp1251Byte(c);
  SetConstantInt(byte >= 0 ? byte : '?');
}

// Float layouts are written here directly, because the way through SetConstantInt would lose the
// fraction.
void DataPacket::Item::SetConstantDouble(double v) {
  ConstantLayout layout = LayoutOf(type, width);
  if (layout.form == Stored::Float32 || layout.form == Stored::Float64) {
    kind = PACKET_ARG_CONSTANT;
    std::memset(value, 0, sizeof value);
    if (layout.form == Stored::Float32) {
      float f = ToSingle(v);
      std::memcpy(value, &f, sizeof f);
    } else {
      std::memcpy(value, &v, sizeof v);
    }
    return;
  }
  // Integer layouts cut the fraction towards zero, so 2.9 gives 2. An unsigned layout goes through
  // the unsigned conversion, and its cast to int64_t keeps the bits, so values from 2^63 on
  // survive.
  SetConstantInt(layout.form == Stored::Unsigned ? static_cast<int64_t>(SaturateToUInt(v)) : SaturateToInt(v));
}

// The bytes are kept as given, without conversion to the item's string type. They are used only
// while the type is a narrow string type; SetType to a non-string type discards them.
void DataPacket::Item::SetConstantText(const std::string& bytes) {
  kind = PACKET_ARG_CONSTANT;
  std::memset(value, 0, sizeof value);
  text = bytes;
  wideText.clear();
}

void DataPacket::Item::SetConstantWideText(const std::u16string& units) {
  kind = PACKET_ARG_CONSTANT;
  std::memset(value, 0, sizeof value);
  wideText = units;
  text.clear();
}

// The port index and the length offset share the same four bytes, so each getter means something
// only for its own kind.
int32_t DataPacket::Item::GetPortIndex() const { return ReadInt32At(value); }
int32_t DataPacket::Item::GetLengthOffset() const { return ReadInt32At(value); }
ChecksumParams DataPacket::Item::GetChecksum() const { return ChecksumParams::FromArea(value); }

// ---- Item: values ------------------------------------------------------------------------------

double DataPacket::Item::ConstantAsDouble() const {
  // The layout, not the field width, says how many bytes to read: an INT16 constant of -2 is the
  // single byte 0xFE, extended from 8 bits.
  ConstantLayout layout = LayoutOf(type, width);
  if (IsBoolean(type)) return value[0] != 0 ? 1.0 : 0.0;
  switch (layout.form) {
    case Stored::Unsigned:
      return static_cast<double>(ReadUnsignedLE(value, layout.bytes));
    case Stored::Signed:
      return static_cast<double>(SignExtend(ReadUnsignedLE(value, layout.bytes), 8 * layout.bytes));
    case Stored::Float32: {
      float f;
      std::memcpy(&f, value, sizeof f);
      return f;
    }
    case Stored::Float64: {
      double d;
      std::memcpy(&d, value, sizeof d);
      return d;
    }
    default:
      return 0.0;
  }
}

// Kept apart from ConstantAsDouble because a double holds integers exactly only up to 2^53; a
// 64-bit constant would lose its low digits on the way.
int64_t DataPacket::Item::ConstantAsInt() const {
  ConstantLayout layout = LayoutOf(type, width);
  if (IsBoolean(type)) return value[0] != 0;
  switch (layout.form) {
    case Stored::Unsigned:
      return static_cast<int64_t>(ReadUnsignedLE(value, layout.bytes));
    case Stored::Signed:
      return SignExtend(ReadUnsignedLE(value, layout.bytes), 8 * layout.bytes);
    case Stored::Float32:
    case Stored::Float64:
      return SaturateToInt(ConstantAsDouble());
    default:
      return 0;
  }
}

uint64_t DataPacket::Item::ConstantAsUInt() const {
  ConstantLayout layout = LayoutOf(type, width);
  if (IsBoolean(type)) return value[0] != 0;
  switch (layout.form) {
    case Stored::Unsigned:
      return ReadUnsignedLE(value, layout.bytes);
    case Stored::Signed:
      // The sign is extended before the value is taken as unsigned, so an INT8 of -1 gives 64 one
      // bits rather than 255.
      return static_cast<uint64_t>(SignExtend(ReadUnsignedLE(value, layout.bytes), 8 * layout.bytes));
    case Stored::Float32:
    case Stored::Float64:
      return SaturateToUInt(ConstantAsDouble());
    default:
      return 0;
  }
}

// Direction decides the side: a send packet reads the block's input, a receive packet reads back
// the output it stores to. A missing owner or an index out of range gives 0.0.
double DataPacket::Item::PortValue() const {
  if (!packet || !packet->owner) return 0.0;
  const int32_t index = GetPortIndex();
  if (!packet->send) {
    if (index < 0 || index >= packet->owner->OutputCount()) return 0.0;
    return packet->owner->outputs[index]->value;
  }
  if (index < 0 || index >= packet->owner->InputCount()) return 0.0;
  return packet->owner->inputs[index]->GetValue();
}

uint32_t DataPacket::Item::ComputeChecksum(CMemoryStream* stream, int64_t end) const {
  // The member hides the free function of the same name, so the global scope has to be named here.
  return ::ComputeChecksum(GetChecksum(), stream, end);
}

// The three getters answer for each kind of item; Encode picks the one that fits the field's type,
// so large integers do not pass through a double.
double DataPacket::Item::GetValueAsDouble(CMemoryStream* stream) const {
  switch (kind) {
    case PACKET_ARG_CONSTANT:
      return ConstantAsDouble();
    case PACKET_ARG_PORT:
      return PortValue();
    case PACKET_ARG_LENGTH:
      return static_cast<double>(packet ? packet->GetMessageLength() - GetLengthOffset() : 0);
    case PACKET_ARG_CHECKSUM:
      // While encoding, the stream stands where this field begins, so the position passed as the
      // end leaves out the checksum field and what follows it. Without a stream, as when only
      // sizes are asked for, the value is 0.
      return stream ? ComputeChecksum(stream, stream->GetPosition()) : 0.0;
    default:
      return 0.0;
  }
}

int64_t DataPacket::Item::GetValueAsInt(CMemoryStream* stream) const {
  switch (kind) {
    case PACKET_ARG_CONSTANT:
      return ConstantAsInt();
    case PACKET_ARG_PORT:
      return SaturateToInt(PortValue());
    case PACKET_ARG_LENGTH:
      // The result is negative when the offset exceeds the message length; the unsigned getter
      // below then wraps it as two's complement.
      return packet ? packet->GetMessageLength() - GetLengthOffset() : 0;
    case PACKET_ARG_CHECKSUM:
      return stream ? ComputeChecksum(stream, stream->GetPosition()) : 0;
    default:
      return 0;
  }
}

uint64_t DataPacket::Item::GetValueAsUInt(CMemoryStream* stream) const {
  switch (kind) {
    case PACKET_ARG_CONSTANT:
      return ConstantAsUInt();
    case PACKET_ARG_PORT:
      return SaturateToUInt(PortValue());
    case PACKET_ARG_LENGTH:
      return static_cast<uint64_t>(packet ? packet->GetMessageLength() - GetLengthOffset() : 0);
    case PACKET_ARG_CHECKSUM:
      return stream ? ComputeChecksum(stream, stream->GetPosition()) : 0;
    default:
      return 0;
  }
}

// ---- Item: sizes and encoding ------------------------------------------------------------------

int64_t DataPacket::Item::StringFieldBytes() const {
  // Owned text sets the size itself and the width is ignored. Otherwise the width counts
  // characters, and a wide one takes two bytes: width 5 is 10 bytes.
  if (OwnsText()) return type == PACKET_WIDE_STRING ? 2 * static_cast<int64_t>(wideText.size()) : text.size();
  int64_t n = width > 0 ? width : 0;
  return type == PACKET_WIDE_STRING ? 2 * n : n;
}

// This must agree with what Encode writes, because message lengths and offsets are summed from it
// before anything is encoded.
int64_t DataPacket::Item::GetEncodedSize() const {
  switch (type) {
    case PACKET_CHAR:
    case PACKET_BOOL_CHAR:
    case PACKET_BOOL:
      return 1;
    case PACKET_INT:
    case PACKET_UINT:
    case PACKET_INT_BE:
    case PACKET_UINT_BE:
    case PACKET_FLOAT:
    case PACKET_FLOAT_BE:
      // Widths are in bits, so a 24-bit field counts three bytes.
      return width > 0 ? width / 8 : 0;
    case PACKET_HEX:
      return width > 0 ? width : 0;
    case PACKET_DEC:
      // Encode writes a DEC checksum as the text of 0, so the same text is measured here.
      if (kind == PACKET_ARG_CHECKSUM) return static_cast<int64_t>(DecimalText(0.0, width).size());
      // For a length item this asks for the message length, and GetMessageLength in turn sums item
      // sizes; it leaves out DEC length items, which keeps the two from calling each other without
      // end.
      return static_cast<int64_t>(DecimalText(GetValueAsDouble(nullptr), width).size());
    case PACKET_ANSI_STRING:
    case PACKET_UTF8_STRING:
    case PACKET_WIDE_STRING:
      return OwnsText() ? StringFieldBytes() : 0;
    default:
      return 0;
  }
}

// Sums the sizes of the items ahead of this one. DEC fields vary with their value, so the offset
// is worked out on each call and can change with a port's value.
int64_t DataPacket::Item::GetOffset() const {
  int64_t offset = 0;
  if (!packet) return 0;
  for (const Item* item = packet->firstItem; item && item != this; item = item->next) offset += item->GetEncodedSize();
  return offset;
}

// False means a type or width that cannot be written, or a failed write; the packet's Encode stops
// there. The stream must be positioned at its end, as checksum items take the position as the end
// of their data.
bool DataPacket::Item::Encode(CMemoryStream* stream) const {
  switch (type) {
    case PACKET_CHAR: {
      uint8_t b = static_cast<uint8_t>(GetValueAsUInt(stream));
      return WriteBytes(stream, &b, 1);
    }
    case PACKET_BOOL_CHAR:
    case PACKET_BOOL: {
      bool on = GetValueAsUInt(stream) != 0;
      // BOOL sends the byte 0 or 1, BOOL_CHAR the digit character.
      uint8_t b = type == PACKET_BOOL ? on : (on ? '1' : '0');
      return WriteBytes(stream, &b, 1);
    }
    case PACKET_INT:
    case PACKET_UINT:
    case PACKET_INT_BE:
    case PACKET_UINT_BE: {
      if (!IsIntegerWidth(width)) return false;
      // Unsigned fields take the unsigned getter: values from 2^63 on keep their bits.
      bool isSigned = type == PACKET_INT || type == PACKET_INT_BE;
      uint64_t v = isSigned ? static_cast<uint64_t>(GetValueAsInt(stream)) : GetValueAsUInt(stream);
      return WriteNumber(stream, v, width / 8, type == PACKET_INT_BE || type == PACKET_UINT_BE);
    }
    case PACKET_FLOAT:
    case PACKET_FLOAT_BE: {
      double d = GetValueAsDouble(stream);
      bool bigEndian = type == PACKET_FLOAT_BE;
      if (width == 32) {
        float f = ToSingle(d);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return WriteNumber(stream, bits, 4, bigEndian);
      }
      if (width == 64) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return WriteNumber(stream, bits, 8, bigEndian);
      }
      return false;
    }
    case PACKET_HEX: {
      if (!IsHexWidth(width)) return false;
      uint64_t v = GetValueAsUInt(stream) & LowBitsMask(4 * width);
      char digits[16];
      // Digits are placed from the right, which gives leading zeros: 0x1AB in HEX4 becomes 01AB.
      // The mask above keeps -1 in HEX2 to FF.
      for (int i = 0; i < width; ++i) digits[width - 1 - i] = "0123456789ABCDEF"[(v >> (4 * i)) & 0xF];
      return WriteBytes(stream, digits, width);
    }
    case PACKET_DEC: {
      std::string digits = DecimalText(kind == PACKET_ARG_CHECKSUM ? 0.0 : GetValueAsDouble(stream), width);
      return WriteBytes(stream, digits.data(), static_cast<int64_t>(digits.size()));
    }
    case PACKET_ANSI_STRING:
    case PACKET_UTF8_STRING:
      // A string item that owns no text has nothing to send; it succeeds with no bytes, in line
      // with its encoded size of 0.
      return !OwnsText() || WriteBytes(stream, text.data(), static_cast<int64_t>(text.size()));
    case PACKET_WIDE_STRING: {
      if (!OwnsText()) return true;
      for (char16_t c : wideText)
        if (!WriteNumber(stream, c, 2, false)) return false;
      return true;
    }
    default:
      return false;
  }
}

// ---- Item: decoding and the receive checks -----------------------------------------------------

void DataPacket::Item::StoreOnOutput(double v) const {
  // A port reference of -1 or past the last output is skipped, so the field still matches and the
  // rest of the packet is parsed.
  if (!packet || !packet->owner) return;
  int32_t index = GetPortIndex();
  if (index >= 0 && index < packet->owner->OutputCount()) packet->owner->outputs[index]->value = v;
}

int DataPacket::Item::MatchLength(int64_t received, CMemoryStream* stream) const {
  int64_t n = GetLengthOffset();
  // A length no buffer can reach would hold up all parsing for ever, and a negative one names no
  // message: neither is a match. Both sides compare without forming received + n, which can overflow.
  if (received > limits::kMaxReceiveBytes - n || received < -n) return -1;
  // The whole size counts as the message's because the packet starts at the stream's first byte:
  // MatchReceived rewinds to it. With an offset of 2 and a received 8, a buffer of 7 bytes waits
  // and one of 10 matches.
  return stream->GetSize() < received + n ? 0 : 1;
}

// Serves the INT and HEX fields, whose values arrive sign-extended. fieldStart is where the field
// began, since the stream has already moved past it.
int DataPacket::Item::MatchSigned(int64_t received, CMemoryStream* stream, int64_t fieldStart) const {
  switch (kind) {
    case PACKET_ARG_ANY:
      return 1;
    case PACKET_ARG_CONSTANT: {
      if (type == PACKET_HEX) {
        if (!IsHexWidth(width)) return -1;
        uint64_t mask = LowBitsMask(4 * width);
        // A HEX2 field of FF arrives as -1 while its constant reads as 255; masking both to 8 bits
        // makes them equal.
        return (static_cast<uint64_t>(received) & mask) == (ConstantAsUInt() & mask) ? 1 : -1;
      }
      if (!IsIntegerWidth(width)) return -1;
      uint64_t mask = LowBitsMask(width);
      // Both sides are cut to the field's width, so a constant kept in more or fewer bytes than
      // the field compares by the bits that are sent.
      return (static_cast<uint64_t>(received) & mask) == (static_cast<uint64_t>(ConstantAsInt()) & mask) ? 1 : -1;
    }
    case PACKET_ARG_PORT:
      // The output receives the signed reading, so HEX2 text FF sets it to -1.
      StoreOnOutput(static_cast<double>(received));
      return 1;
    case PACKET_ARG_LENGTH:
      return MatchLength(received, stream);
    case PACKET_ARG_CHECKSUM: {
      // The comparison covers the checksum's own width: a 16-bit sum of 0xFFFE read from an INT16
      // field arrives as -2 and still matches.
      uint64_t mask = LowBitsMask(ChecksumWidth(GetChecksum().kind));
      return (static_cast<uint64_t>(received) & mask) == (ComputeChecksum(stream, fieldStart) & mask) ? 1 : -1;
    }
    default:
      return -1;
  }
}

// Values arrive zero-extended, so they are compared whole. A checksum narrower than its field
// matches only when the field's upper bytes are 0.
int DataPacket::Item::MatchUnsigned(uint64_t received, CMemoryStream* stream, int64_t fieldStart) const {
  switch (kind) {
    case PACKET_ARG_ANY:
      return 1;
    case PACKET_ARG_CONSTANT:
      if (type == PACKET_CHAR) return (received & 0xFF) == (ConstantAsUInt() & 0xFF) ? 1 : -1;
      // Any non-zero byte equals a true constant.
      if (IsBoolean(type)) return (received != 0) == (ConstantAsUInt() != 0) ? 1 : -1;
      if (!IsIntegerWidth(width)) return -1;
      return received == ConstantAsUInt() ? 1 : -1;
    case PACKET_ARG_PORT:
      StoreOnOutput(static_cast<double>(received));
      return 1;
    case PACKET_ARG_LENGTH:
      // Checked before the cast, because a value from 2^63 on would turn negative as int64_t.
      if (received > static_cast<uint64_t>(limits::kMaxReceiveBytes)) return -1;
      return MatchLength(static_cast<int64_t>(received), stream);
    case PACKET_ARG_CHECKSUM:
      return received == ComputeChecksum(stream, fieldStart) ? 1 : -1;
    default:
      return -1;
  }
}

int DataPacket::Item::MatchDouble(double received) const {
  switch (kind) {
    case PACKET_ARG_ANY:
      return 1;
    case PACKET_ARG_CONSTANT:
      // Exact equality works for 32-bit fields because the constant is stored as a float too: both
      // sides are widened from the same single-precision value.
      return received == ConstantAsDouble() ? 1 : -1;  // NaN never matches
    case PACKET_ARG_PORT:
      StoreOnOutput(received);
      return 1;
    default:
      return -1;  // a float or decimal text carries neither a length nor a checksum
  }
}

// The longest run of number characters (a sign only first or after an exponent letter); a run
// that reaches the end of the bytes may go on, so the field waits.
int DataPacket::Item::DecodeDecimal(CMemoryStream* stream) const {
  const int64_t start = stream->GetPosition();
  const int64_t available = stream->GetSize() - start;
  const char* bytes = reinterpret_cast<const char*>(stream->GetData()) + (available > 0 ? start : 0);
  char16_t digits[limits::kMaxDecimalFieldBytes + 1];
  int length = 0;
  for (;;) {
    // The limit is tested before the wait below, so an overlong run is refused instead of holding
    // up the parse. It also leaves room for the terminating zero.
    if (length >= limits::kMaxDecimalFieldBytes) return -1;
    // With 12 at the end of the buffer the next byte may be another digit, so the number is not
    // taken yet. A DEC field therefore needs one byte after it that cannot continue the number.
    if (length >= available) return 0;
    char c = bytes[length];
    bool sign = c == '+' || c == '-';
    if (!IsDecimalChar(c)) break;
    // In 12-5 the run ends after 12 and the sign is left to the next field; in 1e-5 the sign
    // follows the exponent letter and belongs to the number.
    if (sign && length > 0 && bytes[length - 1] != 'e' && bytes[length - 1] != 'E') break;
    digits[length++] = static_cast<char16_t>(c);
  }
  if (length == 0) return -1;
  digits[length] = 0;
  // The character that ended the run is not consumed: the next item starts with it.
  stream->Seek(start + length, 0);
  return MatchDouble(ParseDouble(digits, 0.0));
}

// Returns 1 for a match with the stream moved past the field, 0 when more bytes are needed and -1
// for no match. MatchReceived turns 0 into a wait of the whole receive parse, so 0 is right only
// for a field that later bytes can complete.
int DataPacket::Item::Decode(CMemoryStream* stream) const {
  const int64_t fieldStart = stream->GetPosition();
  const int64_t available = stream->GetSize() - fieldStart;
  // Tested ahead of each read of fixed size, so an incomplete field is not read in part.
  auto needs = [&](int64_t n) { return available < n; };
  switch (type) {
    case PACKET_CHAR:
    case PACKET_BOOL:
    case PACKET_BOOL_CHAR: {
      uint8_t b;
      if (needs(1) || stream->Read(&b, 1) != 1) return 0;
      // For BOOL_CHAR every character but the digit 0 counts as true; BOOL passes the byte on as
      // it came.
      uint64_t v = type == PACKET_BOOL_CHAR ? (b != '0') : b;
      return MatchUnsigned(v, stream, fieldStart);
    }
    case PACKET_INT:
    case PACKET_UINT:
    case PACKET_INT_BE:
    case PACKET_UINT_BE: {
      // A width that cannot be read gives no match; answering 0 would wait for bytes that never
      // help.
      if (!IsIntegerWidth(width)) return -1;
      uint64_t v;
      if (needs(width / 8) || !ReadNumber(stream, width / 8, type == PACKET_INT_BE || type == PACKET_UINT_BE, v))
        return 0;
      // ReadNumber fills only the low bits: the three bytes FE FF FF of an INT24 give 0xFFFFFE,
      // which becomes -2 here.
      if (type == PACKET_INT || type == PACKET_INT_BE) return MatchSigned(SignExtend(v, width), stream, fieldStart);
      return MatchUnsigned(v, stream, fieldStart);
    }
    case PACKET_FLOAT:
    case PACKET_FLOAT_BE: {
      if (width != 32 && width != 64) return -1;
      uint64_t bits;
      if (needs(width / 8) || !ReadNumber(stream, width / 8, type == PACKET_FLOAT_BE, bits)) return 0;
      double d;
      if (width == 32) {
        uint32_t b32 = static_cast<uint32_t>(bits);
        float f;
        std::memcpy(&f, &b32, sizeof f);
        d = f;
      } else {
        std::memcpy(&d, &bits, sizeof d);
      }
      return MatchDouble(d);
    }
    case PACKET_HEX: {
      // A field without digits reads nothing and stands for the value 0. If the packet has no
      // other bytes either, MatchReceived treats the match as none.
      if (width <= 0) return MatchSigned(0, stream, fieldStart);
      if (!FitsReceiveBuffer(width)) return -1;
      if (needs(width)) return 0;
      uint64_t v = 0;
      for (int32_t i = 0; i < width; ++i) {
        uint8_t c;
        stream->Read(&c, 1);
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return -1;
        // Beyond 16 digits the earlier ones are shifted out, so the last 16 make the value.
        v = (v << 4) | static_cast<uint64_t>(digit);
      }
      return MatchSigned(SignExtend(v, 4 * width), stream, fieldStart);
    }
    case PACKET_DEC:
      return DecodeDecimal(stream);
    case PACKET_ANSI_STRING:
    case PACKET_UTF8_STRING:
    case PACKET_WIDE_STRING: {
      int64_t n = StringFieldBytes();
      if (!FitsReceiveBuffer(n)) return -1;
      if (needs(n)) return 0;
      stream->Seek(fieldStart + n, 0);
      return 1;
    }
    default:
      return -1;
  }
}

// ---- Item: texts -------------------------------------------------------------------------------

std::u16string DataPacket::Item::GetTypeName() const {
  switch (type) {
    case PACKET_CHAR: return u"CHAR";
    case PACKET_BOOL_CHAR: return u"BOOL_CHAR";
    case PACKET_BOOL: return u"BOOL";
    case PACKET_INT: return FormatString(u"INT%d", width);
    case PACKET_UINT: return FormatString(u"UINT%d", width);
    case PACKET_INT_BE: return FormatString(u"INT%d_BE", width);
    case PACKET_UINT_BE: return FormatString(u"UINT%d_BE", width);
    case PACKET_FLOAT: return FormatString(u"FLOAT%d", width);
    case PACKET_FLOAT_BE: return FormatString(u"FLOAT%d_BE", width);
    case PACKET_HEX: return FormatString(u"HEX%d", width);
    // A negative width means an automatic number of decimals and is not shown.
    case PACKET_DEC: return width < 0 ? std::u16string(u"DEC") : FormatString(u"DEC%d", width);
    case PACKET_ANSI_STRING: return u"ANSI_STRING";
    case PACKET_UTF8_STRING: return u"UTF8_STRING";
    case PACKET_WIDE_STRING: return u" WIDTH_STRING";
    default: return u"???";
  }
}

std::u16string DataPacket::Item::GetValueText() const {
  std::u16string result;
  switch (kind) {
    case PACKET_ARG_ANY:
      result = u"любой";
      break;
    case PACKET_ARG_CHECKSUM:
      result = u"CRC";
      break;
    case PACKET_ARG_LENGTH: {
      int32_t n = GetLengthOffset();
      // The sign is reversed for display because the offset is subtracted: 3 shows as minus 3, -3
      // as plus 3. Widening before the negation matters for INT32_MIN, whose positive twin does
      // not fit 32 bits.
      if (n > 0) result = FormatString(u"ДлинаСообщения - %d", n);
      else if (n < 0) result = FormatString(u"ДлинаСообщения + %lld", -static_cast<long long>(n));
      else result = u"ДлинаСообщения";
      break;
    }
    case PACKET_ARG_PORT: {
      int32_t index = GetPortIndex();
      if (!packet || !packet->owner) {
        result = FormatString(u"ВходВыход%d", index);
      } else if (packet->send) {
        if (index >= 0 && index < packet->owner->InputCount()) {
          const char16_t* name = packet->owner->inputs[index]->name;
          // An existing port without a name gives an empty text; only an index with no port behind
          // it, such as -1 after a deletion, falls back to the numbered form.
          result = name ? name : u"";
        } else {
          result = FormatString(u"Вх%d", index);
        }
      } else if (index >= 0 && index < packet->owner->OutputCount()) {
        const char16_t* name = packet->owner->outputs[index]->name;
        result = name ? name : u"";
      } else {
        result = FormatString(u"Вых%d", index);
      }
      break;
    }
    case PACKET_ARG_CONSTANT:
      switch (type) {
        case PACKET_CHAR:
          result = std::u16string(1, Cp1251ByteToWide(value[0]));
          break;
        case PACKET_BOOL_CHAR:
        case PACKET_BOOL:
          result = value[0] != 0 ? u"1" : u"0";
          break;
        case PACKET_ANSI_STRING:
          // Only a pointer is passed on, so the shown text ends at the first zero byte, although
          // the field sends all its bytes.
          result = QuotedText(TakeHeapText(Cp1251ToWide(text.c_str())));
          break;
        case PACKET_UTF8_STRING:
          result = QuotedText(TakeHeapText(Utf8ToWide(text.c_str())));
          break;
        case PACKET_WIDE_STRING:
          result = QuotedText(wideText);
          break;
        default: {
          ConstantLayout layout = LayoutOf(type, width);
          if (layout.form == Stored::None) {
            result = u"???";
          } else if (type == PACKET_FLOAT || type == PACKET_FLOAT_BE) {
            result = FloatConstantText(ConstantAsDouble(), layout.form == Stored::Float32);
          } else if (type == PACKET_DEC) {
            std::string digits = DecimalText(ConstantAsDouble(), width);
            result.assign(digits.begin(), digits.end());
          } else if ((type == PACKET_UINT || type == PACKET_UINT_BE) && width == 8) {
            // UINT8 constants are listed in hexadecimal, so 10 shows as 0x0A; HEX constants reach
            // the last branch and are listed in decimal.
            result = FormatString(u"0x%02X", static_cast<unsigned>(ConstantAsUInt()));
          } else if (layout.form == Stored::Signed) {
            result = FormatString(u"%lld", static_cast<long long>(ConstantAsInt()));
          } else {
            result = FormatString(u"%llu", static_cast<unsigned long long>(ConstantAsUInt()));
          }
        }
      }
      break;
    default:
      result = u"???";
  }
  if (result.size() > static_cast<size_t>(limits::kMaxValueTextChars)) result.resize(limits::kMaxValueTextChars);
  return result;
}

// ---- Item: record ------------------------------------------------------------------------------

bool DataPacket::Item::Save(CStream* stream) const {
  // These three come first because Load needs them to tell which form of data follows. The
  // last-seen value is run state and is not stored.
  if (!stream->WriteInt32(type) || !stream->WriteInt32(width) || !stream->WriteInt32(kind)) return false;
  if (OwnsText() && type == PACKET_WIDE_STRING) {
    if (!stream->WriteWString(wideText.c_str())) return false;
  } else if (OwnsText()) {
    if (!stream->WriteInt32(static_cast<int32_t>(text.size())) ||
        !stream->WriteAll(text.data(), static_cast<int64_t>(text.size())))
      return false;
  } else if (!stream->WriteAll(value, kValueBytes)) {
    // The whole area is written whatever the kind, so numeric, port, length and checksum items
    // have one record size apart from the comment.
    return false;
  }
  // An empty comment is written as a null string, which Load turns back into an empty one.
  return stream->WriteWString(comment.empty() ? nullptr : comment.c_str());
}

bool DataPacket::Item::Load(CStream* stream) {
  if (!stream->ReadInt32(type) || !stream->ReadInt32(width) || !stream->ReadInt32(kind)) return false;
  // Clearing first keeps the previous contents from surviving in an item that is loaded again.
  std::memset(value, 0, sizeof value);
  text.clear();
  wideText.clear();
  if (OwnsText() && type == PACKET_WIDE_STRING) {
    char16_t* units = nullptr;
    if (!stream->ReadWString(units)) return false;
    // The read may leave a null pointer, which must not be assigned to the string; the buffer is
    // the caller's to free.
    wideText = units ? units : u"";
    std::free(units);
  } else if (OwnsText()) {
    // The bytes are kept as they are (a zero byte inside is part of the field).
    int32_t count = 0;
    // The count is held against the bytes left before the resize, so a damaged record cannot ask
    // for up to 2 GB of memory.
    if (!stream->ReadInt32(count) || count < 0 || count > stream->GetRemaining()) return false;
    text.resize(static_cast<size_t>(count));
    if (!stream->ReadAll(&text[0], count)) return false;
  } else if (!stream->ReadAll(value, kValueBytes)) {
    return false;
  }
  char16_t* note = nullptr;
  if (!stream->ReadWString(note)) return false;
  comment = note ? note : u"";
  std::free(note);
  return true;
}

// ---- Packet ------------------------------------------------------------------------------------

DataPacket::DataPacket(bool sendPacket, blk::CommunicationBlock* block) : send(sendPacket), owner(block) {}

DataPacket::~DataPacket() { DeleteItems(); }

// Each delete moves firstItem on, because the item's destructor unlinks it; without that the loop
// would delete the same item again.
void DataPacket::DeleteItems() {
  while (firstItem) delete firstItem;
}

// Walking the links instead of the items lets the head and an inner item be removed by the same
// assignment. An item that is not in the list leaves the list unchanged.
void DataPacket::Unlink(Item* item) {
  Item** link = &firstItem;
  while (*link && *link != item) link = &(*link)->next;
  if (*link) *link = item->next;
  item->next = nullptr;
}

// A null predecessor puts the item at the head. The item takes over the old link before the link
// is redirected, or the rest of the list would be lost.
void DataPacket::LinkAfter(Item* before, Item* item) {
  Item** link = before ? &before->next : &firstItem;
  item->next = *link;
  *link = item;
}

int32_t DataPacket::ItemCount() const {
  int32_t n = 0;
  for (Item* item = firstItem; item; item = item->next) ++n;
  return n;
}

// A negative index or one past the end gives null, which SwapItems and DeleteItem use as their
// range check.
DataPacket::Item* DataPacket::ItemAt(int32_t index) const {
  if (index < 0) return nullptr;
  Item* item = firstItem;
  while (item && index-- > 0) item = item->next;
  return item;
}

// An index this large runs to the end of the list, where the walk in InsertItem stops by itself.
DataPacket::Item* DataPacket::AddItem() { return InsertItem(INT32_MAX); }

DataPacket::Item* DataPacket::InsertItem(int32_t index) {
  Item* item = new (std::nothrow) Item(this);
  if (!item) return nullptr;
  Item* before = nullptr;
  // In a list a, b, c the index 2 starts at a, steps once to b and links the new item after it, so
  // it becomes number 2. An index of 0 or less inserts at the head, one past the end appends, and
  // an empty list leaves the predecessor null.
  if (index > 0) {
    before = firstItem;
    while (before && before->next && --index > 0) before = before->next;
  }
  LinkAfter(before, item);
  return item;
}

// The items keep their places and addresses, so a pointer to one of them shows the other's
// contents afterwards. A new content field of Item has to be added to this list of swaps.
bool DataPacket::SwapItems(int32_t a, int32_t b) {
  Item* first = ItemAt(a);
  Item* second = ItemAt(b);
  if (!first || !second) return false;
  // The contents change places, each owned text with its own item.
  std::swap(first->type, second->type);
  std::swap(first->width, second->width);
  std::swap(first->kind, second->kind);
  std::swap(first->value, second->value);
  first->text.swap(second->text);
  first->wideText.swap(second->wideText);
  first->comment.swap(second->comment);
  // The last value seen goes with the port reference; otherwise a packet sent on change would
  // compare one port with another's old value.
  std::swap(first->lastSeen, second->lastSeen);
  return true;
}

bool DataPacket::DeleteItem(int32_t index) {
  Item* item = ItemAt(index);
  if (!item) return false;
  delete item;
  return true;
}

// Send packets refer to the block's inputs and receive packets to its outputs, the same rule that
// PortValue applies.
int32_t DataPacket::PortCount() const {
  if (!owner) return 0;
  return send ? owner->InputCount() : owner->OutputCount();
}

// A length sent as decimal text is part of the message it measures, so its digits change the value
// they show. Everything else is summed once, then the texts are refitted until the total repeats.
// With 9 other bytes and one length without decimals or offset, 10 takes two digits and gives 11,
// which also takes two, so 11 stands.
int64_t DataPacket::GetMessageLength() const {
  int64_t fixed = 0;
  int decimalLengths = 0;
  for (Item* item = firstItem; item; item = item->next) {
    // Asking such an item for its encoded size would call this method again without end.
    if (item->type == PACKET_DEC && item->kind == PACKET_ARG_LENGTH) ++decimalLengths;
    else fixed += item->GetEncodedSize();
  }
  if (decimalLengths == 0) return fixed;
  // The first guess is one character per decimal length.
  int64_t total = fixed + decimalLengths;
  // The rounds are limited because the total may never settle. With 8 other bytes and an offset of
  // 10, a total of 9 shows -1 and gives 10, while 10 shows 0 and gives 9 again.
  for (int round = 0; round < limits::kMessageLengthRounds; ++round) {
    int64_t next = fixed;
    for (Item* item = firstItem; item; item = item->next)
      if (item->type == PACKET_DEC && item->kind == PACKET_ARG_LENGTH)
        next += static_cast<int64_t>(DecimalText(static_cast<double>(total - item->GetLengthOffset()), item->width).size());
    if (next == total) break;
    total = next;
  }
  return total;
}

bool DataPacket::Encode(CMemoryStream* stream) const {
  // List order is the byte order of the message, and each checksum sees just the fields written
  // before it.
  for (Item* item = firstItem; item; item = item->next)
    if (!item->Encode(stream)) return false;
  return true;
}

bool DataPacket::Save(CStream* stream) const {
  // The send timer and the previous sync value belong to a run and are left out; the block's Reset
  // sets them. Load reads the fields in this same order.
  if (!stream->WriteWString(name.empty() ? nullptr : name.c_str()) || !stream->WriteInt32(mode) ||
      !stream->WriteDouble(interval) || !stream->WriteInt32(syncIndex) || !stream->WriteInt32(ItemCount()))
    return false;
  for (Item* item = firstItem; item; item = item->next)
    if (!item->Save(stream)) return false;
  return true;
}

bool DataPacket::Load(CStream* stream) {
  // Loading replaces the items, so a packet that already has some does not end up with both sets.
  DeleteItems();
  char16_t* stored = nullptr;
  if (!stream->ReadWString(stored)) return false;
  name = stored ? stored : u"";
  std::free(stored);
  int32_t count = 0;
  // The mode and the sync index are taken unchecked: the block tests the index against its ports
  // at each use and never sends a packet with an unknown mode.
  if (!stream->ReadInt32(mode) || !stream->ReadDouble(interval) || !stream->ReadInt32(syncIndex) ||
      !stream->ReadInt32(count))
    return false;
  // An interval no field shows or takes ("inf", "nan") is damage: "nan" would send at every step.
  if (!std::isfinite(interval)) return false;
  // Each item takes a minimum number of bytes, so a count the rest of the stream cannot hold is
  // refused before anything is allocated.
  if (count < 0 || count > stream->GetRemaining() / limits::kItemRecordMinBytes) return false;
  Item* last = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    Item* item = new (std::nothrow) Item(this);
    if (!item) return false;
    // Linked before it is read, so a failed item only has to be deleted and its destructor unlinks
    // it; the items read before it stay in the packet.
    LinkAfter(last, item);
    if (!item->Load(stream)) {
      delete item;
      return false;
    }
    // Remembering the last item appends in order without walking the list for each one.
    last = item;
  }
  return true;
}
