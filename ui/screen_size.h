// The screen's size for placing a window. The system's metrics give it, but under Wine they answer
// nothing for a moment while another program starts and the list of monitors is read again: a
// window centred or kept on the screen then would be placed half off it, or at its corner.
#pragma once
#include <windows.h>

// The size the two metrics give (SM_CXSCREEN and SM_CYSCREEN, say), or the desktop window's while
// they answer nothing.
SIZE ScreenMetrics(int widthIndex, int heightIndex);
