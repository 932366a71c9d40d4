// The device built-ins as scripts call them: OpenUART's settings, Write's byte streams, Read's
// waiting forms, Close, and a device closed by timer code while Read waits for it.
#include <gtest/gtest.h>

#include <string>

#include "script/builtins.h"
#include "script/devices.h"
#include "support/script_builtins.h"

namespace {

// One input "RX", one output "TX"; each synchronisation delivers the next byte of `incoming` to
// the newest device.
class DeviceScripts : public ::testing::Test, public CScriptEngine::PortHost, public CScriptEngine::SyncCallback {
 protected:
  // The fixture is both the engine's port host and its sync callback. OutputCell hands back the
  // very cell defined here as TX, so a script's assignment to TX and a device driving its line
  // change one and the same value. 0.125 is a power of two, so sums of ticks stay exact.
  DeviceScripts() {
    engine.dT = 0.125;
    engine.portHost = this;
    engine.syncCallback = this;
    engine.RegisterBuiltins();
    tx = engine.DefineGlobal("TX");
    tx->SetDouble(0.0);
  }
  // Every name but RX gives -1, the empty one included, so a device opened with '' has no input
  // here.
  int32_t FindInput(const char16_t* name) const override { return std::u16string(name) == u"RX" ? 0 : -1; }
  int32_t FindOutput(const char16_t* name) const override { return std::u16string(name) == u"TX" ? 0 : -1; }
  // The line rests at 5, the default level of a 1 and so a UART's idle level. No start bit comes
  // in through it; the bytes arrive from OnSync alone.
  double InputValue(int32_t) const override { return 5.0; }
  ScriptValue* OutputCell(int32_t) const override { return tx; }
  void OnSync() override {
    ++syncs;
    // The head of the device list is the newest device. A tick without a device takes nothing from
    // `incoming`, so bytes wait until one is open.
    if (engine.devices && delivered < incoming.size()) {
      const uint8_t byte = uint8_t(incoming[delivered++]);
      engine.devices->receiveQueue.Append(&byte, 1);
    }
  }

  // Runs the script; r described, or "error".
  std::string Run(const std::string& script) {
    // Globals outlive the call: a later script can use the d an earlier one opened, and r keeps
    // its former value when a script does not set it.
    CScriptFile* file = engine.AddText("main", script.c_str());
    engine.ExecuteList(file->text);
    if (engine.errorFlag) return "error";
    const ScriptVariable* r = engine.globalScope->Find("r");
    if (!r || !r->value) return "no r";
    char buffer[64];
    const ScriptValue* v = r->value;
    // A string without text ("none") is told apart from an empty one ("''").
    if (v->kind == SCRIPT_STRING) return v->GetText() ? "'" + std::string(v->GetText(), v->GetTextLength()) + "'" : "none";
    if (v->kind == SCRIPT_NULL) return "null";
    return v->ToText(buffer, sizeof buffer);
  }
  // Needs an open device, since it reads the head of the list without a check.
  std::string Sent() const {
    std::string bytes(size_t(engine.devices->GetSendCount()), '\0');
    engine.devices->sendQueue.Take(reinterpret_cast<uint8_t*>(&bytes[0]), int32_t(bytes.size()));
    return bytes;
  }

  script_test::CapturingConsole console;
  CScriptEngine engine;
  ScriptValue* tx = nullptr;
  std::string incoming;
  size_t delivered = 0;
  int syncs = 0;
};

}  // namespace

