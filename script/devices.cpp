// The script's devices: the byte queues, the device list and ids, and the UART device's line.
#include "script/devices.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "model/text.h"
#include "script/engine.h"
#include "script/limits.h"

namespace {

// Device ids of the whole process: they wrap, and 0 is never issued.
uint32_t g_lastDeviceId = 0;

constexpr int32_t kMinBaud = 300;
constexpr int32_t kDefaultBaud = 9600;
constexpr int32_t kMinDataBits = 5;
constexpr int32_t kMaxDataBits = 8;
constexpr int32_t kMaxStopBits = 2;

// Each round clears the lowest set bit and flips p, so p ends as 1 for an odd count of ones: 0x0B
// has three, which gives 1.
int OnesParity(int32_t bits) {
  int p = 0;
  for (uint32_t b = uint32_t(bits); b; b &= b - 1) p ^= 1;
  return p;
}

// Index of the port named `name` (Windows-1251) through `find`; -1 without a host or a match.
template <typename Find>
int32_t FindPort(const char* name, Find find) {
  char16_t* wide = name ? Cp1251ToWide(name) : nullptr;
  const int32_t index = wide ? find(wide) : -1;
  std::free(wide);
  return index;
}

}  // namespace

// ---- Queue ------------------------------------------------------------------------------------

