// The copies of the frequency windows: a table or formula as Unicode text, a picture as a bitmap
// or an enhanced metafile. A clipboard that cannot be opened or refuses the data is left silently.
#pragma once
#include <windows.h>

#include <functional>

class CQelMenuItem2;
class CStream;

// The text the writer puts into a memory stream, ended by a zero character, as CF_UNICODETEXT;
// nothing is put when the writer fails or writes nothing (the clipboard is emptied all the same
// once it could be opened).
void CopyUnicodeText(HWND owner, const std::function<bool(CStream&)>& write);
// The painter's picture of width x height on a white bitmap, as CF_BITMAP.
void CopyPictureBitmap(HWND owner, int width, int height, const std::function<void(HDC)>& paint);
// The painter's picture as an enhanced metafile of that size (in 0.01 mm from the screen's
// resolution) with the description, as CF_ENHMETAFILE.
void CopyPictureMetafile(HWND owner, int width, int height, const char16_t* description,
                         const std::function<void(HDC)>& paint);

// The popup menu of a frequency window's picture: "Свойства", the two picture copies with their
// commands, "Копировать данные" and "Экспорт в Excel".
CQelMenuItem2* MakeCurvePictureMenu(int bitmapCommand, int metafileCommand, int exportCommand);
