// What plug-ins may ask of the program's windows: the main window, to own their own dialogs, and
// the standard parameter dialog over the parameters a plug-in block declared.
#include <windows.h>

#include "app/block_dialog.h"
#include "comm/dll_block.h"
#include "comm/plugin.h"
#include "ui/form.h"
#include "ui/framework.h"

namespace {

void* MainWindowForPlugins() { return g_mainForm ? static_cast<void*>(g_mainForm->hwnd) : nullptr; }

int32_t ParameterDialogForPlugins(void* hostBlock, DalvChangeCallback onChange, void* userData) {
  auto* block = static_cast<blk::DLLBlock*>(hostBlock);
  // The base dialog: the one built from the block's parameter list, whatever the block overrides.
  return block->blk::Block::PropertyDialog(reinterpret_cast<blk::ChangeCallback>(onChange), userData);
}

}  // namespace

void InstallPluginWindowHooks() { SetPluginWindowHooks(MainWindowForPlugins, ParameterDialogForPlugins); }
