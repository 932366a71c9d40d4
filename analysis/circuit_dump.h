// The frequency windows and the open contour dialog as lines of the program's test dump.
#pragma once
#include <string>
#include <utility>
#include <vector>

class MainForm;

using DumpLines = std::vector<std::pair<std::string, std::u16string>>;

// "hodograph", "lfr", "ws", their curves ("curve"), status parts ("status") and the open contour
// dialog ("contour"), each a key and a TAB-separated value.
DumpLines FrequencyDumpLines(MainForm* main);
