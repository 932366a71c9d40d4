// The UART transmitter and receiver blocks (see uart.h).
#include "comm/uart.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "comm/limits.h"
#include "model/format.h"
#include "model/notifier.h"
#include "model/ports.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/typed_number.h"

namespace blk {

namespace {

constexpr int32_t kInitialWidth = 200;
constexpr int32_t kInitialHeight = 30;
constexpr double kDefaultSendInterval = 0.01;
// Bit times one transmitter tick handles at most: a tick far longer than a bit (possible only
// before a reset has checked the step) cannot spin for ever.
constexpr int32_t kMaxBitsPerTick = 4096;
constexpr uint8_t kMinDataBits = 5;
constexpr uint8_t kMaxDataBits = 8;
constexpr uint8_t kMaxStopBits = 2;

// Each pass clears the lowest set bit and flips the result, so it ends as 1 for an odd count of 1
// bits: 0b1011 takes three passes and gives 1.
int ParityOf(uint32_t bits) {
  int p = 0;
  for (; bits; bits &= bits - 1) p ^= 1;
  return p;
}

// The lowest dataBits bits set: 5 gives 0x1F, 8 gives 0xFF.
uint32_t DataMask(uint8_t dataBits) { return (1u << dataBits) - 1; }

}  // namespace

// ---- Line settings ----------------------------------------------------------------------------

int32_t UartLine::FrameLength() const { return 1 + dataBits + stopBits + (parity != UART_PARITY_NONE ? 1 : 0); }

double UartLine::BitTime() const { return baud > 0 ? 1.0 / baud : 0.0; }

// Differs from BitTime only without a baud: a 0 there would forbid every step, so the limit is
// lifted and CheckRun reports the unset rate instead.
double UartLine::MaxStep() const { return baud > 0 ? 1.0 / baud : Block::kNoStepLimit; }

// The order of the fields is the record format and must match Load; the first failed write ends
// the chain.
bool UartLine::Save(CStream* stream) const {
  return stream->WriteInt32(baud) && stream->WriteByte(dataBits) && stream->WriteByte(stopBits) &&
         stream->WriteByte(parity) && stream->WriteDouble(level0) && stream->WriteDouble(level1);
}

bool UartLine::Load(CStream* stream) {
  if (!stream->ReadInt32(baud) || !stream->ReadByte(dataBits) || !stream->ReadByte(stopBits) ||
      !stream->ReadByte(parity))
    return false;
  // The frame code shifts by these counts, so they are brought into range here. The longest frame
  // is then 1 + 8 + 1 + 2 = 12 bits and fits the 16-bit pattern.
  if (dataBits < kMinDataBits || dataBits > kMaxDataBits) dataBits = kMaxDataBits;
  if (stopBits < 1 || stopBits > kMaxStopBits) stopBits = 1;
  if (parity > UART_PARITY_EVEN) parity = UART_PARITY_NONE;
  // Records written before the levels were kept end here; a part of the levels is damage.
  constexpr int64_t kLevelBytes = 16;
  // This works because the line settings are the last thing in the block's record; the levels keep
  // the values they already have.
  if (stream->GetRemaining() == 0) return true;
  if (stream->GetRemaining() < kLevelBytes || !stream->ReadDouble(level0) || !stream->ReadDouble(level1)) return false;
  // A level no field shows or takes ("inf", "nan") is damage too: the line would carry it unseen.
  return std::isfinite(level0) && std::isfinite(level1);
}

bool UartLine::CheckRun(double dt, const char16_t* noBaud, const char16_t* tooLong) const {
  // Tested before the step: without a baud BitTime is 0, and any positive dt would be reported as
  // too long.
  if (baud <= 0) {
    ShowError(noBaud, u"Ошибка");
    return false;
  }
  if (dt > BitTime()) {
    ShowError(FormatString(tooLong, BitTime()).c_str(), u"Ошибка");
    return false;
  }
  return true;
}

// The order of the checks decides which reason is given: "-2.5" is refused as not whole, "-5" as
// not positive, and "3000000000" is limited to 2147483647.
UartLine::TypedBaud UartLine::ReadTypedBaud(const char16_t* text) {
  const TypedNumber read = ReadTypedNumber(text);
  switch (read.kind) {
    case TypedNumberKind::kEmpty: return {TypedBaudKind::kTaken, kDefaultBaud};
    case TypedNumberKind::kNotANumber: return {TypedBaudKind::kNotANumber, kDefaultBaud};
    case TypedNumberKind::kNumber:
    case TypedNumberKind::kOverflow: break;
  }
  // Must come before the test for 0, which would take such a text as a request for the default
  // rate.
  if (read.tooSmall) return {TypedBaudKind::kTooSmall, kDefaultBaud};
  // Only the positive overflow ends here; a negative one skips the whole-number test and is
  // refused as not positive.
  if (read.kind == TypedNumberKind::kOverflow && read.value > 0) return {TypedBaudKind::kNotFinite, kDefaultBaud};
  if (read.kind == TypedNumberKind::kNumber && !IsWholeNumber(read.value)) return {TypedBaudKind::kNotWhole, kDefaultBaud};
  if (read.value == 0) return {TypedBaudKind::kTaken, kDefaultBaud};
  if (read.value < 0) return {TypedBaudKind::kNotPositive, kDefaultBaud};
  if (read.value > INT32_MAX) return {TypedBaudKind::kLimited, INT32_MAX};
  return {TypedBaudKind::kTaken, static_cast<int32_t>(read.value)};
}

UartLineIndexes UartLine::ToIndexes() const { return {dataBits - kMinDataBits, parity, stopBits - 1}; }

// Each index is checked on its own, so one list without a selection (CB_GETCURSEL gives -1) does
// not stop the other two settings from being taken.
void UartLine::SetFromIndexes(const UartLineIndexes& indexes) {
  if (indexes.dataBits >= 0 && indexes.dataBits <= kMaxDataBits - kMinDataBits)
    dataBits = static_cast<uint8_t>(indexes.dataBits + kMinDataBits);
  if (indexes.parity >= UART_PARITY_NONE && indexes.parity <= UART_PARITY_EVEN)
    parity = static_cast<uint8_t>(indexes.parity);
  if (indexes.stopBits >= 0 && indexes.stopBits < kMaxStopBits) stopBits = static_cast<uint8_t>(indexes.stopBits + 1);
}

// ---- Both ends --------------------------------------------------------------------------------

UartBlock::UartBlock(Scheme* scheme) : CommunicationBlock(scheme) {
  width = kInitialWidth;
  height = kInitialHeight;
}

bool UartBlock::Save(CStream* stream) { return CommunicationBlock::Save(stream) && line.Save(stream); }

bool UartBlock::Load(CStream* stream) { return CommunicationBlock::Load(stream) && line.Load(stream); }

// The port must exist before the call, because the packet item refers to it by index. When no
// packet can be added, nothing is changed.
void UartBlock::AddBytePacket(bool send, const char16_t* name, double interval, int32_t port) {
  DataPacket* packet = AddPacket(send, name);
  if (!packet) return;
  packet->interval = interval;
  if (DataPacket::Item* item = packet->AddItem()) {
    item->SetType(PACKET_UINT, 8);
    item->SetPort(port);
  }
}

// ---- Transmitter ------------------------------------------------------------------------------

Block* UARTTransmitter::Create(Scheme* scheme) { return new (std::nothrow) UARTTransmitter(scheme); }

UARTTransmitter::UARTTransmitter(Scheme* scheme) : UartBlock(scheme) {
  new Output(this, u"TX", u"Выход UART");
  fixedOutputs = 1;
  sends = true;
  FitHeight();
}

void UARTTransmitter::AddDefaultPortsAndPacket() {
  if (Input* input = AddDataInput(u"Вх", u"Вход данных"))
    AddBytePacket(true, u"Отправка байта", kDefaultSendInterval, input->index);
}

bool UARTTransmitter::Reset(double dt) {
  CommunicationBlock::Reset(dt);
  bitTimer = 0.0;
  // Frame 0 with bit index 0 means nothing is being sent, so the first bit boundary in Tick looks
  // for a waiting byte.
  frame = 0;
  bitIndex = 0;
  frameLength = line.FrameLength();
  if (!line.CheckRun(dt, u"В UART-передатчике необходимо указать частоту передачи данных",
                     u"Такт расчета UART-передатчика должен быть не более %f сек"))
    return false;
  OutputValue(0) = line.level1;  // the idle line
  return true;
}

// Bits leave from bit 0 up. With 8 data bits and odd parity, 0x41 has two 1 bits, so its parity
// bit stays 1: the pattern 0xFF41 shifted by one gives 0xFE82. The 1s above the data keep the
// result from ever being 0, the value Tick uses for "no frame".
uint16_t UARTTransmitter::MakeFrame(uint8_t byte) const {
  uint32_t mask = DataMask(line.dataBits);
  // Filling everything above the data with 1s already supplies the stop bits and a parity bit of
  // 1, so only a parity bit of 0 needs clearing below.
  uint32_t pattern = ((byte & mask) | ~mask) & 0xFFFF;
  if (line.parity != UART_PARITY_NONE) {
    int p = (line.parity == UART_PARITY_ODD ? 1 : 0) ^ ParityOf(byte & mask);
    if (p == 0) pattern &= ~(1u << line.dataBits);
  }
  return static_cast<uint16_t>(pattern << 1);
}

void UARTTransmitter::Tick(double dt) {
  // Runs before the line is driven, so bytes it puts into the transmit queue can start in this
  // same tick.
  CommunicationBlock::Tick(dt);
  const double T = line.BitTime();
  if (T <= 0.0) return;
  bitTimer += dt;
  for (int32_t bits = 0; bitTimer >= T; ++bits) {
    if (bits == kMaxBitsPerTick) {
      // Drops the whole bit times still owed but keeps the position within the current bit.
      bitTimer = std::fmod(bitTimer, T);
      break;
    }
    // Subtracting, not zeroing, carries the remainder over and holds the average rate. At 9600
    // baud (T about 104.2 us) and 50 us steps, the third tick reaches a boundary and keeps about
    // 45.8 us.
    bitTimer -= T;
    // A new byte is taken only between frames; bytes leave in queue order.
    if (bitIndex == 0) {
      if (transmit.GetSize() > 0) {
        uint8_t byte = transmit.GetData()[0];
        RemoveFront(transmit, 1);
        frame = MakeFrame(byte);
      } else {
        frame = 0;
      }
    }
    if (frame == 0) continue;  // the line rests at the last stop bit
    OutputValue(0) = (frame >> bitIndex) & 1 ? line.level1 : line.level0;
    if (++bitIndex >= frameLength) bitIndex = 0;
  }
}

// ---- Receiver ---------------------------------------------------------------------------------

Block* UARTReceiver::Create(Scheme* scheme) { return new (std::nothrow) UARTReceiver(scheme); }

UARTReceiver::UARTReceiver(Scheme* scheme) : UartBlock(scheme) {
  new Input(this, u"RX", u"Вход UART");
  fixedInputs = 1;
  receives = true;
  FitHeight();
}

void UARTReceiver::AddDefaultPortsAndPacket() {
  if (Output* output = AddDataOutput(u"Вых", u"Выход данных")) AddBytePacket(false, u"Прием байта", 0.0, output->index);
}

bool UARTReceiver::Reset(double dt) {
  CommunicationBlock::Reset(dt);
  bitTimer = 0.0;
  frame = 0;
  bitCount = 0;
  ones = 0;
  zeros = 0;
  frameLength = line.FrameLength();
  // Taken once per run, like the frame length.
  threshold = line.Threshold();
  return line.CheckRun(dt, u"В UART-приемнике необходимо указать частоту передачи данных",
                       u"Такт расчета UART-приемника должен быть не более %f сек");
}

// The start bit is not in `bits`. With 8 data bits, odd parity and one stop bit, 0x41 arrives as
// 0x341: parity in bit 8, stop in bit 9.
bool UARTReceiver::FrameIsGood(uint16_t bits) const {
  int32_t position = line.dataBits;
  if (line.parity != UART_PARITY_NONE) {
    int p = (bits >> position) & 1;
    int wanted = line.parity == UART_PARITY_ODD ? 1 : 0;
    if ((ParityOf(bits & DataMask(line.dataBits)) ^ p) != wanted) return false;
    ++position;
  }
  for (int32_t s = 0; s < line.stopBits; ++s)
    if (((bits >> (position + s)) & 1) == 0) return false;
  return true;
}

// Measures one bit time of start bit, then decides each following bit by a majority of the samples
// taken during it, and checks the finished frame before queuing its byte.
void UARTReceiver::Tick(double dt) {
  const double T = line.BitTime();
  if (T > 0.0) {
    double v = InputValue(0);
    // When level 0 is the higher voltage the comparison turns round, so the rest of the method
    // works with logical values.
    bool one = line.level0 <= line.level1 ? v > threshold : v <= threshold;
    if (bitCount == 0) {
      // A low level must last half a bit before it is taken for a start bit.
      if (one && bitTimer < T / 2) bitTimer = 0.0;
      else bitTimer += dt;
      if (bitTimer >= T) {
        bitCount = 1;
        frame = 0;
        ones = zeros = 0;
        bitTimer -= T;
      }
    } else {
      one ? ++ones : ++zeros;
      bitTimer += dt;
      if (bitTimer >= T) {
        // Bit 1 after the start bit goes to position 0, the layout FrameIsGood expects. A tie
        // counts as 0.
        if (ones > zeros) frame = static_cast<uint16_t>(frame | (1u << (bitCount - 1)));
        ones = zeros = 0;
        ++bitCount;
        bitTimer -= T;
        // The start bit is included in the count: for a length of 10, bits 1 to 9 are collected,
        // the ninth being the stop bit.
        if (bitCount >= frameLength) {
          bitCount = 0;
          // A bad frame, or one arriving while the queue is full, is dropped without a message,
          // and the search for a start bit begins again.
          if (FrameIsGood(frame) && receive.GetSize() < limits::kMaxReceiveBytes) {
            uint8_t byte = static_cast<uint8_t>(frame & DataMask(line.dataBits));
            // Appends at the end, then returns the position to the start of the queue.
            receive.Seek(0, 2);
            receive.Write(&byte, 1);
            receive.Seek(0, 0);
          }
        }
      }
    }
  }
  // Runs last, so a byte completed in this tick is already in the queue; it runs without a baud
  // too.
  CommunicationBlock::Tick(dt);
}

}  // namespace blk

void RegisterUartBlocks() {
  // The keys are the same texts that GetClassName returns.
  RegisterBlockCreator("UARTTransmitter", &blk::UARTTransmitter::Create);
  RegisterBlockCreator("UARTReceiver", &blk::UARTReceiver::Create);
}