TEST_F(DeviceScripts, OpenUartDefaultsAndParityNames) {
  EXPECT_EQ(Run("r = OpenUART('RX');"), "null");
  // The left call runs first and gets the lower handle h, the right one h + 1, hence -1. The
  // second device is then the list's head and the first its successor.
  EXPECT_EQ(Run("r = OpenUART('RX', 'TX') - OpenUART('RX', 'TX', 115200, 8, 1, 'EVEN');"), "-1");
  const IScriptUART* even = static_cast<const IScriptUART*>(engine.devices);
  const IScriptUART* plain = static_cast<const IScriptUART*>(even->next);
  EXPECT_EQ(plain->baud, 9600);
  EXPECT_EQ(plain->dataBits, 8);
  EXPECT_EQ(plain->stopBits, 1);
  EXPECT_EQ(plain->parity, 0);
  EXPECT_EQ(plain->level0, 0.0);
  EXPECT_EQ(plain->level1, 5.0);
  EXPECT_EQ(plain->receiveInput, 0);
  EXPECT_EQ(plain->transmitOutput, 0);
  EXPECT_EQ(even->baud, 115200);
  EXPECT_EQ(even->parity, 1);
  struct Case {
    const char* parity;
    int32_t code;
  };
  // Parity names ignore case and may be digits in quotes; a fraction is cut (1.9 gives 1); an
  // unknown name or number gives 0. The baud rate of 100 is not taken and falls back to 9600. With
  // levels 1 and -1 the threshold 0 lies midway.
  const Case cases[] = {{"'none'", 0}, {"'Odd'", 2}, {"'2'", 2}, {"'x'", 0}, {"1.9", 1}, {"7", 0}};
  for (const Case& c : cases) {
    Run((std::string("OpenUART('RX', 'TX', 100, 9, 0, ") + c.parity + ", 1, -1);").c_str());
    const IScriptUART* uart = static_cast<const IScriptUART*>(engine.devices);
    EXPECT_EQ(uart->parity, c.code) << c.parity;
    EXPECT_EQ(uart->baud, 9600) << c.parity;
    EXPECT_EQ(uart->level0, 1.0) << c.parity;
    EXPECT_EQ(uart->threshold, 0.0) << c.parity;
  }
  EXPECT_EQ(Run("r = OpenUART('" + std::string(200, 'R') + "', 'TX') > 0;"), "true");
}

