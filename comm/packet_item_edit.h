// The packet item dialog without its window: one item as the texts, checks and selections the
// dialog shows, the rules that tie its type, width, argument kind and value panel together, and
// the write-back into the item when the user presses OK. The dialog only moves texts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "comm/data_packet.h"

// The value panel the dialog shows for a type, width and kind.
enum class PacketValuePanel { None, Character, Truth, Integer, Real, Text, Port, Length, Checksum };

struct PacketWidthEntry {
  std::u16string text;
  int32_t width;  // what the item stores: bits, hexadecimal digits, decimals (-1 "DEC (float)")
};

// The width list of a type; empty for the types without one (CHAR, the booleans, the texts).
std::vector<PacketWidthEntry> PacketWidthEntries(int32_t type);

// Limits of the decimal field; both 0 means unlimited (the dialog then takes the field's limits away).
struct PacketIntLimits {
  int64_t minimum = 0;
  int64_t maximum = 0;
  int64_t Clamp(int64_t v) const;
};
// What the item's record keeps of an integer constant: an INT16 constant is one signed byte in the
// record (files rely on it), so its field takes -128 … 127, not the wire's -32768 … 32767.
PacketIntLimits PacketKeptLimits(int32_t type, int32_t width);
// The decimal field's limits: what the record keeps, within the field's 32 signed bits. An
// unsigned 32-bit item's (a HEX8's too) decimal view stops at 2147483647 (a negative number is no
// value of it); its hexadecimal view reaches the rest.
PacketIntLimits PacketDecimalLimits(int32_t type, int32_t width);
// The largest magnitude the real field takes: a FLOAT32 constant keeps a single's, beyond which it
// would be infinite; 0 (no limit) for the doubles.
double PacketRealLimit(int32_t type, int32_t width);

// Widths whose integer value is edited in hexadecimal as soon as they are chosen.
bool PacketWantsHexView(int32_t type, int32_t width);
// 64-bit widths: the decimal field holds 32 bits, so their hexadecimal view cannot be left.
bool PacketHexViewLocked(int32_t type, int32_t width);
// CHAR, the texts and no type at all: the kind is fixed to a constant.
bool PacketKindLocked(int32_t type);

struct PacketChecksumFields {
  bool initial;     // "Начальное значение (hex):"
  bool polynomial;  // "Полином (hex):"
  bool flags;       // "Обратный порядок бит", "Инверсия всех бит в конце"
};
PacketChecksumFields PacketChecksumFieldsOf(int32_t method);

// A hexadecimal text as an unsigned 64-bit number: leading blanks skipped, an optional sign,
// reading stops at the first character that is not a hexadecimal digit, 0 when there is none,
// all ones on overflow. Typed texts are checked by ReadTypedHex (model/typed_hex.h) first.
uint64_t GetHexValue(const std::u16string& text);
// The integer panel's hexadecimal text, read strictly: the digits are the value's bits in the
// width (an INT8's "FF" is -1), and a number the item cannot keep (wider than the width, an INT16
// beyond its one signed byte, a negative one for an unsigned item) takes the nearest value it keeps
// (the largest for a positive number, the smallest for a negative one). An empty text is 0.
struct PacketHexReading {
  bool number = false;   // false: no hexadecimal number, refused
  bool limited = false;  // the value is not what the text said
  int64_t value = 0;     // as the item stores it (a 64-bit unsigned value as its bits)
};
PacketHexReading ReadPacketHexView(int32_t type, int32_t width, const std::u16string& text);
// The bits a checksum method computes with of its initial value and polynomial: one byte for the
// CRC8 methods, two for "CRC16: по полиному", 32 for "CRC32: по полиному" and for the methods
// that use neither.
int PacketChecksumFieldBits(int32_t method);
// "Начальное значение (hex):" or "Полином (hex):" read strictly for the method: a sign takes 0
// (neither has a negative value, where the two's complement digits would be taken), and more
// digits than the method's bits take the low digits it computes with (a CRC8's polynomial "107",
// written with its x^8 term, is the "7" it uses), so a stored value keeps its checksum.
PacketHexReading ReadPacketChecksumField(int32_t method, const std::u16string& text);
// A checksum field's value as the dialog shows it ("%X").
std::u16string PacketChecksumFieldText(int64_t value);
// A decimal integer text: leading blanks, an optional sign, digits up to the first other
// character; 0 when there is none; saturates.
int64_t ReadPacketInteger(const std::u16string& text);
// The integer as the hexadecimal edit shows it for the type and width ("%02X" ... "%08X").
std::u16string PacketHexText(int32_t type, int32_t width, int64_t value);
// A value of the hexadecimal view in all its digits ("%016X" for the 64-bit widths).
std::u16string PacketHexViewText(int32_t type, int32_t width, int64_t value);
// The hexadecimal edit's number as the decimal field shows it (sign-extended for the signed
// widths, the low 32 bits at most).
int64_t PacketDecimalFromHex(int32_t type, int32_t width, uint64_t value);

