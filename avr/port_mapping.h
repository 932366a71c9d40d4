// The AVR dialog's port list without its window: ports added for a pin, edited, deleted, moved and
// pins that no longer exist dropped, on the block itself. A port's pin is its description: the
// pin's whole name text.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "avr/avr_block.h"

namespace avr_ports {

// The pin's name text as a port description names it; empty outside the package.
std::u16string PinText(const blk::AVR& block, int32_t pin);
// Supply, reference, crystal, reset or not connected.
bool IsSystemPin(const blk::AVR& block, int32_t pin);

// A new port after the others: named "Вход"/"Выход" for pin 0, else "pin<n>" on that pin, numbered
// ("Вход_2") where another port has that name. Its index.
int32_t AddPort(blk::AVR& block, bool input, int32_t pin);
// Name (empty: none) and pin (0: none) of a port.
void EditPort(blk::AVR& block, bool input, int32_t index, const std::u16string& name, int32_t pin);
// Later ports move up; an output's readers are disconnected first.
bool DeletePort(blk::AVR& block, bool input, int32_t index);
void DeleteAllPorts(blk::AVR& block, bool input);
// Exchanges the ports at two places; false (nothing done) outside the ports or for one place.
bool MovePort(blk::AVR& block, bool input, int32_t from, int32_t to);
// The first port on the pin, -1 for none.
int32_t FirstPortOnPin(const blk::AVR& block, bool input, int32_t pin);
// Clears the pins the package no longer has (or that are system pins), inputs first. `before`
// runs once, before the first change. The count cleared.
int DropInvalidPins(blk::AVR& block, const std::function<void()>& before);

}  // namespace avr_ports
