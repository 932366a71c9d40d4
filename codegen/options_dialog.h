// The rows the generators' options dialogs share: a labelled drop-down list and the OK and
// "Отмена" buttons. The dialogs close with kModalOk or kModalCancel.
#pragma once

class CQelComboBox;
class CQelForm;

// A label (`labelWidth`, or measured when it is kMeasureFromText) and a drop-down list of
// `count` names with the entry `selected` chosen (none for -1), on the form's current row.
CQelComboBox* AddOptionList(CQelForm* form, const char16_t* label, int labelWidth, int listWidth,
                            const char16_t* const* names, int count, int selected);
// A new row with "OK" and "Отмена".
void AddOkCancelRow(CQelForm* form);
// The list's chosen entry, or -1.
int ChosenEntry(CQelComboBox* list);
