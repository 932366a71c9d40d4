// Base of the simulated peripherals (ports, converter, USART, external interrupts, timers).
//
// A module is created from its element of the part description's IO_MODULE list by
// CreateIoModule (part_description.h), which pushes it at the head of the owner's module list,
// and configured by its Configure, which reads that element through its closing tag. From then:
//   - Reset runs at every power-on reset, after the core cleared the data space and the hook
//     tables: a module writes its registers' power-on values and installs its hooks there
//     (AVR::InstallHooks);
//   - Tick runs once per clock, after the core's ExecuteClock, in list order (the module the part
//     description lists last is ticked first); it may enter an interrupt with EnterInterrupt when
//     avr->clocksLeft is 0 and the I flag is set, and the first module to do so wins the clock;
//   - pins are found with AVR::FindPinByFunction, vectors with AVR::FindVector, and pin voltages
//     and kinds changed only through AVR::SetPinVoltage and AVR::SetPinKind.
// A Tick may be skipped only on clocks in which it provably changes nothing: a module whose next
// Tick would repeat this one exactly as long as nothing it reads changes (its registers, pins,
// vcc) sets `quiet` and `quietEpoch` to the AVR's ChangeEpoch() from the start of that Tick;
// AVR::RunClock passes it over while the epoch is unchanged. A module that counts clocks (a
// running timer) stays not quiet. Reset clears `quiet`.
#pragma once

namespace avr {

class AVR;

class IO_Module {
 public:
  explicit IO_Module(AVR* owner) : avr(owner) {}
  virtual ~IO_Module() = default;
  IO_Module(const IO_Module&) = delete;
  IO_Module& operator=(const IO_Module&) = delete;

  virtual void Tick() {}
  virtual void Reset() {}
  // Reads the module's element; `cursor` stands right after the element's name. The result is
  // not used by the reader.
  virtual bool Configure(const char*& cursor, const char* elementName) {
    (void)cursor;
    (void)elementName;
    return false;
  }

  AVR* avr;                   // the owner (not owned)
  IO_Module* next = nullptr;  // the next module of the owner's list
  bool quiet = false;         // Tick changes nothing while the owner's change epoch equals quietEpoch
  uint32_t quietEpoch = 0;
};

}  // namespace avr
