/*
 * Turns a packet item into editable texts and selections, and turns those back into the item.
 * OpenPacketItem copies the item into a PacketItemEdit; ChooseType, ChooseWidth and SetHexView
 * then change that copy, and ApplyPacketItem writes it back, so the item stays as it was until
 * then. An integer has two texts, decimal and hexadecimal, and asHex says which one counts. The
 * free functions hold the rules by type and width: the width lists, the ranges, and the reading
 * and writing of numbers. The edit's methods look these up from the current type and width, so
 * both have to be set before a value is read or converted.
 */
#include "comm/packet_item_edit.h"

#include <cmath>
#include <limits>

#include "comm/communication_block.h"
#include "model/ports.h"
#include "model/format.h"
#include "model/text.h"
#include "model/typed_characters.h"
#include "model/typed_hex.h"
#include "model/typed_number.h"

namespace {

bool IsIntegerFamily(int32_t type) {
  return type == PACKET_INT || type == PACKET_UINT || type == PACKET_INT_BE || type == PACKET_UINT_BE;
}
bool IsSignedInteger(int32_t type) { return type == PACKET_INT || type == PACKET_INT_BE; }
bool IsFloat(int32_t type) { return type == PACKET_FLOAT || type == PACKET_FLOAT_BE; }
// A FLOAT32 constant: its field need only name its single.
bool IsSingle(int32_t type, int32_t width) { return IsFloat(type) && width == 32; }
bool IsText(int32_t type) {
  return type == PACKET_ANSI_STRING || type == PACKET_UTF8_STRING || type == PACKET_WIDE_STRING;
}

// Bits of an integer width; a HEX width counts 4 bits a digit.
int BitsOf(int32_t type, int32_t width) { return type == PACKET_HEX ? width * 4 : width; }

// Reads the low `bits` bits as two's complement; `bits` must be 1 to 64. For 0xFB in 8 bits the
// sign is 0x80: 0xFB ^ 0x80 is 0x7B, and less 0x80 that is -5. With 64 bits `sign << 1` wraps to
// 0, and less 1 it gives the full mask, so that width needs no case of its own.
int64_t SignExtend(uint64_t value, int bits) {
  uint64_t sign = uint64_t{1} << (bits - 1);
  uint64_t low = value & ((sign << 1) - 1);
  return static_cast<int64_t>((low ^ sign) - sign);
}

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string Formatted(const char* format, unsigned long long value) {
  char buffer[32];
  FormatTextA(buffer, sizeof buffer, format, value);
  return Ascii(buffer);
}

// The buffer holds the longest result, the 20 characters of -9223372036854775808, with room for
// the terminator.
std::u16string DecimalText(int64_t value) {
  char buffer[32];
  FormatTextA(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  return Ascii(buffer);
}

// The item's value area as a little-endian number.
uint64_t RawBits(const DataPacket::Item& item) {
  uint64_t bits = 0;
  // Starting from value[7] leaves value[0] in the lowest byte, whatever the byte order of the
  // machine.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | item.value[i];
  return bits;
}

int32_t ClampToInt32(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// Gives -1 when the list has no such width, so a caller has to pick a fallback before using the
// result as an index.
int EntryOfWidth(const std::vector<PacketWidthEntry>& entries, int32_t width) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].width == width) return static_cast<int>(i);
  return -1;
}

std::u16string FromCp1251(const std::string& bytes) {
  std::u16string text;
  // The cast matters where char is signed: a byte above 0x7F would otherwise be passed on as a
  // negative number.
  for (char byte : bytes) text += Cp1251ByteToWide(static_cast<unsigned char>(byte));
  return text;
}

}  // namespace

