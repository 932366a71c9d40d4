// Answers the transient-process setup dialog from inside its modal loop (a timer that fires there),
// as a user who types the step and the period and confirms or cancels.
#pragma once
#include <windows.h>

#include "analysis/ht_setup_dialog.h"
#include "ui/form.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"

// Answers every open setup dialog not answered yet with `result`; the number answered.
inline int AnswerTransientSetups(double step, double period, int result = kModalOk) {
  int answered = 0;
  for (int64_t i = 0; i < g_formList.count; ++i) {
    auto* setup = dynamic_cast<HtSetupDialog*>(g_formList.items[i]);
    if (!setup || !setup->created || setup->closing) continue;
    ++answered;
    if (setup->stepEdit) setup->stepEdit->SetValue(step);
    if (setup->periodEdit) setup->periodEdit->SetValue(period);
    PostMessageW(setup->hwnd, QM_MODALRESULT, static_cast<WPARAM>(result), 0);
    setup->closing = true;
  }
  return answered;
}
