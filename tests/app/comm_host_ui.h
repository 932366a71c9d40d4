// The host of the communication panels and the packet dialog under test: a UART block's dialog
// that is built on the real main window but not run, whose change callback counts its calls.
#pragma once
#include <windows.h>

#include "app/block_dialog.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

inline void CountChangeCall(void* calls) { ++*static_cast<int*>(calls); }

inline BlockDialog* MakeCommHost(blk::Block* block, int* calls, bool show) {
  auto* host = new BlockDialog(block, &CountChangeCall, calls);
  host->Create(g_mainForm, u"UART", QEL_POS_CENTERSCREEN, 600, 600, 0, false, false, true, true);
  if (show) ShowWindow(host->hwnd, SW_SHOW);
  return host;
}
