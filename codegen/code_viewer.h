// CodeViewerForm: the document window "Код программы" showing a generated program in an editable
// text, with copy, cut, paste, undo and save; it belongs to no scheme. Text changed since it was
// generated or saved shows " *" in the caption and is asked about before the window closes.
#pragma once
#include <string>

#include "app/custom_mdi_child.h"

class CQelMemo;

class CodeViewerForm : public CustomMDIChild {
 public:
  // `program`: the generator's Windows-1251 text, zero-terminated; `extension`: the generator's
  // file extension (a static text).
  CodeViewerForm(const char* program, const char16_t* extension);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool CanUndo() override;
  bool CanCopy() override;
  bool CanCut() override { return CanDelete(); }
  bool CanPaste() override;
  bool CanDelete() override;
  bool CanSave() override { return true; }
  void Undo() override;
  void Copy() override;
  void Cut() override;
  void Paste() override;
  void Delete() override;
  // The save dialog (the same for save and save as); the file is written in the ANSI code page.
  void Save(bool saveAs) override;
  // With changed text: "Сохранить?" as a scheme's editor asks.
  bool QueryClose() override;
  // The text was changed since it was generated or saved.
  bool IsChanged();

  CQelMemo* text = nullptr;
  const char16_t* extension;

 private:
  bool HasSelection();
  bool IsReadOnly();
  // The edit command, then the main window's command states.
  void EditCommand(UINT message);
  // "Код программы", with " *" while the text is changed.
  void UpdateTitle();
};

// The test dump's line for a code window: "extension<TAB>text length<TAB>text window"; empty for
// any other document window.
std::u16string CodeWindowDumpLine(CustomMDIChild* child);