// The order of the entries is part of the contract: PacketItemEdit keeps an index into this list,
// and ChooseType relies on FLOAT64 being at 1 and DEC5 at 5. A type without a choice of width gets
// an empty list, which Width and ChooseType test for.
std::vector<PacketWidthEntry> PacketWidthEntries(int32_t type) {
  std::vector<PacketWidthEntry> entries;
  auto add = [&](const char* format, int32_t shown, int32_t width) {
    char buffer[32];
    FormatTextA(buffer, sizeof buffer, format, shown);
    entries.push_back({Ascii(buffer), width});
  };
  static const char* const kIntegerFormats[] = {"INT%d", "UINT%d", "INT%d_BE", "UINT%d_BE"};
  if (IsIntegerFamily(type)) {
    // The subtraction picks the format, so the four integer constants must stay consecutive and in
    // the order of kIntegerFormats.
    for (int32_t bits : {8, 16, 24, 32, 64}) add(kIntegerFormats[type - PACKET_INT], bits, bits);
  } else if (IsFloat(type)) {
    const char* format = type == PACKET_FLOAT ? "FLOAT%d" : "FLOAT%d_BE";
    add(format, 32, 32);
    add(format, 64, 64);
  } else if (type == PACKET_HEX) {
    for (int32_t digits : {2, 4, 6, 8, 16}) add("HEX%d", digits, digits);
  } else if (type == PACKET_DEC) {
    // This entry takes index 0 with width -1, which puts DECn at index n.
    entries.push_back({u"DEC (float)", -1});
    for (int32_t decimals = 1; decimals <= 20; ++decimals) add("DEC%d", decimals, decimals);
  }
  return entries;
}

// A range of 0 to 0 means no limit, not that zero is the one value allowed.
int64_t PacketIntLimits::Clamp(int64_t v) const {
  if (minimum == 0 && maximum == 0) return v;
  return v < minimum ? minimum : v > maximum ? maximum : v;
}

// The range of values an item of this type and width holds, as opposed to what the decimal view
// accepts. INT16 shares the range of INT8 because its constant is held as one signed byte. Widths
// without a range here get the empty one, which Clamp treats as unlimited.
PacketIntLimits PacketKeptLimits(int32_t type, int32_t width) {
  if (IsSignedInteger(type)) {
    if (width == 8 || width == 16) return {-128, 127};
    if (width == 24) return {-8388608, 8388607};
    return {};
  }
  if (type == PACKET_UINT || type == PACKET_UINT_BE) {
    if (width == 8) return {0, 255};
    if (width == 16) return {0, 65535};
    if (width == 24) return {0, 16777215};
    return {};
  }
  // A HEX field writes its digits, unsigned: -5 would go out as the digits of 251.
  if (type == PACKET_HEX) {
    if (width == 2) return {0, 255};
    if (width == 4) return {0, 65535};
    if (width == 6) return {0, 16777215};
  }
  return {};
}

// Narrower than PacketKeptLimits for unsigned 32-bit values: the decimal view stops at 2147483647,
// while the hexadecimal view reaches FFFFFFFF. A typed 3000000000 therefore becomes 2147483647 in
// a UINT32.
PacketIntLimits PacketDecimalLimits(int32_t type, int32_t width) {
  const bool unsigned32 = ((type == PACKET_UINT || type == PACKET_UINT_BE) && width == 32) ||
                          (type == PACKET_HEX && width == 8);
  if (unsigned32) return {0, std::numeric_limits<int32_t>::max()};
  return PacketKeptLimits(type, width);
}

// 0.0 means no limit, which is how RealValue reads it for every type but the 32-bit floats.
double PacketRealLimit(int32_t type, int32_t width) {
  return (IsFloat(type) && width == 32) ? static_cast<double>(std::numeric_limits<float>::max()) : 0.0;
}

bool PacketWantsHexView(int32_t type, int32_t width) {
  return type == PACKET_HEX || (IsIntegerFamily(type) && width == 64);
}

// These are the 64-bit widths. The decimal view works in 32-bit ranges and could not show such a
// value whole, so SetHexView declines to leave the hexadecimal one.
bool PacketHexViewLocked(int32_t type, int32_t width) {
  return (type == PACKET_HEX && width == 16) || (IsIntegerFamily(type) && width == 64);
}

bool PacketKindLocked(int32_t type) { return type < 0 || type == PACKET_CHAR || IsText(type); }

