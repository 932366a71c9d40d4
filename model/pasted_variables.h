// The variables a paste brings in beside the scheme's own: one whose name looks like a name the
// scheme held (Cyrillic "К" beside Latin "K") would be a second variable nobody tells apart from
// the first in the panel, the optimisation's list or a parameter's text.
#pragma once
#include <string>

class SchemeVariableTable;
struct SchemeVariable;

// The refusal naming both for the first variable after `lastBefore` (the table's last before the
// paste; null: none) whose name looks like one up to it, or empty when there is none. Each name's
// compared form is made once.
std::u16string PastedVariableRefusal(const SchemeVariableTable& table, const SchemeVariable* lastBefore);
