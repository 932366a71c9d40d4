// The plotting windows' picture copies: a drawing callback rendered into a screen bitmap or an
// enhanced metafile and put on the clipboard.
#pragma once
#include <windows.h>

#include <functional>

// Draws the whole picture into a device context of width x height.
using PictureDrawer = std::function<void(HDC dc, int width, int height)>;

// A bitmap of width x height compatible with the screen, filled white, drawn, and put on the
// clipboard as CF_BITMAP (deleted when refused). Nothing happens for an empty size.
void CopyPictureAsBitmap(HWND owner, int width, int height, const PictureDrawer& draw);
// An enhanced metafile framed (0, 0, width, height) in 0.01-millimetre units of the screen, with
// the description, drawn, closed by a zero-length line at (0, 0), and put on the clipboard as
// CF_ENHMETAFILE (deleted when refused).
void CopyPictureAsMetafile(HWND owner, int width, int height, const char16_t* description, const PictureDrawer& draw);