// The ranges compare enumerators, so the order of the CHECKSUM_ constants decides which fields a
// method has. A method inserted between the ends of a range joins it.
PacketChecksumFields PacketChecksumFieldsOf(int32_t method) {
  if (method >= CHECKSUM_CRC8_POLY && method <= CHECKSUM_CRC32_POLY) return {true, true, true};
  bool initial = method == CHECKSUM_XOR || (method >= CHECKSUM_SUM && method <= CHECKSUM_DIFFERENCE_INVERTED);
  return {initial, false, false};
}

// Skips leading blanks, takes one sign and reads digits up to the first other character: "1FZ"
// gives 0x1F and a text without digits 0. A minus gives the two's complement in 64 bits, so "-5"
// is FFFFFFFFFFFFFFFB. More than 64 significant bits give all ones, whatever the sign.
uint64_t GetHexValue(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                : c >= u'a' && c <= u'f' ? c - u'a' + 10
                : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                         : -1;
    if (digit < 0) break;
    // Tested before the shift: a bit set in the top four is about to be pushed out. Leading zeros
    // do not count, so a long text of them is no overflow.
    if (value >> 60) overflow = true;
    value = (value << 4) | static_cast<uint64_t>(digit);
  }
  if (overflow) return std::numeric_limits<uint64_t>::max();
  return negative ? uint64_t{0} - value : value;
}

// `number` stays false for a text that is no number; `limited` says that the value differs from
// what was typed and the field should show the corrected one. Out-of-range input goes to the
// nearest end rather than losing its high digits: "1FF" in a UINT8 gives 255.
PacketHexReading ReadPacketHexView(int32_t type, int32_t width, const std::u16string& text) {
  PacketHexReading reading;
  const TypedHex read = ReadTypedHex(text.c_str());
  if (read.kind == TypedNumberKind::kNotANumber) return reading;
  reading.number = true;
  int bits = BitsOf(type, width);
  // A width that gives no usable bit count, such as the -1 of "DEC (float)", is read as 64 bits,
  // which keeps the shifts below in range.
  if (bits <= 0 || bits > 64) bits = 64;
  const bool isSigned = IsSignedInteger(type);
  uint64_t pattern = 0;
  if (!isSigned && read.negative && read.magnitude != 0) {
    // An unsigned item has no negative value: its digits would be the two's complement of the
    // number ("-5" the 251 of "FB"), where the decimal view takes 0.
    reading.limited = true;
  } else if (read.FitsBits(bits, &pattern)) {
    reading.value = isSigned ? SignExtend(pattern, bits) : static_cast<int64_t>(pattern);
  } else {
    reading.limited = true;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case. In 8 bits `all` is 255;
    // a signed item then gets 255 >> 1 = 127 at the top and the sign bit alone, extended to -128,
    // at the bottom.
    const uint64_t all = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    if (isSigned) {
      reading.value = read.negative ? SignExtend(uint64_t{1} << (bits - 1), bits) : static_cast<int64_t>(all >> 1);
    } else {
      reading.value = read.negative ? 0 : static_cast<int64_t>(all);
    }
  }
  // The kept range can be narrower than the bits. "1234" is 4660 and fits the 16 bits of an INT16,
  // yet the item keeps 127, so the reading is marked as limited here.
  const int64_t kept = PacketKeptLimits(type, width).Clamp(reading.value);
  if (kept != reading.value) reading.limited = true;
  reading.value = kept;
  return reading;
}

// Any method outside the 8-bit range and the two named CRCs gets 32 bits.
int PacketChecksumFieldBits(int32_t method) {
  if ((method >= CHECKSUM_XOR && method <= CHECKSUM_DIFFERENCE_INVERTED) || method == CHECKSUM_CRC8_POLY) return 8;
  return method == CHECKSUM_CRC16_POLY ? 16 : 32;
}

