// The plug-in block's dialog: the plug-in library (one of those loaded, or one browsed for), the
// kind of block to apply from it, and the plug-in's own settings.
#pragma once
#include <windows.h>

#include <vector>

#include "app/block_dialog.h"
#include "comm/dll_block.h"

class CQelButton;
class CQelComboBox;
class CQelListView;
class CQelMenuItem2;

namespace blk {

// Commands of the dialog's buttons and the kind list's menu.
constexpr int kCmdApplyKind = 1000;
constexpr int kCmdBrowsePlugin = 1001;
constexpr int kCmdPluginSettings = 1002;

class DLLBlockDialog : public BlockDialog {
 public:
  DLLBlockDialog(DLLBlock* block, ChangeCallback onChange, void* userValue);
  ~DLLBlockDialog() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int Run();

  DLLBlock* dll;
  CQelComboBox* libraryBox = nullptr;
  CQelListView* kindList = nullptr;
  CQelMenuItem2* kindMenu = nullptr;
  CQelButton* applyButton = nullptr;
  CQelButton* settingsButton = nullptr;
  // The libraries the drop-down lists, in its order; the dialog holds one reference on each.
  std::vector<PluginLibrary*> listed;

 private:
  void FillLibraries();
  void FillKinds();
  // "Применить" and its menu item enabled exactly while a kind is selected.
  void UpdateApply();
  void ChooseLibrary(PluginLibrary* library);
  void Browse();
  void ApplyKind();
  void OpenPluginSettings();
  void SchemeChanged();
  // The block's parameters changed, or went: as after every block dialog, the scheme keeps the
  // variables that some block's texts name, and the variables panel shows them.
  void RefreshVariables();
  void ShowError(const char16_t* text);
};

}  // namespace blk
