// The AVR dialog's calls into its debugger page.
#include "avr/avr_dialog_ui.h"

void AVRForm::CreateDebugger() {}

void AVRForm::LoadIoModules() {}

void AVRForm::RefreshCode() {}

void AVRForm::FocusCodeView() {}

bool AVRForm::DebuggerDefersClose(WPARAM) { return false; }
