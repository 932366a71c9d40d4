// The AVR dialog's calls into its debugger page.
#include "avr/avr_dialog_ui.h"

#include "avr/disassembly_view_ui.h"

// Forwards the dialog's requests to its debugger page; while that pointer is null, the tests turn
// each request into a no-op and a close is not deferred.
void AVRForm::CreateDebugger() { debugger = new AVRDebugger(debuggerPage, avrBlock, this); }

void AVRForm::LoadIoModules() {
  if (debugger) debugger->LoadIoModules();
}

void AVRForm::RefreshCode() {
  if (debugger) debugger->RefreshCode();
}

void AVRForm::FocusCodeView() {
  if (debugger && debugger->codeView) SetFocus(debugger->codeView->hwnd);
}

bool AVRForm::DebuggerDefersClose(WPARAM wParam) { return debugger && debugger->DeferClose(wParam); }
