// The script's devices: byte queues stepped with the engine's clock, and the UART device, a serial
// line on the script block's own ports (the line convention of the UART blocks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CScriptEngine;
class ScriptValue;

// A first-in first-out byte queue.
class ScriptByteQueue {
 public:
  int32_t Size() const { return int32_t(bytes_.size() - head_); }
  // Appends `count` bytes; false (nothing added) when memory runs out.
  bool Append(const uint8_t* data, int32_t count);
  // Moves the first `count` bytes (at most Size()) into `buffer`.
  void Take(uint8_t* buffer, int32_t count);
  void Clear();

 private:
  std::vector<uint8_t> bytes_;
  size_t head_ = 0;  // bytes before it were taken; dropped once they are half the buffer
};

// A device of one engine, on the engine's device list (newest first), named by a process-wide id.
class IScriptDevice {
 public:
  explicit IScriptDevice(CScriptEngine* engine);
  virtual ~IScriptDevice();  // leaves the engine's list
  IScriptDevice(const IScriptDevice&) = delete;
  IScriptDevice& operator=(const IScriptDevice&) = delete;

  // One step of model time, from the engine's tick.
  virtual void Tick(double dt);
  int32_t GetSendCount() const { return sendQueue.Size(); }
  // Queues `count` bytes to send: the number added, all of them, or 0 when the send queue already
  // holds the queue limit or memory runs out.
  int32_t Write(const void* data, int32_t count);
  int32_t GetReceiveCount() const { return receiveQueue.Size(); }
  // Moves up to `count` received bytes into `buffer`, oldest first; the number moved.
  int32_t Read(void* buffer, int32_t count);

  CScriptEngine* engine;
  IScriptDevice* next = nullptr;      // older
  IScriptDevice* previous = nullptr;  // newer
  int32_t id;                         // never 0
  ScriptByteQueue receiveQueue;
  ScriptByteQueue sendQueue;
};

// Parity codes: 1 makes the ones of the data and parity bits odd, 2 even.
enum ScriptUartParity : int32_t { SCRIPT_UART_NONE = 0, SCRIPT_UART_ODD = 1, SCRIPT_UART_EVEN = 2 };

// A serial line: samples the block input named `receiveName` once per step, drives the output
// named `transmitName` (Windows-1251 names; a name the block lacks leaves that direction unused).
class IScriptUART : public IScriptDevice {
 public:
  // Settings out of range are corrected: a baud below 300 becomes 9600, data bits outside 5..8
  // become 8, stop bits outside 1..2 become 1, a parity outside 0..2 becomes none.
  IScriptUART(CScriptEngine* engine, const char* receiveName, const char* transmitName, int32_t baud,
              int32_t dataBits, int32_t stopBits, int32_t parity, double level0, double level1);
  void Tick(double dt) override;

  double receivePhase = 0.0;
  double transmitPhase = 0.0;
  int32_t receiveShift = 0;
  int32_t receiveBitCount = 0;  // 0 waiting for a start bit, else 1 + the bits received
  int32_t markSamples = 0;
  int32_t spaceSamples = 0;
  int32_t transmitFrame = 0;  // bit 0 first; 0 when idle
  int32_t transmitBitIndex = 0;
  int32_t frameLength = 10;
  int32_t baud = 9600;
  int32_t dataBits = 8;
  int32_t stopBits = 1;
  int32_t parity = SCRIPT_UART_NONE;
  double level0 = 0.0;
  double level1 = 5.0;
  double threshold = 2.5;
  int32_t receiveInput = -1;
  int32_t transmitOutput = -1;

 private:
  bool LineIsMark(double value) const;
  void Receive(double dt);
  void Transmit(double dt);
  bool FrameIsGood() const;
};
