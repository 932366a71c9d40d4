/*
 * Turns a block into a help topic: OpenBlockHelp converts the class name to UTF-16, OpenHelpPage
 * joins it to the help file's path, and the dialog layer shows the page.
 */
#include "app/block_help.h"

#include <cstdlib>
#include <string>

#include "model/block.h"
#include "model/format.h"
#include "model/text.h"
#include "ui/framework.h"
#include "ui/user_dialogs.h"

namespace {
constexpr UINT kHelpDisplayToc = 1;  // HH_DISPLAY_TOC
}

void OpenHelpPage(HWND owner, const char16_t* pageName) {
  std::u16string topic = FormatString(u"%s::/%s.html", g_helpFilePath, pageName);
  GetUserDialogs().OpenHelp(owner, topic.c_str(), kHelpDisplayToc, 0);
}

void OpenBlockHelp(HWND owner, const blk::Block& block) {
  char16_t* name = Cp1251ToWide(blk::GetBlockClassName(&block));
  // A name that cannot be converted opens nothing.
  if (!name) return;
  OpenHelpPage(owner, name);
  std::free(name);
}
