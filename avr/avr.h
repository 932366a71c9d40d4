// The simulated AVR microcontroller: registers, data space, program memory, EEPROM, register
// hooks, package pins, interrupt vectors and the peripheral modules; executed clock by clock.
//
// A clock of the whole microcontroller is ExecuteClock followed by every module's Tick in list
// order (RunClock does both). A module whose Tick would change nothing until something it reads
// changes may say so (IO_Module::quietEpoch); RunClock then passes it over while ChangeEpoch()
// stays the same. The epoch advances at every firmware write below peripheralSpaceEnd, every
// change of a pin, and Reset; code that writes `data` below that address, or `vcc`, directly
// between clocks (debugger, viewers, the AVR block) calls NoteChange(). An instruction executes whole in its first clock; the clocks it
// still owes are then burnt one per call (clocksLeft). Modules see firmware accesses to their
// registers through hooks (InstallHooks) and raise interrupts with EnterInterrupt, only at an
// instruction boundary (clocksLeft == 0) with I set.
//
// The object is about 330 KB: always create it on the heap.
#pragma once
#include <cstdint>

#include "avr/limits.h"
#include "avr/symbols.h"
#include "model/array.h"

namespace avr {

class IO_Module;

// Supplies the value a firmware read of `address` receives.
using ReadHook = uint8_t (*)(void* context, uint16_t address);
// Performs a firmware write of `value` to `address`; nothing reaches `data` unless it stores it.
using WriteHook = void (*)(void* context, uint16_t address, uint8_t value);

// Status register bits.
enum SregBit : uint8_t { kFlagC = 0, kFlagZ = 1, kFlagN = 2, kFlagV = 3, kFlagS = 4, kFlagH = 5, kFlagT = 6, kFlagI = 7 };

// Data addresses of the core's own registers.
constexpr uint16_t kAddressRampz = 0x5B;
constexpr uint16_t kAddressEind = 0x5C;
constexpr uint16_t kAddressSpl = 0x5D;
constexpr uint16_t kAddressSph = 0x5E;
constexpr uint16_t kAddressSreg = 0x5F;
constexpr uint16_t kIoBase = 0x20;  // I/O address A is data address A + 0x20

// How SBI and CBI write an I/O register that holds interrupt flags (bits a written 1 clears).
enum class FlagBitAccess : uint8_t {
  kReadModifyWrite,  // the register is read, the bit changed and the whole byte written back:
                     // every set flag is written as 1 and clears (ATmega8/16/32)
  kSingleBit,        // only the addressed bit is written: SBI clears that flag alone, CBI none
};

// The clear-on-one bits of a register that holds interrupt flags alone.
constexpr uint8_t kAllFlags = 0xFF;

// Pin kinds.
enum PinKind : uint8_t {
  kPinPort = 0,        // an I/O pin under the control of its port
  kPinPeripheral = 1,  // an I/O pin taken over by a peripheral: the port neither drives nor pulls it
  kPinSystem = 2,      // supply, reference, crystal, reset, not connected
};

class AVR {
 public:
  AVR();
  virtual ~AVR();
  AVR(const AVR&) = delete;
  AVR& operator=(const AVR&) = delete;

  // Power-on reset: data, registers, pc, clocksLeft and hooks cleared, peripheral pins handed
  // back to their ports, then every module's Reset in list order. Program memory, EEPROM,
  // symbols, pin voltages and names, vectors, frequency and vcc are kept.
  void Reset();
  // Deletes the modules and clears hooks, pins, vectors, package names and sizes back to the
  // constructor's values: the state a part description is read into. Keeps the chosen package
  // name, program memory, EEPROM and symbols.
  void ClearPartDescription();

  // Clears what a previous part description set (ClearPartDescription), then reads the file
  // (part_description.h). False, with nothing changed, when the file cannot be read whole, is not
  // a complete part, or gives no package with pins.
  bool LoadPartDescriptionFile(const char16_t* path);

  // One clock of the core, then one Tick of every module.
  void RunClock();
  // RunClock `count` times (the loop of the AVR block's tick, without a call per clock).
  void RunClocks(uint64_t count);
  // Frees the module list (each through its virtual destructor).
  void DeleteModules();

  // Vector address by SOURCE name (a null name matches an absent one); 0 when none matches.
  uint16_t FindVector(const char* name) const;
  // The first pin 1..pinCount whose comma-separated name list holds `function` as a whole item;
  // 0 when none.
  int32_t FindPinByFunction(const char* function) const;

  // Installs a module's hooks at a data address; addresses from limits::kHookCount get none.
  // `clearOnOne` names the bits of the register that a written 1 clears (its interrupt flags).
  void InstallHooks(uint32_t address, ReadHook read, WriteHook write, void* context, uint8_t clearOnOne = 0);

  // Firmware-visible data access: through the hooks below limits::kHookCount, else `data`.
  uint8_t ReadData(uint16_t address) {
    if (address < limits::kHookCount && readHooks[address]) return readHooks[address](hookContexts[address], address);
    return data[address];
  }
  void WriteData(uint16_t address, uint8_t value) {
    if (address < peripheralSpaceEnd) ++changeEpoch;
    if (address < limits::kHookCount && writeHooks[address])
      writeHooks[address](hookContexts[address], address, value);
    else
      data[address] = value;
  }