// A port the item may name: its index among the block's ports and its name.
struct PacketPortChoice {
  int32_t index;
  std::u16string name;
};
// The block's data inputs (send packet) or data outputs (receive packet).
std::vector<PacketPortChoice> PacketPortChoices(const DataPacket& packet);

// What became of a switch of "Редактировать как HEX".
enum class PacketHexSwitch {
  kDone,
  kNotANumber,     // the hexadecimal text to leave is no number: the view stays
  kBeyondDecimal,  // its value is beyond what the decimal field holds: the view stays
};

// The switch refused because the decimal field cannot hold the value: the value, as the
// hexadecimal edit shows it, and the decimal field's least and largest values.
constexpr const char16_t* kBeyondDecimalViewMessage =
    u"Значение %s не помещается в десятичное поле (от %lld до %lld): оно остается в виде HEX";

struct PacketItemEdit {
  bool send = true;
  int32_t storedType = PACKET_UINT;  // what the item held when opened: it picks width entries
  int32_t storedWidth = 8;
  int32_t ownOffset = 0;             // the item's byte offset: the start offset's upper limit

  int32_t type = -1;        // type list selection
  int32_t widthIndex = -1;  // width list selection
  int32_t kind = PACKET_ARG_CONSTANT;
  std::u16string character = u"A";
  bool truth = false;
  std::u16string decimalText = u"0";
  bool asHex = false;
  std::u16string hexText;
  std::u16string realText = u"0";
  double realValue = 0.0;         // the value shown at opening, kept exactly while its text stays
  std::u16string realShownText;   // the text the real field showed for it
  std::u16string text;
  int32_t port = -1;  // the selected port's index, -1 none
  std::u16string lengthText = u"0";
  std::u16string startOffsetText = u"0";
  int32_t method = CHECKSUM_XOR;
  std::u16string initialText = u"0";
  std::u16string polynomialText = u"8005";
  bool reflected = false;
  bool inverted = false;
  std::u16string comment;

  // The stored width of the selected entry (the first when none is selected); a type without a
  // width list keeps the item's width.
  int32_t Width() const;
  PacketValuePanel Panel() const;
  PacketIntLimits DecimalLimits() const { return PacketDecimalLimits(type, Width()); }
  PacketIntLimits StartOffsetLimits() const { return {0, ownOffset}; }

  // The type list's choice: a fresh width selection, the kind fixed where the type asks, the
  // hexadecimal view where the width asks.
  void ChooseType(int32_t newType);
  // The width list's choice.
  void ChooseWidth(int32_t index);
  // "Редактировать как HEX": the decimal value into the hexadecimal edit, or back (read as
  // ReadPacketHexView reads it). A 64-bit width stays in the hexadecimal view. The view stays as it
  // is when the hexadecimal text to leave is no number, or a value the decimal field would show
  // as another: a switch of views never changes the value.
  PacketHexSwitch SetHexView(bool on);
  // What the decimal field holds: its limits, within the 32 signed bits of its spin edit.
  PacketIntLimits DecimalViewLimits() const;
  // The decimal field's value, clamped to the width's limits.
  int64_t DecimalValue() const;
  // The real field's value within what the type keeps: the item's own while its text is
  // unchanged, else the typed number.
  double RealValue() const;
  // The real field's number as its text says it (the item's own value while the text is unchanged).
  double ShownReal() const;
  // After a new type or width: the values the fields show become what the new width keeps.
  void ShowKeptValues();
};

// The dialog's state for an item, as it opens.
PacketItemEdit OpenPacketItem(const DataPacket::Item& item);
// Why OK cannot keep a constant's characters: a CHAR or an ANSI_STRING holds Windows-1251, and a
// character the code page has no byte for would be stored as '?' or left out. Empty when it can.
std::u16string PacketTextRefusal(const PacketItemEdit& edit);
// OK: everything into the item at once, through its setters.
void ApplyPacketItem(const PacketItemEdit& edit, DataPacket::Item& item);