// Keeps the low bits of a value that is too long, where ReadPacketHexView goes to the end of the
// range: "123" for an 8-bit method gives 23, not FF. A negative number is marked as limited and
// leaves the value at its default.
PacketHexReading ReadPacketChecksumField(int32_t method, const std::u16string& text) {
  PacketHexReading reading;
  const TypedHex read = ReadTypedHex(text.c_str());
  if (read.kind == TypedNumberKind::kNotANumber) return reading;
  reading.number = true;
  if (read.negative && read.magnitude != 0) {
    reading.limited = true;
    return reading;
  }
  const int bits = PacketChecksumFieldBits(method);
  // At most 32 bits are asked for here, so the shift needs no case for 64.
  const uint64_t kept = read.magnitude & ((uint64_t{1} << bits) - 1);
  // Overflow is tested on its own, so a text too long for 64 bits counts as limited whatever its
  // remaining bits compare to.
  reading.limited = read.kind == TypedNumberKind::kOverflow || kept != read.magnitude;
  reading.value = static_cast<int64_t>(kept);
  return reading;
}

std::u16string PacketChecksumFieldText(int64_t value) { return Formatted("%llX", static_cast<uint64_t>(value)); }

// Reads the leading decimal number of a text: blanks, one sign, then digits up to the first other
// character. "12ab" gives 12, and a text without digits gives 0, so the caller cannot tell an
// empty field from a zero.
int64_t ReadPacketInteger(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // The negative side reaches one further than the positive: 9223372036854775808 against
  // 9223372036854775807.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - u'0');
    if (value > limit) {
      value = limit;
      while (i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') ++i;
    }
  }
  // Negating while still unsigned avoids signed overflow for the magnitude 2^63, which has no
  // positive int64_t.
  return negative ? static_cast<int64_t>(uint64_t{0} - value) : static_cast<int64_t>(value);
}

// The masks cut the sign extension off, so -5 in an INT8 shows as "FB" and not as sixteen digits.
// Types that are neither integers nor HEX give an empty text.
std::u16string PacketHexText(int32_t type, int32_t width, int64_t value) {
  if (!IsIntegerFamily(type) && type != PACKET_HEX) return u"";
  uint64_t v = static_cast<uint64_t>(value);
  switch (BitsOf(type, width)) {
    case 8: return Formatted("%02llX", v & 0xFF);
    case 16: return Formatted("%04llX", v & 0xFFFF);
    case 24: return Formatted("%06llX", v & 0xFFFFFF);
    default: return Formatted("%08llX", v & 0xFFFFFFFF);
  }
}

// The text of the hexadecimal view, with all 16 digits for a 64-bit width; PacketHexText writes
// narrower ones.
std::u16string PacketHexViewText(int32_t type, int32_t width, int64_t value) {
  if (BitsOf(type, width) == 64) return Formatted("%016llX", static_cast<uint64_t>(value));
  return PacketHexText(type, width, value);
}

