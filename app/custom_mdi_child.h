// CustomMDIChild: the base of every document window. It holds the scheme the window shows and the
// operations through which the main window enables and carries out the edit, save and close
// commands on whichever document window is active.
#pragma once
#include <functional>
#include <string>

#include "ui/mdi_child_form.h"

class CQelMenuItem2;
class Scheme;

class CustomMDIChild : public CQelMDIChildForm {
 public:
  CustomMDIChild() = default;
  ~CustomMDIChild() override = default;
  // Ctrl+S saves this window; Ctrl+O and Ctrl+N go to the main window, typed in the window or in
  // one of its controls, and so do the keys of its picture's menu; the rest is the toolkit's
  // document-window tail (state reports, WM_CLOSE through QM_DESTROY, unless it must wait).
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  virtual bool CanUndo() { return false; }
  virtual bool CanRedo() { return false; }
  virtual bool CanCopy() { return false; }
  virtual bool CanCut() { return false; }
  virtual bool CanPaste() { return false; }
  virtual bool CanDelete() { return false; }
  virtual bool CanSave() { return false; }
  // Questions only (true: may close); the closing itself happens afterwards.
  virtual bool QueryClose() { return true; }
  virtual bool IsSchemeEditor() { return false; }
  virtual bool CanEditProperties() { return false; }
  virtual void Undo() {}
  virtual void Redo() {}
  virtual void Copy() {}
  virtual void Cut() {}
  virtual void Paste() {}
  virtual void Delete() {}
  virtual void EditProperties() {}
  virtual void Save(bool /*saveAs*/) {}
  virtual void SetCutMode(bool /*on*/) {}
  // True while a loop of this window (a run, a search) is on the stack.
  virtual bool IsBusy() { return false; }
  // Asks a running loop of this window to stop at its next check.
  virtual void RequestStop() {}

  // The close question of a document with unsaved changes, asked while `unsaved()` answers true:
  // the window comes to the front and asks whether to save the file `name`; "Да" saves (the
  // question comes again when the save failed or was cancelled), "Нет" drops the changes, "Отмена"
  // answers false (the window stays).
  bool AskToSaveChanges(const std::u16string& name, const std::function<bool()>& unsaved);
  // True while that question, or the save it leads to, waits for the user's answer: the file may be
  // gone from here after it.
  bool AskingToSave() const { return askingToSave; }

  // For WM_CLOSE: true when the close must wait because a loop on the stack (a run of this
  // window, a modal form, a message box of an operation) may still use the window's scheme; the
  // close is then remembered and comes again once that loop has ended.
  bool CloseMustWait(WPARAM wParam);

  Scheme* scheme = nullptr;  // not owned by this base

 protected:
  // The menu of the window's picture (not owned): its shortcuts (Ctrl+C, "Копировать данные") act
  // wherever the keyboard is in the window, as the ribbon's buttons act on the whole window.
  CQelMenuItem2* shortcutMenu = nullptr;

 private:
  bool askingToSave = false;

  // Ctrl+S, Ctrl+O and Ctrl+N: carried out, and true; false for any other key.
  bool HandleDocumentShortcut(WPARAM key);
  // A key of `shortcutMenu`, typed in the window or reported from its control `addressed`: carried
  // out, and true; false where that control answers the key itself (its own menu has it, or it
  // is a text field, whose Ctrl+C copies its text).
  bool HandleMenuShortcut(WPARAM key, HWND addressed);
};
