// Helpers of the timer tests.
#include "support/avr_timers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "avr/part_description.h"
#include "avr/timer16.h"
#include "support/avr_machine.h"
#include "support/fixtures.h"

namespace avr_test {

// Scans the raw text for opening tags instead of parsing it. Each new timer goes to the front of
// the machine's module list, so timers made here end up in the reverse of their text order.
void AddTimers(avr::AVR& a, const std::string& partText) {
  if (!Timers(a).empty()) return;
  const char* text = partText.c_str();
  // Closing tags do not match because of their slash. Searching again from at + 1 lets every
  // continue below move on to the next element.
  for (const char* at = std::strstr(text, "<TIMER_COUNTER_"); at; at = std::strstr(at + 1, "<TIMER_COUNTER_")) {
    const char* nameStart = at + 1;
    const char* nameEnd = nameStart + std::strcspn(nameStart, " >/");
    std::string name(nameStart, nameEnd);
    const char* idStart = std::strstr(nameEnd, "<ID>");
    if (!idStart) continue;
    idStart += 4;
    std::string id(idStart, std::strcspn(idStart, "<"));
    avr::IO_Module* module = avr::CreateTimerModule(a, id.c_str());
    if (!module) continue;
    module->next = a.modules;
    a.modules = module;
    // Configure gets the position just past the element's name, so it starts inside this element
    // and not at the beginning of the text.
    const char* cursor = nameEnd;
    module->Configure(cursor, name.c_str());
  }
}

std::unique_ptr<avr::AVR> MakeTimerAvr(const std::string& partText) {
  auto a = std::make_unique<avr::AVR>();
  avr::LoadPartDescriptionText(*a, partText.data(), partText.size());
  AddTimers(*a, partText);
  for (uint16_t& word : a->flash) word = 0;  // NOP
  a->Reset();
  a->SetSP(0x08FF);
  return a;
}

std::unique_ptr<avr::AVR> MakeTimerAvrFromDevice(const char* device) {
  return MakeTimerAvr(ReadFileBytes(PartDescriptionPath(device)));
}

std::vector<avr::Timer*> Timers(avr::AVR& a) {
  std::vector<avr::Timer*> found;
  for (avr::IO_Module* m = a.modules; m; m = m->next)
    if (auto* t = dynamic_cast<avr::Timer*>(m)) found.push_back(t);
  return found;
}

avr::Timer* TimerAt(avr::AVR& a, uint16_t tcntAddress) {
  // Compares pointers into the data memory, so a timer is found by where its TCNT lies, whatever
  // its name or list position.
  for (avr::Timer* t : Timers(a))
    if (t->Register(avr::kTcnt) == a.data + tcntAddress) return t;
  return nullptr;
}

std::string OneTimerPart(const char* id, const char* children, char letter) {
  const std::string l(1, letter);
  std::string xml = "<PART><PACKAGE><PACKAGES>[DIP]</PACKAGES><DIP><NMB_PIN>16</NMB_PIN>";
  const std::string pins[] = {"PB0:T" + l, "PB1:OC" + l + "A:OC" + l, "PB2:OC" + l + "B", "PB3:OC" + l + "C",
                              "PB4:TOSC1"};
  for (int i = 0; i < 5; ++i)
    xml += "<PIN" + std::to_string(i + 1) + "><NAME>[" + pins[i] + "]</NAME></PIN" + std::to_string(i + 1) + ">";
  xml += "</DIP></PACKAGE><INTERRUPT_VECTOR><NMB_VECTORS>7</NMB_VECTORS>";
  // The overflow source comes in both spellings, with a blank and with an underscore. Entry i
  // becomes vector i + 1 at address 2 * i: COMPA, at index 2, is VECTOR3 at address 4.
  const std::string sources[] = {"RESET", "TIMER" + l + " OVF", "TIMER" + l + " COMPA", "TIMER" + l + " COMPB",
                                 "TIMER" + l + " COMPC", "TIMER" + l + "_OVF", "TIMER" + l + "_COMP"};
  for (int i = 0; i < 7; ++i) {
    std::string n = std::to_string(i + 1);
    xml += "<VECTOR" + n + "><PROGRAM_ADDRESS>" + std::to_string(2 * i) + "</PROGRAM_ADDRESS><SOURCE>" + sources[i] +
           "</SOURCE></VECTOR" + n + ">";
  }
  xml += "</INTERRUPT_VECTOR><IO_MODULE><TIMER_COUNTER_" + l + "><ID>" + id + "</ID>";
  std::string list = children;
  for (size_t pos = 0; pos < list.size();) {
    size_t end = list.find(' ', pos);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(pos, end - pos);
    // Items without '=' are dropped, which also covers the empty items that doubled blanks
    // produce.
    size_t eq = item.find('=');
    if (eq != std::string::npos) {
      std::string name = item.substr(0, eq);
      xml += "<" + name + "><MEM_ADDR>" + item.substr(eq + 1) + "</MEM_ADDR><IO_ADDR>NA</IO_ADDR></" + name + ">";
    }
    pos = end + 1;
  }
  xml += "</TIMER_COUNTER_" + l + "></IO_MODULE></PART>";
  return xml;
}

std::vector<PinEdge> RunAndWatch(avr::AVR& a, int32_t pin, uint64_t clocks) {
  std::vector<PinEdge> edges;
  // The level is sampled before the first clock, so a change made by that clock is recorded as an
  // edge at index 0.
  bool level = a.PinVoltage(pin) >= a.vcc * 0.5;
  for (uint64_t clock = 0; clock < clocks; ++clock) {
    a.RunClock();
    bool now = a.PinVoltage(pin) >= a.vcc * 0.5;
    if (now != level) edges.push_back({clock, now});
    level = now;
  }
  return edges;
}

Waveform LastPeriod(const std::vector<PinEdge>& edges) {
  Waveform w;
  // The last rising edge that has a full period before it: rise, fall, rise.
  for (size_t i = edges.size(); i-- > 2;) {
    // With a rise at 10, fall at 14, rise at 20 and fall at 24, the last edge is skipped as low;
    // the rise at 20 then gives period 10 and high time 4.
    if (!edges[i].high || edges[i - 1].high || !edges[i - 2].high) continue;
    w.period = static_cast<int64_t>(edges[i].clock - edges[i - 2].clock);
    w.high = static_cast<int64_t>(edges[i - 1].clock - edges[i - 2].clock);
    break;
  }
  return w;
}

namespace {
// Registers that take two bytes in a 16-bit timer. For the others the next byte is not part of the
// value and must stay untouched.
bool IsWide(avr::TimerRegister r) {
  return r == avr::kTcnt || r == avr::kOcrA || r == avr::kOcrB || r == avr::kOcrC || r == avr::kIcr;
}
}  // namespace

void RunTimerCase(const std::string& partText, const TimerCase& c) {
  SCOPED_TRACE(c.name);
  auto a = MakeTimerAvr(partText);
  std::vector<avr::Timer*> timers = Timers(*a);
  ASSERT_EQ(timers.size(), 1u);
  avr::Timer* t = timers[0];
  ASSERT_TRUE(t->IsBound());
  bool wide = dynamic_cast<avr::Timer16*>(t) != nullptr;
  for (const PinVolts& p : c.pinsBefore) a->SetPinVoltage(p.pin, p.volts);
  // One clock after each write but the last, as firmware writes them: the register that starts
  // the clock comes last in the cases.
  for (size_t i = 0; i < c.set.size(); ++i) {
    const TimerRegisterValue& v = c.set[i];
    uint8_t* r = t->Register(v.reg);
    ASSERT_NE(r, nullptr);
    r[0] = static_cast<uint8_t>(v.value);
    // 0x1234 is stored as 0x34 in r[0] and 0x12 in r[1].
    if (wide && IsWide(v.reg)) r[1] = static_cast<uint8_t>(v.value >> 8);
    // The bytes were stored straight into register memory, not by an executed instruction, so the
    // machine has to be told.
    a->NoteChange();
    if (i + 1 < c.set.size()) a->RunClock();
  }
  // The clocks must run even when no waveform is checked; OCA then merely stands in as the pin to
  // watch.
  std::vector<PinEdge> edges = RunAndWatch(*a, c.watchedPin ? c.watchedPin : kPinOCA, c.clocks);
  for (const TimerRegisterValue& v : c.expect) {
    const uint8_t* r = t->Register(v.reg);
    uint16_t value = static_cast<uint16_t>(r[0] | (wide && IsWide(v.reg) ? r[1] << 8 : 0));
    EXPECT_EQ(value, v.value) << "register slot " << int(v.reg);
  }
  for (const PinVolts& p : c.pinsAfter) EXPECT_EQ(a->PinVoltage(p.pin), p.volts) << "pin " << p.pin;
  if (c.watchedPin) {
    // A pin with no full period yields 0 for both values, so a case can expect zeros for a steady
    // pin.
    Waveform w = LastPeriod(edges);
    EXPECT_EQ(w.period, c.period) << "period";
    EXPECT_EQ(w.high, c.high) << "high time";
  }
}

void RunTimerTable(const std::string& partText, const std::vector<TimerCase>& cases) {
  // A failed ASSERT leaves only RunTimerCase, so the remaining cases still run.
  for (const TimerCase& c : cases) RunTimerCase(partText, c);
}

}  // namespace avr_test
