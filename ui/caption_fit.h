// Captions that fit: the width a captioned control needs for its text in its own font, and the
// pass that widens a form's controls whose text does not fit, moves what stands to their right
// and grows the containers and the form to hold their rows. Fonts differ between systems (Wine
// maps the dialog faces to wider ones), so sizes written for one font are only a start.
#pragma once
#include <windows.h>

// The width of one line of text in a font (null: the system font), measured on the screen DC.
int TextWidthInFont(HFONT font, const wchar_t* text, int length = -1);
// The height of a line in a font.
int LineHeightOfFont(HFONT font);
// The font a control draws with: the toolkit's own for its controls, else the window's.
HFONT ControlFontOf(HWND control);

// The client width a control needs to show its whole text on one line in its own font: labels,
// push buttons, check boxes and radio buttons, drop-down lists (their widest item); 0 for any
// other window, for a label more than one line high and for a button that wraps its text. Speed
// buttons with a caption count their picture too.
int CaptionWidthNeeded(HWND control);
// The width a report list's column needs to show its header's text.
int ColumnWidthNeeded(HWND list, int column);
// The width a report list's column needs to show one cell's text whole.
int CellWidthNeeded(HWND list, int row, int column);
// Widens a report list's column to show the cell's text whole (a number with its exponent); a
// column never narrows.
void WidenColumnToCell(HWND list, int row, int column);
// The width a drop-down list needs to show its widest item.
int DroppedWidthNeeded(HWND combo);

// Fits the captions of every control inside the window (see the file comment); the window itself
// grows to hold its children. Docked children follow their container; scroll boxes are left alone.
// Report lists' columns widen to their headers.
void FitCaptions(HWND form);
