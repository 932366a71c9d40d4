// The script devices: byte queues, the UART's settings, port lookup, its line waveforms against
// the reference written by tools/gen_script_uart_reference.py, and its receiver.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "script/devices.h"
#include "script/engine.h"
#include "support/fixtures.h"

namespace {

// Ports of a stand-in block: inputs with values, outputs whose cells are engine globals.
class Ports : public CScriptEngine::PortHost {
 public:
  // The engine gets a plain pointer to this object, so the engine must be built first, and the
  // object must stay in place while any device can still look up or drive a port.
  explicit Ports(CScriptEngine& engine) : engine_(engine) { engine.portHost = this; }
  void AddInput(const char16_t* name, double value = 0.0) {
    inputNames.push_back(name);
    inputValues.push_back(value);
  }
  void AddOutput(const char16_t* name) {
    outputNames.push_back(name);
    // An empty name still takes a slot, with a null cell, so that an index found in outputNames
    // fits cells as well.
    cells.push_back(name[0] ? engine_.DefineGlobal(Utf8(name).c_str()) : nullptr);
    if (cells.back()) cells.back()->SetDouble(0.0);
  }
  int32_t FindInput(const char16_t* name) const override { return Find(inputNames, name); }
  int32_t FindOutput(const char16_t* name) const override { return Find(outputNames, name); }
  double InputValue(int32_t index) const override { return inputValues[size_t(index)]; }
  ScriptValue* OutputCell(int32_t index) const override { return cells[size_t(index)]; }

  std::vector<std::u16string> inputNames, outputNames;
  std::vector<double> inputValues;
  std::vector<ScriptValue*> cells;

 private:
  static int32_t Find(const std::vector<std::u16string>& names, const char16_t* name) {
    // Names must match exactly, case and spaces included. The first match wins and -1 means no
    // such port. Inputs and outputs are numbered separately, so RX and TX are both index 0 in the
    // tests below.
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return int32_t(i);
    return -1;
  }
  CScriptEngine& engine_;
};

class ScriptDevices : public ::testing::Test {
 protected:
  ScriptDevices() : ports(engine) {
    // Reset comes before AddOutput because it clears the engine's globals, and the TX cell is a
    // pointer to one of them.
    engine.Reset();
    ports.AddInput(u"RX");
    ports.AddOutput(u"TX");
  }
  CScriptEngine engine;
  Ports ports;
};

// Reads at most count bytes and shrinks the string to the number Read reports, so an empty queue
// gives an empty string and a large count drains the queue.
std::string Take(IScriptDevice& device, int32_t count) {
  std::string bytes(size_t(count), '\0');
  bytes.resize(size_t(device.Read(&bytes[0], count)));
  return bytes;
}

struct Waveform {
  int dataBits, stopBits, parity, inverted;
  std::vector<uint8_t> bytes;
  std::string samples;
};

std::vector<Waveform> ReadWaveforms() {
  std::istringstream in(ReadFileBytes(FixturePath("script/uart_waveforms.txt")));
  std::vector<Waveform> cases;
  Waveform w;
  std::string bytes;
  // One record is six fields separated by white space. Reading stops at the first field that does
  // not parse, so a damaged file gives fewer cases, which the caller's count check catches.
  while (in >> w.dataBits >> w.stopBits >> w.parity >> w.inverted >> bytes >> w.samples) {
    w.bytes.clear();
    // The bytes are two hex digits each with one separator character between them, hence the step
    // of 3: in "41-0f" the pairs start at 0 and 3.
    for (size_t i = 0; i < bytes.size(); i += 3) w.bytes.push_back(uint8_t(std::stoi(bytes.substr(i, 2), nullptr, 16)));
    cases.push_back(w);
  }
  return cases;
}

// The reference's timing: baud 1024 and a step of an eighth of a bit, both exact in binary.
constexpr int32_t kReferenceBaud = 1024;
// One bit lasts 1/1024 s, which is 8 of these steps. The loops that hold a level for 8 ticks per
// bit depend on this ratio.
constexpr double kReferenceStep = 1.0 / 8192;

}  // namespace

