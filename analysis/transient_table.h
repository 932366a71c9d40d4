// The table of a transient-process window's shown curves, as exported to a file (UTF-16) and
// copied to the clipboard (Windows-1251): a header "t" and the names, then one row per sample
// index with its time i * step ("%0.8f") and the samples ("%0.6f"), TAB between cells, CR LF after
// each row; a curve with fewer samples leaves its cells empty but keeps the TABs. In the 8-bit table
// a character of a name that Windows-1251 lacks is written '?' (the clipboard carries the UTF-16
// table beside it).
#pragma once
#include <string>

#include "analysis/transient_run.h"

class CStream;

// "%0.8f" or "%0.6f" of any double, whole, with trailing zeros and then a trailing '.' or ','
// cut (2.50000000 -> "2.5", 0.00000000 -> "0").
std::u16string FormatTableNumber(const char16_t* format, double v);

// A text of the 8-bit table: a character Windows-1251 lacks is '?' (dropped, a name "Kα" would read
// as another curve "K").
std::string TableTextCp1251(const std::u16string& text);

// False as soon as a write falls short.
bool WriteTransientTable(CStream& stream, const ArrayOf<HtPlot*>& plots, double step, bool utf16);
