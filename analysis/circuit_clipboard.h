// The frequency windows' formula copy and their picture menu: W(s) as Unicode text (their tables
// go through app/table_transfer.h, the pictures through the shared picture copy of
// analysis/plot_clipboard.h). A clipboard that cannot be opened or refuses the data is left
// silently.
#pragma once
#include <windows.h>

#include <functional>

class CQelMenuItem2;
class CStream;

// The text the writer puts into a memory stream as CF_UNICODETEXT (a terminator added); nothing is
// put when the writer fails or writes nothing (the clipboard is emptied all the same once it could
// be opened).
void CopyUnicodeText(HWND owner, const std::function<bool(CStream&)>& write);

// The popup menu of a frequency window's picture: "Свойства", the two picture copies with their
// commands, "Копировать данные" and "Экспорт в Excel".
CQelMenuItem2* MakeCurvePictureMenu(int bitmapCommand, int metafileCommand, int exportCommand);