// Takes the low bits of the pattern and reads them by the type's sign: FB is -5 for an INT8 and
// 251 for a UINT8. Widths other than 8, 16 and 24 bits use the low 32, so a 64-bit value would not
// come through whole; SetHexView stops at the lock before it gets here with one.
int64_t PacketDecimalFromHex(int32_t type, int32_t width, uint64_t value) {
  int bits = BitsOf(type, width);
  if (IsSignedInteger(type)) {
    if (bits == 8 || bits == 16 || bits == 24) return SignExtend(value, bits);
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  if (bits == 8 || bits == 16 || bits == 24) return static_cast<int64_t>(value & ((uint64_t{1} << bits) - 1));
  return static_cast<int64_t>(value & 0xFFFFFFFF);
}

// A packet that is sent takes its values from the block's inputs, a received one delivers to its
// outputs. The fixed ports at the front are left out, but `index` still counts from the block's
// first port, so it differs from the position in this list. A packet without an owner has no
// choices.
std::vector<PacketPortChoice> PacketPortChoices(const DataPacket& packet) {
  std::vector<PacketPortChoice> choices;
  const blk::CommunicationBlock* block = packet.owner;
  if (!block) return choices;
  if (packet.send) {
    for (int32_t i = block->fixedInputs; i < block->InputCount(); ++i)
      choices.push_back({i, block->inputs[i]->name ? block->inputs[i]->name : u""});
  } else {
    for (int32_t i = block->fixedOutputs; i < block->OutputCount(); ++i)
      choices.push_back({i, block->outputs[i]->name ? block->outputs[i]->name : u""});
  }
  return choices;
}

// ---- The edit ------------------------------------------------------------------------------------

int32_t PacketItemEdit::Width() const {
  // The width follows from the type and widthIndex together. Types without a width list keep the
  // item's own width, and an index outside the list stands for its first entry.
  std::vector<PacketWidthEntry> entries = PacketWidthEntries(type);
  if (entries.empty()) return storedWidth;
  if (widthIndex < 0 || widthIndex >= static_cast<int32_t>(entries.size())) return entries[0].width;
  return entries[static_cast<size_t>(widthIndex)].width;
}

// The kind decides first; the type matters within a constant, and a type below 0 shows no panel
// whatever the kind.
PacketValuePanel PacketItemEdit::Panel() const {
  if (type < 0) return PacketValuePanel::None;
  switch (kind) {
    case PACKET_ARG_CONSTANT:
      if (type == PACKET_CHAR) return PacketValuePanel::Character;
      if (type == PACKET_BOOL_CHAR || type == PACKET_BOOL) return PacketValuePanel::Truth;
      if (IsIntegerFamily(type) || type == PACKET_HEX) return PacketValuePanel::Integer;
      // A DEC value is a double whatever its decimals: it is edited as one.
      if (IsFloat(type) || type == PACKET_DEC) return PacketValuePanel::Real;
      if (IsText(type)) return PacketValuePanel::Text;
      return PacketValuePanel::None;
    case PACKET_ARG_PORT: return PacketValuePanel::Port;
    case PACKET_ARG_LENGTH: return PacketValuePanel::Length;
    case PACKET_ARG_CHECKSUM: return PacketValuePanel::Checksum;
    default: return PacketValuePanel::None;
  }
}

// Goes back to the stored width when the new type belongs to the same family as the stored one,
// else to the family's default. An item stored as UINT16 that is switched to INT_BE becomes
// INT16_BE, while one stored as FLOAT32 starts at INT8_BE. Because it compares with the stored
// type and not the previous choice, passing through other types loses nothing.
void PacketItemEdit::ChooseType(int32_t newType) {
  type = newType;
  // Characters and texts can be constants alone, so any other kind is dropped here before the
  // panel is worked out.
  if (PacketKindLocked(type)) kind = PACKET_ARG_CONSTANT;
  std::vector<PacketWidthEntry> entries = PacketWidthEntries(type);
  if (entries.empty()) return;  // the list keeps its entries; the item keeps its width
  int index = 0;
  if (IsIntegerFamily(type)) {
    if (IsIntegerFamily(storedType)) index = EntryOfWidth(entries, storedWidth);
  } else if (IsFloat(type)) {
    index = IsFloat(storedType) && storedWidth == 64 ? 1 : 0;
  } else if (type == PACKET_HEX) {
    if (storedType == PACKET_HEX) index = EntryOfWidth(entries, storedWidth);
  } else if (type == PACKET_DEC) {
    index = storedType == PACKET_DEC ? EntryOfWidth(entries, storedWidth) : -1;
    if (index < 0) index = 5;  // "DEC5"
  }
  // A stored width that the list lacks falls back to the first entry. `type` has to be set by now,
  // since ChooseWidth consults it for the view.
  ChooseWidth(index < 0 ? 0 : index);
}

// Switches the hexadecimal view on where the width wants it but does not switch it off again:
// going from INT64 to INT8 leaves the view and its text alone. A text that is then too long is cut
// back by ShowKeptValues.
void PacketItemEdit::ChooseWidth(int32_t index) {
  widthIndex = index;
  if (PacketWantsHexView(type, Width())) SetHexView(true);
}

// Changes the view and converts the text into it. A refused switch leaves both the view and the
// texts untouched. kDone does not prove that the view changed: a locked width returns it with
// asHex still true, so read asHex afterwards.
PacketHexSwitch PacketItemEdit::SetHexView(bool on) {
  if (on == asHex) return PacketHexSwitch::kDone;
  if (on) {
    hexText = PacketHexText(type, Width(), DecimalValue());
    asHex = true;
    return PacketHexSwitch::kDone;
  }
  if (PacketHexViewLocked(type, Width())) return PacketHexSwitch::kDone;
  const PacketHexReading read = ReadPacketHexView(type, Width(), hexText);
  if (!read.number) return PacketHexSwitch::kNotANumber;
  const int64_t decimal = PacketDecimalFromHex(type, Width(), static_cast<uint64_t>(read.value));
  // Refuses instead of limiting, so that a change of view does not alter the value. A UINT32 of
  // FFFFFFFF is 4294967295, beyond 2147483647, and stays in hexadecimal.
  if (DecimalViewLimits().Clamp(decimal) != decimal) return PacketHexSwitch::kBeyondDecimal;
  decimalText = DecimalText(decimal);
  asHex = false;
  return PacketHexSwitch::kDone;
}

// Where the type sets no range of its own, the decimal view still has one, that of int32_t.
PacketIntLimits PacketItemEdit::DecimalViewLimits() const {
  const PacketIntLimits limits = DecimalLimits();
  if (limits.minimum != 0 || limits.maximum != 0) return limits;
  return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
}

int64_t PacketItemEdit::DecimalValue() const { return DecimalLimits().Clamp(ReadPacketInteger(decimalText)); }

// While the text is the one shown at opening, the stored double itself is returned. Parsing the
// text instead could change digits that the formatting had rounded off.
double PacketItemEdit::ShownReal() const {
  return realText == realShownText ? realValue : ParseDouble(realText.c_str(), 0.0);
}

// For a FLOAT32 a typed 1e39 becomes the largest float, about 3.4e38.
double PacketItemEdit::RealValue() const {
  // A value the width cannot keep is limited to what it keeps; an infinity the item held stays.
  const double value = ShownReal();
  const double limit = PacketRealLimit(type, Width());
  if (limit > 0 && std::isfinite(value) && value > limit) return limit;
  if (limit > 0 && std::isfinite(value) && value < -limit) return -limit;
  return value;
}

// Rewrites a text when the value it stands for was limited, and leaves others as typed: "007"
// stays, while "300" in a UINT8 becomes "255".
void PacketItemEdit::ShowKeptValues() {
  const int64_t kept = DecimalValue();
  if (kept != ReadPacketInteger(decimalText)) decimalText = DecimalText(kept);
  if (asHex && Panel() == PacketValuePanel::Integer) {
    const PacketHexReading hex = ReadPacketHexView(type, Width(), hexText);
    if (hex.limited) hexText = PacketHexViewText(type, Width(), hex.value);
  }
  const double real = RealValue();
  // NaN compares unequal to itself, so without the isfinite test an untouched NaN would have its
  // text rewritten.
  if (real != ShownReal() && std::isfinite(real)) {
    char16_t buffer[kNumberBufferSize];
    realText = FormatFieldNumber(real, buffer, IsSingle(type, Width()));
  }
}

// Fills the edit from the item, leaving the fields that the kind does not use at their defaults. A
// type out of range becomes -1 and an unknown kind becomes PACKET_ARG_ANY. An item outside a
// packet is treated as one being sent.
PacketItemEdit OpenPacketItem(const DataPacket::Item& item) {
  PacketItemEdit edit;
  edit.send = item.packet ? item.packet->send : true;
  edit.storedType = item.type;
  edit.storedWidth = item.width;
  // Limited while still 64 bits wide, since the cast would otherwise cut a large offset to an
  // unrelated number.
  edit.ownOffset = static_cast<int32_t>(std::min<int64_t>(item.GetOffset(), std::numeric_limits<int32_t>::max()));
  edit.type = item.type >= PACKET_CHAR && item.type <= PACKET_WIDE_STRING ? item.type : -1;
  edit.kind = item.kind >= PACKET_ARG_ANY && item.kind <= PACKET_ARG_CHECKSUM ? item.kind : PACKET_ARG_ANY;
  const bool constant = item.kind == PACKET_ARG_CONSTANT;
  const uint64_t raw = RawBits(item);
  if (constant && item.type == PACKET_CHAR) edit.character = std::u16string(1, Cp1251ByteToWide(item.value[0]));
  if (constant && (item.type == PACKET_BOOL_CHAR || item.type == PACKET_BOOL)) edit.truth = item.value[0] != 0;
  if (constant && (IsIntegerFamily(item.type) || item.type == PACKET_HEX)) {
    int bits = BitsOf(item.type, item.width);
    // Set here in full: ChooseType at the end asks for the hexadecimal view, and finding it
    // already on, it leaves these 16 digits alone. Otherwise they would be rebuilt from
    // decimalText, which is not filled for this width.
    if (bits == 64) {
      edit.hexText = Formatted("%016llX", raw);
      edit.asHex = true;
    } else if (IsSignedInteger(item.type)) {
      // An INT16 constant is held as one signed byte.
      int64_t v = bits <= 16 ? SignExtend(raw, 8) : SignExtend(raw, 32);
      edit.decimalText = DecimalText(v);
    } else {
      // `bits` is passed as the width of a PACKET_UINT because a HEX width would be multiplied by
      // four once more in BitsOf.
      const int64_t v = PacketDecimalFromHex(PACKET_UINT, bits, raw);
      edit.decimalText = DecimalText(v);
      // A value beyond what the decimal field takes opens in the view that shows it whole.
      if (PacketDecimalLimits(item.type, item.width).Clamp(v) != v) {
        // A UINT32 of 4000000000 is past 2147483647 and opens as "EE6B2800".
        edit.hexText = PacketHexViewText(item.type, item.width, v);
        edit.asHex = true;
      }
    }
  }
  if (constant && (IsFloat(item.type) || item.type == PACKET_DEC)) {
    edit.realValue = item.GetValueAsDouble(nullptr);
    char16_t buffer[kNumberBufferSize];
    // Both texts start out equal, which is how ShownReal knows that the value has not been edited.
    edit.realShownText = edit.realText = FormatFieldNumber(edit.realValue, buffer, IsSingle(item.type, item.width));
  }
  if (constant && item.type == PACKET_ANSI_STRING) edit.text = FromCp1251(item.text);
  if (constant && item.type == PACKET_UTF8_STRING) edit.text = TakeHeapText(Utf8ToWide(item.text.c_str()));
  if (constant && item.type == PACKET_WIDE_STRING) edit.text = item.wideText;
  if (item.kind == PACKET_ARG_PORT && item.packet) {
    // The port is taken over if the block still offers it; otherwise the edit keeps its default
    // port.
    for (const PacketPortChoice& choice : PacketPortChoices(*item.packet))
      if (choice.index == item.GetPortIndex()) edit.port = choice.index;
  }
  if (item.kind == PACKET_ARG_LENGTH) edit.lengthText = DecimalText(item.GetLengthOffset());
  if (item.kind == PACKET_ARG_CHECKSUM) {
    ChecksumParams params = item.GetChecksum();
    edit.startOffsetText = DecimalText(params.startOffset);
    edit.method = params.kind >= 0 && params.kind < CHECKSUM_KIND_COUNT ? params.kind : CHECKSUM_XOR;
    edit.initialText = Formatted("%llX", params.initial);
    edit.polynomialText = Formatted("%llX", params.polynomial);
    edit.reflected = (params.flags & CHECKSUM_REFLECTED) != 0;
    edit.inverted = (params.flags & CHECKSUM_INVERTED) != 0;
  }
  edit.comment = item.comment;
  // Comes last because it may turn on the hexadecimal view, and that builds hexText from the
  // decimalText filled above. It also finds the widthIndex for the stored width.
  if (edit.type >= 0) edit.ChooseType(edit.type);
  return edit;
}

// Writes the edit into the item. Numbers are limited on the way without any report, and characters
// that CP1251 lacks are the business of PacketTextRefusal, to be asked beforehand.
void ApplyPacketItem(const PacketItemEdit& edit, DataPacket::Item& item) {
  const int32_t width = edit.Width();
  // SetType drops a text the item no longer owns; each setter below clears the value area.
  item.SetType(edit.type, width);
  item.comment = edit.comment;
  switch (edit.kind) {
    case PACKET_ARG_PORT: item.SetPort(edit.port); return;
    case PACKET_ARG_LENGTH: item.SetLength(ClampToInt32(ReadPacketInteger(edit.lengthText))); return;
    case PACKET_ARG_CHECKSUM: {
      ChecksumParams params;
      params.kind = edit.method;
      // The first clamp applies the edit's own range, the second makes the cast to 32 bits safe
      // from wrapping.
      params.startOffset = ClampToInt32(edit.StartOffsetLimits().Clamp(ReadPacketInteger(edit.startOffsetText)));
      // Keeps the low 32 bits of what was read: "123456789" is stored as 23456789.
      params.initial = static_cast<uint32_t>(GetHexValue(edit.initialText));
      params.polynomial = static_cast<uint32_t>(GetHexValue(edit.polynomialText));
      params.flags = static_cast<uint8_t>((edit.reflected ? CHECKSUM_REFLECTED : 0) | (edit.inverted ? CHECKSUM_INVERTED : 0));
      item.SetChecksum(params);
      return;
    }
    case PACKET_ARG_CONSTANT: break;
    default: item.SetAny(); return;
  }
  const int32_t type = edit.type;
  if (type == PACKET_CHAR) {
    item.SetConstantChar(edit.character.empty() ? u'\0' : edit.character[0]);
  } else if (type == PACKET_BOOL_CHAR || type == PACKET_BOOL) {
    item.SetConstantInt(edit.truth ? 1 : 0);
  } else if (IsIntegerFamily(type) || type == PACKET_HEX) {
    // Only the text of the current view counts. The other may be out of date, because
    // SetHexView(true) leaves decimalText as it was and later typing changes one of them.
    int64_t v = edit.asHex ? ReadPacketHexView(type, width, edit.hexText).value : edit.DecimalValue();
    // The stored size keeps the low bytes; a 24-bit signed value is sign-extended into its four.
    if (IsSignedInteger(type) && width == 24) v = SignExtend(static_cast<uint64_t>(v), 24);
    item.SetConstantInt(v);
  } else if (IsFloat(type) || type == PACKET_DEC) {
    item.SetConstantDouble(edit.RealValue());
  } else if (type == PACKET_ANSI_STRING) {
    item.SetConstantText(TakeHeapBytes(WideToCp1251(edit.text.c_str())));
  } else if (type == PACKET_UTF8_STRING) {
    item.SetConstantText(TakeHeapBytes(WideToUtf8(edit.text.c_str())));
  } else if (type == PACKET_WIDE_STRING) {
    item.SetConstantWideText(edit.text);
  } else {
    item.SetConstantInt(0);
  }
}

// Returns the message for the first character that CP1251 cannot write, or an empty text when
// there is nothing to refuse. Only CHAR and ANSI string constants are checked, since the UTF-8 and
// wide strings do not go through that code page.
std::u16string PacketTextRefusal(const PacketItemEdit& edit) {
  if (edit.kind != PACKET_ARG_CONSTANT) return {};
  const std::u16string* typed = edit.type == PACKET_CHAR          ? &edit.character
                                : edit.type == PACKET_ANSI_STRING ? &edit.text
                                                                  : nullptr;
  // With no text to check, the result is kCp1251AllWritable, so the return below is taken before
  // `typed` could be dereferenced as null.
  const size_t at = typed ? FindUnwritableCp1251(typed->c_str()) : kCp1251AllWritable;
  if (at == kCp1251AllWritable) return {};
  return FormatString(u"Значение не сохранено: %s", UnwritableCharacterRefusal(typed->c_str(), at).c_str());
}
