// The UART transmitter and receiver: communication blocks that put their send packets' bytes on a
// line output as start, data, parity and stop bits, and rebuild bytes from a sampled line input for
// their receive packets. The line carries two levels (logical 0 and 1).
//
// Record of both: the communication block record, int32 baud, data bits byte, stop bits byte,
// parity byte, then the two line levels as doubles (records that end before them load with the
// default levels).
#pragma once
#include <cstdint>

#include "comm/communication_block.h"
#include "model/typed_number.h"

namespace blk {

// Parity codes: 1 makes the count of 1 bits among the data bits and the parity bit odd, 2 even.
enum UartParity : uint8_t {
  UART_PARITY_NONE = 0,
  UART_PARITY_ODD = 1,
  UART_PARITY_EVEN = 2,
};

// The line settings as the UART dialog's three lists hold them: a list index each.
struct UartLineIndexes {
  int32_t dataBits;  // 0..3 for 5..8 data bits
  int32_t parity;    // the parity code
  int32_t stopBits;  // 0..1 for 1..2 stop bits
};

// The line settings both ends share.
struct UartLine {
  static constexpr int32_t kDefaultBaud = 9600;

  // 1 start bit, the data bits, the parity bit when there is one, the stop bits.
  int32_t FrameLength() const;
  // Seconds per bit; 0 without a baud.
  double BitTime() const;
  // The largest step: one bit time, 1e10 without a baud.
  double MaxStep() const;
  // The threshold between the two levels.
  double Threshold() const { return (level0 + level1) / 2; }
  bool Save(CStream* stream) const;
  // Settings out of range read as their defaults' kin: data bits outside 5..8 as 8, stop bits
  // outside 1..2 as 1, parity outside 0..2 as none.
  bool Load(CStream* stream);
  // The run check of Reset: a baud is set and dt is at most one bit time; otherwise the error
  // message (`noBaud`, or `tooLong` with the bit time) and false.
  bool CheckRun(double dt, const char16_t* noBaud, const char16_t* tooLong) const;

  // How a typed baud reads (the whole text one number, blanks around it aside).
  enum class TypedBaudKind {
    kTaken,        // baud as typed; 0 or an empty text give the default
    kLimited,      // above 2^31 - 1: baud is that limit
    kNotANumber,
    kNotWhole,
    kNotPositive,  // below 0: a rate must be above zero
    kTooSmall,     // other than 0, yet nearer 0 than a double: it would be the default rate
    kNotFinite,    // above 0 and beyond a double: no rate to limit
  };
  static constexpr const char16_t* kBaudNotPositive = u"Частота передачи данных должна быть больше нуля!";
  // The rates the field takes as the number typed (0 and the empty text give the default instead).
  static constexpr NumberFieldRule kBaudField = {true, 1.0, 2147483647.0, false, false};
  struct TypedBaud {
    TypedBaudKind kind;
    int32_t baud;  // the rate to take when the text is taken or limited
  };
  static TypedBaud ReadTypedBaud(const char16_t* text);
  UartLineIndexes ToIndexes() const;
  // Takes the three list indexes; an index outside its list (no choice made) leaves its setting.
  void SetFromIndexes(const UartLineIndexes& indexes);

  int32_t baud = kDefaultBaud;  // bits per second; 0 or less: not set
  uint8_t dataBits = 8;
  uint8_t stopBits = 1;
  uint8_t parity = UART_PARITY_NONE;
  double level0 = 0.0;
  double level1 = 5.0;
};

// What both ends share: the line settings in the record and the step limit of one bit time.
class UartBlock : public CommunicationBlock {
 public:
  explicit UartBlock(Scheme* scheme);
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  double GetMaxDT() override { return line.MaxStep(); }
#ifdef DALV_UI
  // A white box with the caption "UART".
  void Draw(CQelPainter* painter) override;
  // The UART dialog: line settings, data ports and packets (the ports and packets change at once).
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif
  // A packet carrying one UINT8 from (send) or to (receive) the data port `port`.
  void AddBytePacket(bool send, const char16_t* name, double interval, int32_t port);

  UartLine line;
};

class UARTTransmitter : public UartBlock {
 public:
  static Block* Create(Scheme* scheme);
  explicit UARTTransmitter(Scheme* scheme);
  const char* GetClassName() const override { return "UARTTransmitter"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
#ifdef DALV_UI
  void OnInsert() override { AddDefaultPortsAndPacket(); }
#endif

  // What a block placed by the user starts with: the data input "Вх" and the send packet
  // "Отправка байта" (every 0.01 s, one UINT8 from that input).
  void AddDefaultPortsAndPacket();
  // The 16-bit pattern of one byte: start bit 0, data bits, parity, 1s above.
  uint16_t MakeFrame(uint8_t byte) const;

  double bitTimer = 0.0;
  uint16_t frame = 0;
  int32_t bitIndex = 0;
  int32_t frameLength = 10;
};

class UARTReceiver : public UartBlock {
 public:
  static Block* Create(Scheme* scheme);
  explicit UARTReceiver(Scheme* scheme);
  const char* GetClassName() const override { return "UARTReceiver"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
#ifdef DALV_UI
  void OnInsert() override { AddDefaultPortsAndPacket(); }
#endif

  // The data output "Вых" and the receive packet "Прием байта" (one UINT8 to that output).
  void AddDefaultPortsAndPacket();
  // Whether a complete frame (data bits from bit 0) has its stop bits and parity right.
  bool FrameIsGood(uint16_t bits) const;

  double bitTimer = 0.0;
  int32_t ones = 0;
  int32_t zeros = 0;
  uint16_t frame = 0;
  int32_t bitCount = 0;
  int32_t frameLength = 10;
  double threshold = 2.5;
};

}  // namespace blk

// Registers the two UART classes' creators with the palette.
void RegisterUartBlocks();
