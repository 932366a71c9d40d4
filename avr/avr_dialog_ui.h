// AVRForm: the AVR block's dialog. Its settings page edits the block in place (model, package,
// clock, supply, firmware, the ports and their pins, also on a drawing of the package); its second
// page holds the debugger. There is no OK: each edit reaches the block at once, after one change
// notification per opening.
#pragma once
#include <windows.h>
// The printer spooler's macros would rename the port operations here and in avr/port_mapping.h.
#undef AddPort
#undef DeletePort

#include <cstdint>
#include <string>

#include "app/block_dialog.h"
#include "avr/avr_block.h"
#include "avr/avr_debugger_ui.h"
#include "avr/package_layout.h"

class CQelComboBox;
class CQelImageButton;
class CQelListView;
class CQelMenuItem2;
class CQelPaintBox;
class CQelSpdBtn;
class CQelSpinEdit;
class CQelTabControl;

// Commands of the port lists (buttons, context menus) and of the package drawing's pin menu.
constexpr int kCmdAvrInputAdd = 0x5A10;
constexpr int kCmdAvrInputEdit = 0x5A11;
constexpr int kCmdAvrInputDelete = 0x5A12;
constexpr int kCmdAvrInputUp = 0x5A13;
constexpr int kCmdAvrInputDown = 0x5A14;
constexpr int kCmdAvrInputDeleteAll = 0x5A15;
// An output's command is its input's plus this.
constexpr int kAvrOutputCommandOffset = 0x10;
constexpr int kCmdAvrConnectInput = 0x5A30;
constexpr int kCmdAvrConnectOutput = 0x5A31;
constexpr int kCmdAvrDisconnect = 0x5A32;
constexpr int kCmdAvrSystemPin = 0x5A33;

class AVRForm : public BlockDialog, public AvrDebuggerHost {
 public:
  // Builds the dialog on the block (not owned); the caller runs ShowModal, and the window owns
  // the object.
  AVRForm(blk::AVR* block, blk::ChangeCallback onChange, void* userValue);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Settings.
  void OnModelChanged();
  void OnPackageChanged();
  // The frequency (MHz) and supply (V) edits into the block, each stored only when it differs.
  void OnFrequencyChanged();
  void OnVoltageChanged();
  // Takes the text of the clock or supply field that has the focus, as leaving it does; false
  // when it was refused or limited (the field says so and shows what is in force).
  bool TypedSettingTaken();
  void ChooseFirmware();
  // The firmware changed on disk since it was loaded: asks, and reloads on yes (at activation).
  void CheckFirmwareOnDisk();
  // Asks about a firmware file changed on disk unless that time was declined or failed to load;
  // true when it was loaded again.
  bool OfferFirmwareReload();
  // The block's LoadHexFrom, the change notified only when the file loads; false when it did not.
  bool LoadFirmware(const char16_t* path, bool notices);
  // The core's register names (its ioNames, which the block does not save) from the part
  // description's I/O tree (see ReplaceIoSymbols).
  void RebuildIoSymbols() override;
  // While a debugger run goes on (the page says so, or any run of the block's root), the
  // settings are disabled: a run owns its scheme.
  void SettingsLocked(bool locked) override;
  bool SettingsEditable() const;

  // The port lists; `input` picks the list.
  void FillPortList(bool input);
  void UpdatePortCommands(bool input);
  void AddPort(bool input, int32_t pin);
  void EditPort(bool input);
  void DeletePort(bool input);
  void DeleteAllPorts(bool input);
  void MovePort(bool input, int32_t from, int32_t to);
  // Unmaps ports whose pin the package lacks or that name a system pin; their cells go empty.
  void DropInvalidPins();
  int32_t SelectedPort(bool input);
  CQelListView* PortList(bool input) const { return input ? inputList : outputList; }

  // The least client size at which both pages hold, their panes as they are now (WM_GETMINMAXINFO).
  SIZE LayoutMinimum();

  // The package drawing and its pins.
  void DrawPackage(HDC dc, int width, int height);
  int32_t PinAt(int x, int y) const { return layout.PinAt(x, y); }
  int32_t FindInputOnPin(int32_t pin) const;
  int32_t FindOutputOnPin(int32_t pin) const;
  // The pin's popup menu (a new root the caller deletes): what it offers depends on the pin.
  CQelMenuItem2* BuildPinMenu(int32_t pin);
  void OnPackageMouseMove(int x, int y);
  void OnPackageClick(int x, int y);
  void RunPinCommand(int command);

  blk::AVR* avrBlock;
  CQelTabControl* tabs = nullptr;
  CQelContainer* settingsPage = nullptr;
  CQelContainer* debuggerPage = nullptr;
  CQelComboBox* modelList = nullptr;
  CQelComboBox* packageList = nullptr;
  CQelSpinEdit* frequencyEdit = nullptr;
  CQelSpinEdit* voltageEdit = nullptr;
  CQelImageButton* firmwareButton = nullptr;
  CQelListView* inputList = nullptr;
  CQelListView* outputList = nullptr;
  // Edit, delete, up and down of each list, kept to enable them.
  CQelSpdBtn* inputButtons[4] = {};
  CQelSpdBtn* outputButtons[4] = {};
  CQelSpdBtn* addButtons[2] = {};  // inputs, outputs
  CQelPaintBox* packageView = nullptr;
  int32_t hoveredPin = 0;
  int32_t menuPin = 0;
  PackageLayout layout;  // the pins' zones of the last drawing, in drawing order
  AVRDebugger* debugger = nullptr;
  bool ready = false;
  bool lockedByRun = false;
  // The firmware time stamp whose reload the user declined: not asked again while the dialog is
  // open, since the question itself deactivates and activates the dialog.
  int64_t declinedFirmwareTime = 0;
  int firmwareBoxes = 0;  // boxes about the firmware open now

 private:
  void BuildSettingsPage(CQelContainer* page);
  // The settings page's least client size.
  SIZE SettingsMinimum();
  void BuildTopPanel(CQelContainer* page);
  void BuildPortPanel(CQelContainer* page, bool input);
  void FillModelList();
  void FillPackageList();
  void UpdateSettingsEnabled();
  void AfterFirmwareLoad();
  // The debugger page: made on the second page; its I/O tree, code view and runs.
  void CreateDebugger();
  void LoadIoModules();
  void RefreshCode();
  void FocusCodeView();
  bool DebuggerDefersClose(WPARAM wParam);
  // The part description of the chosen model and package; false after its message.
  bool ReadPartDescription();
  void WritePortRow(bool input, int32_t index);
  bool HandleCommand(WPARAM wParam, LPARAM lParam);
};

class CQelButton;
class CQelEdit;

// The modal box of one port: its name and its pin among the package's pins that are not system
// pins ("(n) name", the pin number as the entry's data).
class AvrPortBox : public CQelForm {
 public:
  AvrPortBox(AVRForm* form, bool input, int32_t index);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The name field's text.
  std::u16string Name();
  // The chosen pin, 0 for none.
  int32_t Pin();

  const blk::AVR& block;
  const bool input;
  const int32_t index;
  std::u16string taken;  // the name OK took (blanks at either end dropped)
  CQelEdit* nameEdit = nullptr;
  CQelComboBox* pinList = nullptr;
  CQelButton* okButton = nullptr;
};

// Runs the modal name-and-pin box of the port; true when OK changed it.
bool RunAvrPortBox(AVRForm* form, bool input, int32_t index);
