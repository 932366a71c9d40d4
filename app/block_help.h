#pragma once
// The help page of a block class: "<help file>::/<class name>.html", opened through the dialog
// layer (tests log the topic instead of starting the help viewer).

#include <windows.h>

namespace blk { class Block; }

// Opens the page named `pageName` (without ".html") of the program's help file, owned by `owner`.
void OpenHelpPage(HWND owner, const char16_t* pageName);

// Opens the page of the block's class ("Integral", "TabletGenerator", ...).
void OpenBlockHelp(HWND owner, const blk::Block& block);