  uint16_t GetSP() const { return static_cast<uint16_t>(data[kAddressSpl] | (data[kAddressSph] << 8)); }
  void SetSP(uint16_t value) {
    data[kAddressSpl] = static_cast<uint8_t>(value);
    data[kAddressSph] = static_cast<uint8_t>(value >> 8);
  }
  // A module may enter an interrupt now: at an instruction boundary with I set.
  bool CanEnterInterrupt() const { return clocksLeft == 0 && (data[kAddressSreg] & (1 << kFlagI)); }
  bool ReturnAddressHas3Bytes() const { return flashWords > limits::kMaxTwoByteReturnWords; }

  uint32_t ChangeEpoch() const { return changeEpoch; }
  // Below this data address lie the registers of every module: a firmware write there advances
  // the epoch, a store to SRAM above it wakes none. Raised as modules bind their registers.
  uint32_t PeripheralSpaceEnd() const { return peripheralSpaceEnd; }
  void NoteRegister(uint32_t address, uint32_t bytes) {
    if (address + bytes > peripheralSpaceEnd) peripheralSpaceEnd = address + bytes;
  }
  void NoteChange() { ++changeEpoch; }

  // Pins 1..kMaxPins. Writers go through the setters: every change of a voltage, kind or
  // driven flag advances the change epoch.
  double PinVoltage(int32_t pin) const { return pinVoltages[pin]; }
  uint8_t PinKind(int32_t pin) const { return pinKinds[pin]; }
  bool PinDrivenFromOutside(int32_t pin) const { return pinDriven[pin]; }
  const char* PinName(int32_t pin) const { return pinNames[pin]; }
  void SetPinVoltage(int32_t pin, double volts) {
    if (!(pinVoltages[pin] == volts)) {
      pinVoltages[pin] = volts;
      ++changeEpoch;
    }
  }
  void SetPinKind(int32_t pin, uint8_t kind) {
    if (pinKinds[pin] != kind) {
      pinKinds[pin] = kind;
      ++changeEpoch;
    }
  }
  // Set by the AVR block at reset for pins that a connected block input drives: the port then
  // leaves their voltage to that input and applies no pull-up.
  void SetPinDrivenFromOutside(int32_t pin, bool driven) {
    if (pinDriven[pin] != driven) {
      pinDriven[pin] = driven;
      ++changeEpoch;
    }
  }
  // Replaces a pin's name list (copied; null clears it).
  void SetPinName(int32_t pin, const char* names);

  char* packageName = nullptr;  // owned; null until a package is chosen
  ArrayOf<char*> packageNames;  // owned texts
  int32_t clocksLeft = 0;
  uint8_t r[32] = {};
  uint32_t pc = 0;  // word address, always below limits::kFlashWords
  uint8_t* sreg;    // data + kAddressSreg
  uint32_t watchdogCounter = 0;
  uint32_t sramSize = limits::kDefaultSramSize;
  uint32_t flashWords = limits::kDefaultFlashWords;
  uint32_t eepromSize = limits::kDefaultEepromSize;
  FlagBitAccess flagBitAccess = FlagBitAccess::kReadModifyWrite;  // from the part description
  WriteHook writeHooks[limits::kHookCount] = {};
  ReadHook readHooks[limits::kHookCount] = {};
  void* hookContexts[limits::kHookCount] = {};
  uint8_t clearOnOneBits[limits::kHookCount] = {};  // installed with the hooks
  uint8_t data[limits::kDataSize];
  uint16_t flash[limits::kFlashWords];
  uint8_t eeprom[limits::kEepromSize];
  MapSymbolTable symbols;
  // The part description's I/O register names (kind 3) where the disassembly shows them: derived
  // whenever the block's dialog needs them and never saved, so that a dialog opened changes
  // nothing the scheme stores. Names of kind 3 that a stored table brings stay in `symbols`.
  MapSymbolTable ioNames;
  IO_Module* modules = nullptr;  // owned, most recently created first
  double vcc = limits::kDefaultVcc;
  double frequency = limits::kDefaultFrequency;
  int32_t pinCount = 0;
  int32_t vectorCount = 0;
  char* vectorNames[limits::kMaxVectors] = {};  // owned
  uint16_t vectorAddresses[limits::kMaxVectors] = {};

 private:
  uint8_t pinKinds[limits::kMaxPins + 1] = {};
  double pinVoltages[limits::kMaxPins + 1] = {};
  bool pinDriven[limits::kMaxPins + 1] = {};
  char* pinNames[limits::kMaxPins + 1] = {};  // owned
  uint32_t changeEpoch = 0;
  uint32_t peripheralSpaceEnd = limits::kIoSpaceEnd;
  // Every module was quiet at this epoch (RunClock skips them all while it holds).
  bool allModulesQuiet = false;
  uint32_t allQuietEpoch = 0;
};

// One clock of the core alone (see the header comment).
void ExecuteClock(AVR& avr);
// Starts the interrupt whose vector is at the word address: 4 clocks (5 with a 3-byte return
// address), I cleared, the address of the next instruction pushed. Only at an instruction
// boundary with I set; the caller checks both.
void EnterInterrupt(AVR& avr, uint16_t vectorAddress);

}  // namespace avr