bool ScriptByteQueue::Append(const uint8_t* data, int32_t count) {
  if (count <= 0) return true;
  try {
    bytes_.insert(bytes_.end(), data, data + count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ScriptByteQueue::Take(uint8_t* buffer, int32_t count) {
  if (count > Size()) count = Size();
  if (count <= 0) return;
  std::memcpy(buffer, bytes_.data() + head_, size_t(count));
  head_ += size_t(count);
  // Taken bytes are dropped once they make up at least half the buffer, so an erase moves no more
  // bytes than were taken since the last one. With 10 bytes, taking 4 leaves head_ at 4; one more
  // makes it 5 and the other 5 move to the front.
  if (head_ == bytes_.size()) {
    Clear();
  } else if (head_ >= bytes_.size() / 2) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(head_));
    head_ = 0;
  }
}

void ScriptByteQueue::Clear() {
  bytes_.clear();
  head_ = 0;
}

// ---- Device -----------------------------------------------------------------------------------

IScriptDevice::IScriptDevice(CScriptEngine* owner) : engine(owner) {
  if (++g_lastDeviceId == 0) ++g_lastDeviceId;
  id = int32_t(g_lastDeviceId);
  next = engine->devices;
  if (next) next->previous = this;
  engine->devices = this;
}

IScriptDevice::~IScriptDevice() {
  // The head device has no previous, so the engine's own pointer moves on; FreeEverything deletes
  // the head until that pointer is null and relies on this.
  if (previous) previous->next = next;
  else engine->devices = next;
  if (next) next->previous = previous;
}

void IScriptDevice::Tick(double) {}

int32_t IScriptDevice::Write(const void* data, int32_t count) {
  // The limit is tested before the bytes go in, so a write is taken whole or not at all: one byte
  // below the limit, a write of 50 still adds all 50.
  if (count <= 0 || sendQueue.Size() >= script_limits::kMaxDeviceQueue) return 0;
  return sendQueue.Append(static_cast<const uint8_t*>(data), count) ? count : 0;
}

int32_t IScriptDevice::Read(void* buffer, int32_t count) {
  const int32_t n = count < receiveQueue.Size() ? count : receiveQueue.Size();
  if (n <= 0) return 0;
  receiveQueue.Take(static_cast<uint8_t*>(buffer), n);
  return n;
}

// ---- UART -------------------------------------------------------------------------------------

IScriptUART::IScriptUART(CScriptEngine* owner, const char* receiveName, const char* transmitName,
                         int32_t baudRate, int32_t data, int32_t stop, int32_t parityCode, double low,
                         double high)
    : IScriptDevice(owner),
      baud(baudRate < kMinBaud ? kDefaultBaud : baudRate),
      dataBits(data < kMinDataBits || data > kMaxDataBits ? kMaxDataBits : data),
      stopBits(stop < 1 || stop > kMaxStopBits ? 1 : stop),
      parity(parityCode < SCRIPT_UART_NONE || parityCode > SCRIPT_UART_EVEN ? SCRIPT_UART_NONE : parityCode),
      level0(low),
      level1(high),
      threshold((low + high) / 2) {
  // The 1 is the start bit: 8 data bits, 1 stop bit and no parity make 10, and 8 with 2 stop bits
  // and parity make 12.
  frameLength = dataBits + stopBits + 1 + (parity != SCRIPT_UART_NONE ? 1 : 0);
  if (CScriptEngine::PortHost* host = engine->portHost) {
    transmitOutput = FindPort(transmitName, [host](const char16_t* name) { return host->FindOutput(name); });
    receiveInput = FindPort(receiveName, [host](const char16_t* name) { return host->FindInput(name); });
  }
}

bool IScriptUART::LineIsMark(double value) const {
  // With level1 below level0 the line is inverted: for level0 5 and level1 0 the threshold is 2.5,
  // and a value of 1 is a mark.
  return level1 >= level0 ? value > threshold : !(value > threshold);
}

void IScriptUART::Tick(double dt) {
  // The host is asked each step: the ports may have gone (the block reset under a closing script).
  if (!engine->portHost) return;
  if (receiveInput >= 0) Receive(dt);
  if (transmitOutput >= 0) Transmit(dt);
}

void IScriptUART::Receive(double dt) {
  const double T = 1.0 / baud;
  const bool mark = LineIsMark(engine->portHost->InputValue(receiveInput));
  if (receiveBitCount == 0) {
    // An idle line, or a low level shorter than half a bit, restarts the wait for a start bit.
    if (mark && receivePhase < T / 2) receivePhase = 0.0;
    else receivePhase += dt;
    if (receivePhase >= T) {
      receivePhase -= T;
      receiveShift = 0;
      markSamples = spaceSamples = 0;
      receiveBitCount = 1;
    }
    return;
  }
  // Each bit after the start bit is decided by a vote of its samples, a tie counting as 0. The
  // time past the bit's end is carried over, so bit times do not drift: at 9600 baud a bit lasts
  // about 104 us, and steps of 25 us give it 4 or 5 samples.
  mark ? ++markSamples : ++spaceSamples;
  receivePhase += dt;
  if (receivePhase < T) return;
  receivePhase -= T;
  if (markSamples > spaceSamples) receiveShift |= int32_t(1u << (receiveBitCount - 1));
  markSamples = spaceSamples = 0;
  if (++receiveBitCount < frameLength) return;
  receiveBitCount = 0;
  if (FrameIsGood() && receiveQueue.Size() < script_limits::kMaxDeviceQueue) {
    const uint8_t byte = uint8_t(receiveShift & ((1 << dataBits) - 1));
    receiveQueue.Append(&byte, 1);
  }
}

bool IScriptUART::FrameIsGood() const {
  int32_t position = dataBits;
  if (parity != SCRIPT_UART_NONE) {
    // Parity is taken over the data and parity bits together: 0x41 has two ones, so even parity
    // wants a 0 after it and odd parity a 1.
    const int ones = OnesParity(receiveShift & ((1 << (dataBits + 1)) - 1));
    if (ones != (parity == SCRIPT_UART_ODD ? 1 : 0)) return false;
    ++position;
  }
  for (int32_t s = 0; s < stopBits; ++s)
    if (!((receiveShift >> (position + s)) & 1)) return false;
  return true;
}

void IScriptUART::Transmit(double dt) {
  if (transmitFrame == 0 && transmitBitIndex == 0 && sendQueue.Size() > 0) {
    uint8_t byte = 0;
    sendQueue.Take(&byte, 1);
    int32_t frame = byte & ((1 << dataBits) - 1);
    int32_t position = dataBits;
    if (parity != SCRIPT_UART_NONE) {
      // Parity 1 completes an odd count of ones, parity 2 an even one.
      const int wanted = parity == SCRIPT_UART_ODD ? 1 : 0;
      frame |= (OnesParity(frame) ^ wanted) << position++;
    }
    // Stop bits are ones, so a loaded frame is never 0 and 0 can mean idle. 0x41 with 8 data bits,
    // 1 stop bit and no parity becomes 0x141, then 0x282, sent from bit 0 up.
    frame |= ((1 << stopBits) - 1) << position;
    transmitFrame = frame << 1;  // the start bit, 0
  }
  if (transmitFrame == 0 && transmitBitIndex == 0) return;  // the line keeps its last level
  if (ScriptValue* cell = engine->portHost->OutputCell(transmitOutput))
    cell->SetDouble((transmitFrame >> transmitBitIndex) & 1 ? level1 : level0);
  transmitPhase += dt;
  if (transmitPhase < 1.0 / baud) return;
  transmitPhase -= 1.0 / baud;
  if (++transmitBitIndex >= frameLength) transmitFrame = transmitBitIndex = 0;
}