TEST_F(ScriptDevices, SettingsAreCorrectedAndPortsFoundByExactName) {
  struct Setting {
    int32_t baud, dataBits, stopBits, parity;
    int32_t wantBaud, wantData, wantStop, wantParity, wantFrame;
  };
  // Each setting out of range falls back on its own default: 9600 baud, 8 data bits, 1 stop bit,
  // no parity. The frame length counts the start bit, the data bits, a parity bit if there is one,
  // and the stop bits: 300 baud with 5 data, 2 stop and parity gives 1 + 5 + 1 + 2 = 9.
  const Setting cases[] = {
      {9600, 8, 1, 0, 9600, 8, 1, 0, 10},  {100, 9, 3, 3, 9600, 8, 1, 0, 10}, {300, 5, 2, 1, 300, 5, 2, 1, 9},
      {299, 4, 0, -1, 9600, 8, 1, 0, 10},  {115200, 7, 2, 2, 115200, 7, 2, 2, 11},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Setting& c = cases[i];
    IScriptUART uart(&engine, "RX", "TX", c.baud, c.dataBits, c.stopBits, c.parity, 0.0, 5.0);
    EXPECT_EQ(uart.baud, c.wantBaud) << i;
    EXPECT_EQ(uart.dataBits, c.wantData) << i;
    EXPECT_EQ(uart.stopBits, c.wantStop) << i;
    EXPECT_EQ(uart.parity, c.wantParity) << i;
    EXPECT_EQ(uart.frameLength, c.wantFrame) << i;
    // The receive threshold is midway between the two levels, (0 + 5) / 2.
    EXPECT_EQ(uart.threshold, 2.5) << i;
  }
  IScriptUART found(&engine, "RX", "TX", 9600, 8, 1, 0, 0, 5);
  EXPECT_EQ(found.receiveInput, 0);
  EXPECT_EQ(found.transmitOutput, 0);
  // The wrong case in one name and the trailing space in the other are both enough to leave the
  // port unfound.
  IScriptUART missing(&engine, "rx", "TX ", 9600, 8, 1, 0, 0, 5);
  EXPECT_EQ(missing.receiveInput, -1);
  EXPECT_EQ(missing.transmitOutput, -1);
  missing.Write("A", 1);
  missing.Tick(1e-4);  // neither direction: nothing happens
  // Without an output the byte stays queued, unlike the case of an output with a null cell, where
  // it is sent and leaves the queue.
  EXPECT_EQ(missing.GetSendCount(), 1);
}

