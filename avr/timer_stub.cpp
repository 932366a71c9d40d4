// Stands in for the timer classes until they are built: no ID names a timer yet.
#include "avr/timers.h"

namespace avr {

IO_Module* CreateTimerModule(AVR&, const char*) { return nullptr; }

}  // namespace avr
