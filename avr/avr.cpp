// The AVR object: construction, power-on reset, module list, pins and vectors.
#include "avr/avr.h"

#include <cstdlib>
#include <cstring>

#include "avr/io_module.h"

namespace avr {

// Builds the microcontroller object, resets it, releases what it owns and answers lookups by name.
// A new object has data at zero and program memory and EEPROM filled with ones; pin, vector and
// package names are heap texts it frees, and the modules form a linked list it deletes.
// ClearPartDescription gives the blank state a part description is read into, and Reset then
// starts a run on that part, clearing the hooks before it calls the modules. Both advance the
// change epoch, so that modules passed over as quiet are ticked again.
AVR::AVR() : sreg(data + kAddressSreg) {
  std::memset(data, 0, sizeof data);
  for (uint16_t& word : flash) word = 0xFFFF;
  std::memset(eeprom, 0xFF, sizeof eeprom);
}

AVR::~AVR() {
  DeleteModules();
  for (char*& name : pinNames) {
    std::free(name);
    name = nullptr;
  }
  for (char*& name : vectorNames) {
    std::free(name);
    name = nullptr;
  }
  std::free(packageName);
  for (int64_t i = 0; i < packageNames.count; ++i) std::free(packageNames.items[i]);
}

void AVR::DeleteModules() {
  // The head moves on before the delete, so the list does not point at a freed module while its
  // destructor runs.
  while (modules) {
    IO_Module* module = modules;
    modules = module->next;
    delete module;
  }
}

void AVR::ClearPartDescription() {
  DeleteModules();
  std::memset(writeHooks, 0, sizeof writeHooks);
  std::memset(readHooks, 0, sizeof readHooks);
  std::memset(hookContexts, 0, sizeof hookContexts);
  std::memset(clearOnOneBits, 0, sizeof clearOnOneBits);
  flagBitAccess = FlagBitAccess::kReadModifyWrite;
  for (int32_t pin = 0; pin <= limits::kMaxPins; ++pin) {
    SetPinName(pin, nullptr);
    pinKinds[pin] = kPinPort;
    pinVoltages[pin] = 0.0;
    pinDriven[pin] = false;
  }
  ++changeEpoch;
  peripheralSpaceEnd = 0;
  pinCount = 0;
  for (int i = 0; i < limits::kMaxVectors; ++i) {
    std::free(vectorNames[i]);
    vectorNames[i] = nullptr;
    vectorAddresses[i] = 0;
  }
  vectorCount = 0;
  for (int64_t i = 0; i < packageNames.count; ++i) std::free(packageNames.items[i]);
  packageNames.count = 0;
  sramSize = limits::kDefaultSramSize;
  flashWords = limits::kDefaultFlashWords;
  eepromSize = limits::kDefaultEepromSize;
}

void AVR::Reset() {
  std::memset(data, 0, sizeof data);
  clocksLeft = 0;
  std::memset(r, 0, sizeof r);
  pc = 0;
  sreg = data + kAddressSreg;
  watchdogCounter = 0;
  // hookContexts may keep old pointers, since ReadData and WriteData use a context only where a
  // hook is set. A module that needs hooks has to install them again in its Reset below.
  std::memset(writeHooks, 0, sizeof writeHooks);
  std::memset(readHooks, 0, sizeof readHooks);
  std::memset(clearOnOneBits, 0, sizeof clearOnOneBits);
  for (int32_t pin = 1; pin <= pinCount && pin <= limits::kMaxPins; ++pin)
    if (pinKinds[pin] == kPinPeripheral) SetPinKind(pin, kPinPort);
  ++changeEpoch;
  for (IO_Module* module = modules; module; module = module->next) {
    module->quiet = false;
    module->Reset();
  }
}

void AVR::InstallHooks(uint32_t address, ReadHook read, WriteHook write, void* context, uint8_t clearOnOne) {
  if (address >= limits::kHookCount) return;
  readHooks[address] = read;
  writeHooks[address] = write;
  hookContexts[address] = context;
  clearOnOneBits[address] = clearOnOne;
}

uint16_t AVR::FindVector(const char* name) const {
  const char* wanted = name ? name : "";
  for (int32_t i = 0; i < vectorCount && i < limits::kMaxVectors; ++i) {
    const char* have = vectorNames[i] ? vectorNames[i] : "";
    // The lowest index wins among equal names.
    if (std::strcmp(have, wanted) == 0) return vectorAddresses[i];
  }
  return 0;
}

int32_t AVR::FindPinByFunction(const char* function) const {
  if (!function) return 0;
  size_t length = std::strlen(function);
  for (int32_t pin = 1; pin <= pinCount && pin <= limits::kMaxPins; ++pin) {
    const char* names = pinNames[pin];
    if (!names) continue;
    for (const char* item = names;;) {
      const char* end = std::strchr(item, ',');
      size_t itemLength = end ? static_cast<size_t>(end - item) : std::strlen(item);
      // Lengths are compared first, so a prefix is no match: in the list "PB1,OC1A" the function
      // "OC1A" is found and "OC1" is not.
      if (itemLength == length && std::memcmp(item, function, length) == 0) return pin;
      if (!end) break;
      item = end + 1;
    }
  }
  return 0;
}

void AVR::SetPinName(int32_t pin, const char* names) {
  if (pin < 0 || pin > limits::kMaxPins) return;
  char* copy = nullptr;
  if (names) {
    size_t length = std::strlen(names);
    copy = static_cast<char*>(std::malloc(length + 1));
    // Without memory the old name stays. Copying before the free also lets names be the pin's
    // present text.
    if (!copy) return;
    std::memcpy(copy, names, length + 1);
  }
  std::free(pinNames[pin]);
  pinNames[pin] = copy;
}

}  // namespace avr
