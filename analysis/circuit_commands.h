// The main window's frequency analyses and syntheses: the contour commands, the transfer-function
// window, the structure synthesis from a typed W(s), and the controller question they may ask.
#pragma once
#include "analysis/synthesis.h"

class MainForm;

// Carries out one of CMD_FREQUENCY_RESPONSE, CMD_POPOV, CMD_HODOGRAPH, CMD_SIMPLIFY,
// CMD_SYNTHESIZE_CONTROLLER, CMD_TRANSFER_FUNCTION and CMD_SYNTHESIZE_STRUCTURE; false for any
// other command.
bool RunFrequencyCommand(MainForm* main, int id);
// True for the five commands that open the contour dialog.
bool IsContourCommand(int id);

// The question of the typed synthesis: Yes/No/Cancel in a box owned by the main window, and on Yes
// the time-constant form, whose "Помощь" opens its help topic and asks again.
class ProgramControllerQuestion : public ControllerQuestion {
 public:
  ControllerAnswer Ask(double& time) override;
};

// The result of the "Синтез регулятора" form that "Помощь" gives.
constexpr int kControllerHelpResult = 9;