TEST_F(ScriptDevices, ListIdsAndReset) {
  // A device links itself in at the head of the engine's list, so the newest comes first. These
  // are on the heap because Reset deletes what is still listed; a UART on the stack must not be
  // alive when Reset runs.
  IScriptUART* a = new IScriptUART(&engine, "", "", 9600, 8, 1, 0, 0, 5);
  IScriptUART* b = new IScriptUART(&engine, "", "", 9600, 8, 1, 0, 0, 5);
  EXPECT_EQ(engine.devices, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(b->id, a->id + 1);
  delete b;
  EXPECT_EQ(engine.devices, a);
  EXPECT_EQ(a->previous, nullptr);
  engine.Reset();  // frees the rest
  EXPECT_EQ(engine.devices, nullptr);
}

TEST_F(ScriptDevices, QueuesAreFifoAndBounded) {
  IScriptUART uart(&engine, "RX", "TX", 9600, 8, 1, 0, 0, 5);
  // The bytes go straight into the queue, past the line receiver. The second append falls between
  // two partial reads to check that the order holds across them.
  uart.receiveQueue.Append(reinterpret_cast<const uint8_t*>("abcde"), 5);
  EXPECT_EQ(Take(uart, 2), "ab");
  uart.receiveQueue.Append(reinterpret_cast<const uint8_t*>("fg"), 2);
  EXPECT_EQ(Take(uart, 0), "");
  EXPECT_EQ(Take(uart, 10), "cdefg");
  EXPECT_EQ(Take(uart, 10), "");

  std::string block(999999, 'x');
  EXPECT_EQ(uart.Write(block.data(), int32_t(block.size())), 999999);
  // The fill is checked before the block is added and the block is not cut to fit, so the queue
  // can end above the mark: 999,999 + 10 = 1,000,009. After that even one byte is refused and
  // Write returns 0.
  EXPECT_EQ(uart.Write("0123456789", 10), 10);  // 999,999 waiting: accepted whole
  EXPECT_EQ(uart.GetSendCount(), 1000009);
  EXPECT_EQ(uart.Write("z", 1), 0);
  EXPECT_EQ(uart.Write("z", 0), 0);
}

// Every setting, both level orders: the transmit line sample by sample, and the same samples fed
// to a receiver give the bytes back.
TEST_F(ScriptDevices, WaveformsMatchTheReferenceAndReceiveBack) {
  const std::vector<Waveform> cases = ReadWaveforms();
  // 4 data sizes, 2 stop settings, 3 parities and 2 level orders make 48.
  ASSERT_EQ(cases.size(), 48u);
  for (const Waveform& w : cases) {
    const std::string name = std::to_string(w.dataBits) + "/" + std::to_string(w.stopBits) + "/" +
                             std::to_string(w.parity) + (w.inverted ? " inverted" : "");
    const double level0 = w.inverted ? 5.0 : 0.0, level1 = w.inverted ? 0.0 : 5.0;
    IScriptUART tx(&engine, "", "TX", kReferenceBaud, w.dataBits, w.stopBits, w.parity, level0, level1);
    IScriptUART rx(&engine, "RX", "", kReferenceBaud, w.dataBits, w.stopBits, w.parity, level0, level1);
    ASSERT_EQ(tx.Write(w.bytes.data(), int32_t(w.bytes.size())), int32_t(w.bytes.size()));
    ports.inputValues[0] = level1;
    for (size_t k = 0; k < w.samples.size(); ++k) {
      // The order within a step matters: the transmitter sets its cell, the level is copied to the
      // input, and then the receiver samples it, so both sides see the same sample in the same
      // step.
      tx.Tick(kReferenceStep);
      const double level = ports.cells[0]->ToDouble();
      ASSERT_EQ(level, w.samples[k] == '1' ? level1 : level0) << name << " sample " << k;
      ports.inputValues[0] = level;
      rx.Tick(kReferenceStep);
    }
    std::string want;
    // Only the low dataBits bits travel on the line. With 5 data bits the mask is 31, so 0x41
    // would come back as 0x01.
    for (uint8_t b : w.bytes) want += char(b & ((1 << w.dataBits) - 1));
    EXPECT_EQ(Take(rx, 100), want) << name;
    ports.cells[0]->SetDouble(0.0);
  }
}

TEST_F(ScriptDevices, ReceiverChecksParityStopBitsAndIgnoresShortGlitches) {
  // Byte 0x03 (two ones) with the given parity and stop bits, 8 samples a bit, then idle.
  auto feed = [&](IScriptUART& rx, int parityBit, int stopBit) {
    // Start bit, eight data bits with the lowest first, parity, stop, then two idle bits so that
    // the next call begins with a clean falling edge.
    std::vector<int> bits = {0, 1, 1, 0, 0, 0, 0, 0, 0, parityBit, stopBit, 1, 1};
    for (int bit : bits)
      for (int s = 0; s < 8; ++s) {
        ports.inputValues[0] = bit ? 5.0 : 0.0;
        rx.Tick(kReferenceStep);
      }
  };
  IScriptUART odd(&engine, "RX", "", kReferenceBaud, 8, 1, 1, 0, 5);
  // Two ones in the data need a parity bit of 1 for an odd total; with 0 the total is even and the
  // byte is dropped. The even receiver below wants the opposite.
  feed(odd, 1, 1);
  EXPECT_EQ(Take(odd, 10), "\x03");
  feed(odd, 0, 1);
  EXPECT_EQ(Take(odd, 10), "");
  feed(odd, 1, 0);  // framing error
  EXPECT_EQ(Take(odd, 10), "");
  IScriptUART even(&engine, "RX", "", kReferenceBaud, 8, 1, 2, 0, 5);
  feed(even, 0, 1);
  EXPECT_EQ(Take(even, 10), "\x03");

  // A space of 3 samples (under half a bit of 8) on an idle line starts nothing.
  IScriptUART idle(&engine, "RX", "", kReferenceBaud, 8, 1, 0, 0, 5);
  for (int k = 0; k < 400; ++k) {
    // Every 40 samples begin with 3 low ones, which makes ten glitches in 400 samples.
    ports.inputValues[0] = k % 40 < 3 ? 0.0 : 5.0;
    idle.Tick(kReferenceStep);
  }
  EXPECT_EQ(idle.receiveBitCount, 0);
  EXPECT_EQ(Take(idle, 10), "");
}

TEST_F(ScriptDevices, FullReceiveQueueDropsBytes) {
  IScriptUART rx(&engine, "RX", "", kReferenceBaud, 8, 1, 0, 0, 5);
  // This leaves room for exactly one byte: the first frame brings the count to 1,000,000 and the
  // second is dropped.
  std::string full(size_t(999999), 'q');
  rx.receiveQueue.Append(reinterpret_cast<const uint8_t*>(full.data()), int32_t(full.size()));
  for (int frame = 0; frame < 2; ++frame)
    for (int bit : {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1})
      for (int s = 0; s < 8; ++s) {
        ports.inputValues[0] = bit ? 5.0 : 0.0;
        rx.Tick(kReferenceStep);
      }
  EXPECT_EQ(rx.GetReceiveCount(), 1000000);
}

TEST_F(ScriptDevices, NullOutputCellIsNeverWritten) {
  ports.AddOutput(u"");  // an unnamed port has no script variable
  IScriptUART tx(&engine, "", "", kReferenceBaud, 8, 1, 0, 0, 5);
  // Output 1 is the unnamed port just added, after TX at 0, and its cell is null.
  tx.transmitOutput = 1;
  tx.Write("U", 1);
  // A frame is 10 bits of 8 ticks, so 100 ticks cover it whole and the byte must have left the
  // queue.
  for (int k = 0; k < 100; ++k) tx.Tick(kReferenceStep);
  EXPECT_EQ(tx.GetSendCount(), 0);
}
