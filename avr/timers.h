// The timer/counter modules of the part descriptions' TIMER_COUNTER_n elements.
#pragma once

namespace avr {

class AVR;
class IO_Module;

// A new timer module for the element's ID child (for example "At8pwm0_01", "t16pwm1_12.xml"),
// owned by the caller and not yet in the owner's list; null for an ID that names no timer class.
IO_Module* CreateTimerModule(AVR& avr, const char* id);

}  // namespace avr