TEST_F(DeviceScripts, WriteQueuesTheBytesOfEachForm) {
  struct Case {
    const char* script;
    const char* result;
    std::string sent;
  };
  // Without a type a number sends its low byte: 258 is 0x0102, so 2. An array starts at the given
  // index: 322 is 0x142, so 0x42, and the text 'C' becomes 0. A binary's range is cut at its end
  // (3, 9 of 4 bytes sends one), a start at the end sends 0 bytes, a negative one gives null.
  // Write(d) alone returns the number of bytes waiting.
  const Case cases[] = {
      {"r = Write(d, 'AB');", "2", "AB"},
      {"r = Write(d, 258, 'uint16_be');", "2", std::string("\x01\x02", 2)},
      {"r = Write(d, 258);", "1", "\x02"},
      {"r = Write(d, -1.5, 'float');", "4", std::string("\x00\x00\xC0\xBF", 4)},
      {"r = Write(d, 255, 'hex2');", "2", "FF"},
      {"r = Write(d, array(65, 322, 'C'), 1);", "2", std::string("\x42\x00", 2)},
      {"b = binary(4); set_bin(b, 0, 'wxyz'); r = Write(d, b, 1, 2);", "2", "xy"},
      {"b = binary(4); set_bin(b, 0, 'wxyz'); r = Write(d, b, 3, 9);", "1", "z"},
      {"r = Write(d, binary(4), 4);", "0", ""},
      {"r = Write(d, binary(4), -1);", "null", ""},
      {"r = Write(d, 'x', 'nosuchtype');", "null", ""},
      {"r = Write(d, toString(''), 'string');", "0", ""},
      {"Write(d, 'abc'); r = Write(d);", "3", "abc"},
      {"r = Write(d + 1000, 'x');", "null", ""},
      {"r = Write();", "null", ""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each case starts with an empty queue. The built-ins have to be registered again after Reset,
    // while TX is not defined anew, so the device is opened without an output.
    engine.Reset();
    engine.RegisterBuiltins();
    Run("d = OpenUART('RX', '');");
    EXPECT_EQ(Run(cases[i].script), cases[i].result) << i << ": " << cases[i].script;
    EXPECT_EQ(Sent(), cases[i].sent) << i << ": " << cases[i].script;
  }
}

TEST_F(DeviceScripts, ReadWaitsByTickingAndTakesLines) {
  incoming = std::string("AB\r\nC", 5);
  EXPECT_EQ(Run("d = OpenUART('RX', 'TX'); r = Read(d, 'string');"), "'AB'");
  // One tick each for A, B and CR. The line ends at CR already and leaves the LF to the next read.
  EXPECT_EQ(syncs, 3);
  EXPECT_EQ(Run("r = Read(d);"), "0");  // LF not delivered yet: one byte per tick
  EXPECT_EQ(Run("r = Read(d, 'byte');"), "10");
  EXPECT_EQ(Run("r = time();"), "0.500000");

  incoming = std::string("\x01\x02wxyz", 6) + "0123456789";
  // Restarts delivery in the new text; the C of the first text was never delivered. From here each
  // read takes up where the last one stopped: 0x0102 is 258, then "wxy" goes to offset 2 and grows
  // the binary to 5 bytes (3 * 100 + 5), then 'z' (122) and '0' (48) go to a[1] and a[2].
  delivered = 0;
  EXPECT_EQ(Run("r = Read(d, 'uint16_be');"), "258");
  EXPECT_EQ(Run("b = binary(1); r = Read(d, b, 2, 3) * 100 + count(b);"), "305");
  EXPECT_EQ(Run("r = get_bin(b, 2, 'string', 3);"), "'wxy'");
  EXPECT_EQ(Run("r = Read(d, b);"), "0");  // returns at once with what waits
  EXPECT_EQ(Run("a = array(); r = Read(d, a, 1, 2) * 100 + count(a);"), "203");
  EXPECT_EQ(Run("r = a[1] * 1000 + a[2];"), "122048");
  EXPECT_EQ(Run("r = Read(d, 'string', 3);"), "'123'");
  EXPECT_EQ(Run("r = Read(d, 'string', 0);"), "none");
  EXPECT_EQ(Run("r = Read(d, b, -1, 1);"), "null");
  EXPECT_EQ(Run("r = Read(d, 'nosuchtype');"), "null");
  EXPECT_EQ(Run("Close(d); r = Read(d);"), "null");
  EXPECT_EQ(Run("r = Close(d);"), "null");
}

TEST_F(DeviceScripts, ALineStopsAfterItsLimit) {
  incoming = std::string(5000, 'q');
  // No line end ever comes, so the read stops at 4095 characters, one tick for each. 905 bytes are
  // left for the next read.
  EXPECT_EQ(Run("d = OpenUART('RX', 'TX'); r = count(Read(d, 'string'));"), "4095");
  EXPECT_EQ(Run("r = count(Read(d, 'string', 3));"), "3");
}

TEST_F(DeviceScripts, ADeviceClosedByTimerCodeEndsTheWait) {
  // The timer fires once, on the third tick. Nothing is in `incoming`, so only the closing can end
  // the wait, and the read must notice that its device has gone.
  EXPECT_EQ(Run("d = OpenUART('RX', 'TX'); SetTimer('Close(d);', 3 * dT, true); r = Read(d, 'byte');"), "null");
  EXPECT_EQ(syncs, 3);
  EXPECT_EQ(engine.devices, nullptr);
}

// The device steps once per synchronisation, after the sync callback: the transmit line changes in
// the same call that writes the script's output variable.
TEST_F(DeviceScripts, TheEngineTickStepsDevicesInModelTime) {
  // Write only queues the byte, so the script's 7 stands until the first sync, where the device
  // overwrites it with the start bit. A bit at 300 baud lasts about 0.0033, far less than a tick.
  EXPECT_EQ(Run("d = OpenUART('', 'TX', 300); Write(d, 1); TX = 7; r = TX;"), "7");
  EXPECT_EQ(Run("sync(); r = TX;"), "0.000000");  // the start bit
  EXPECT_EQ(Run("sync(); r = TX;"), "5.000000");  // bit 0 of 1; dT = 0.125 is longer than a bit: one bit a tick
}

// Without a simulation (no synchronisation callback) nothing can bring a byte: a wait ends.
TEST(DeviceScriptsWithoutSimulation, AWaitThatNothingFeedsEnds) {
  script_test::CapturingConsole console;
  CScriptEngine engine;
  engine.dT = 0.125;
  engine.RegisterBuiltins();
  engine.ExecuteList(engine.AddText("main", "d = OpenUART('RX', 'TX'); r = array(Read(d, 'byte'), Read(d, 'string'), time());")->text);
  ASSERT_FALSE(engine.errorFlag);
  const ScriptArray* r = engine.globalScope->Find("r")->value->payload.array;
  ASSERT_EQ(r->length, 3);
  EXPECT_EQ(r->Get(0)->kind, SCRIPT_NULL);
  EXPECT_EQ(r->Get(1)->kind, SCRIPT_NULL);
  EXPECT_EQ(engine.modelTime, 0.25);  // one tick each
}
