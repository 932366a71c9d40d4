/*
 * Ties the inputs and outputs of an AVR block to package pins. A port stores its pin as text: the
 * pin's name goes into the port's description, and FindPin turns that description back into a
 * number when the pin is needed. Adding a port grows the list first and then goes through the same
 * edit path as a later change of name or pin. A pin number of 0 stands for a port without a pin.
 */
#include "avr/port_mapping.h"

#include <string>

#include "model/named_ports.h"
#include "model/ports.h"
#include "model/text.h"

namespace avr_ports {

namespace {

bool InPackage(const blk::AVR& block, int32_t pin) {
  return block.avr && pin >= 1 && pin <= block.avr->pinCount && pin <= avr::limits::kMaxPins;
}

const char16_t* DescriptionOf(const blk::AVR& block, bool input, int32_t index) {
  return input ? block.inputs[index]->description : block.outputs[index]->description;
}

// A pin outside the package yields empty text and so clears the description, just as pin 0 does.
// The local string must stay alive until the setter returns, because value points into it.
void SetPin(blk::AVR& block, bool input, int32_t index, int32_t pin) {
  const std::u16string text = pin > 0 ? PinText(block, pin) : std::u16string();
  const char16_t* value = text.empty() ? nullptr : text.c_str();
  if (input)
    block.inputs[index]->SetDescription(value);
  else
    block.outputs[index]->SetDescription(value);
}

int32_t Count(const blk::AVR& block, bool input) { return input ? block.InputCount() : block.OutputCount(); }

}  // namespace

std::u16string PinText(const blk::AVR& block, int32_t pin) {
  if (!InPackage(block, pin)) return std::u16string();
  return TakeHeapText(Utf8ToWide(block.avr->PinName(pin) ? block.avr->PinName(pin) : ""));
}

bool IsSystemPin(const blk::AVR& block, int32_t pin) {
  return InPackage(block, pin) && block.avr->PinKind(pin) == avr::kPinSystem;
}

int32_t AddPort(blk::AVR& block, bool input, int32_t pin) {
  const int32_t index = Count(block, input);
  if (input)
    block.SetInputCount(index + 1);
  else
    block.SetOutputCount(index + 1);
  // The count is read back because there is no new port to edit unless the list grew by exactly
  // one.
  if (Count(block, input) != index + 1) return -1;
  // Pin 7 gives "pin7"; the digits are plain ASCII, so widening them one by one is enough.
  const std::u16string word = pin == 0 ? std::u16string(input ? u"Вход" : u"Выход") : u"pin" + [&] {
    const std::string digits = std::to_string(pin);
    return std::u16string(digits.begin(), digits.end());
  }();
  // A second port without a pin, or on the same pin, is told from the first by its number.
  EditPort(block, input, index, blk::FreePortName(block, input, index, word), pin);
  return index;
}

void EditPort(blk::AVR& block, bool input, int32_t index, const std::u16string& name, int32_t pin) {
  if (index < 0 || index >= Count(block, input)) return;
  const char16_t* value = name.empty() ? nullptr : name.c_str();
  if (input)
    block.inputs[index]->SetName(value);
  else
    block.outputs[index]->SetName(value);
  SetPin(block, input, index, pin);
  block.FitToPorts();
}

bool DeletePort(blk::AVR& block, bool input, int32_t index) {
  if (index < 0 || index >= Count(block, input)) return false;
  if (input)
    block.RemoveInputAt(index);
  else
    block.RemoveOutputAt(index);
  block.FitToPorts();
  return true;
}

void DeleteAllPorts(blk::AVR& block, bool input) {
  if (input)
    block.SetInputCount(0);
  else
    block.SetOutputCount(0);
}

bool MovePort(blk::AVR& block, bool input, int32_t from, int32_t to) {
  const int32_t count = Count(block, input);
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return false;
  if (input)
    block.SwapInputs(from, to);
  else
    block.SwapOutputs(from, to);
  block.FitToPorts();
  return true;
}

int32_t FirstPortOnPin(const blk::AVR& block, bool input, int32_t pin) {
  // Without this check a search for pin 0 would match a port whose description FindPin resolves to
  // 0.
  if (pin <= 0) return -1;
  for (int32_t i = 0; i < Count(block, input); ++i) {
    const char16_t* description = DescriptionOf(block, input, i);
    if (description && block.FindPin(description) == pin) return i;
  }
  return -1;
}

// Clears descriptions that resolve to no pin or to a system pin, and returns how many. The
// callback runs once, right before the first change, and not at all when nothing needs clearing.
int DropInvalidPins(blk::AVR& block, const std::function<void()>& before) {
  int cleared = 0;
  for (bool input : {true, false}) {
    for (int32_t i = 0; i < Count(block, input); ++i) {
      const char16_t* description = DescriptionOf(block, input, i);
      if (!description) continue;
      const int32_t pin = block.FindPin(description);
      if (pin != 0 && !IsSystemPin(block, pin)) continue;
      if (cleared++ == 0 && before) before();
      // Only the description goes; the port stays in the list, so the indices remain valid for the
      // loop.
      SetPin(block, input, i, 0);
    }
  }
  return cleared;
}

}  // namespace avr_ports
