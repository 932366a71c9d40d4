// EditorForm: the scheme editor, one document window per open scheme (root or inner). This file
// holds its document side: life, title, the pristine and modified marks, loading and painting.
#pragma once
#include <string>

#include "app/custom_mdi_child.h"
#include "model/geometry.h"

namespace blk {
class Input;
}

// Editor modes used by the main window (the full state machine belongs to mouse editing).
constexpr int kEditorModeIdle = 0;
constexpr int kEditorModePlace = 1;
constexpr int kEditorModeCutLinks = 11;
constexpr COLORREF kEditorBackground = 0xCC9966;
constexpr UINT_PTR kAutoScrollTimer = 1000;
constexpr UINT kAutoScrollPeriod = 100;

class EditorForm : public CustomMDIChild {
 public:
  // A null scheme makes a new empty root scheme that the editor owns.
  explicit EditorForm(Scheme* scheme);
  ~EditorForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool CanSave() override { return true; }
  bool IsSchemeEditor() override { return true; }
  bool QueryClose() override;
  void SetCutMode(bool on) override;

  // Clears the pristine mark here and in the root's editor; sets the modified mark of the root's
  // editor and its title.
  static void MarkModified(EditorForm* editor, bool modified);
  void UpdateTitle();
  void UpdateCommandState();
  // Closes every other document window whose scheme lies in this editor's scheme tree, their
  // created flag and scheme cleared first so that they touch no freed scheme.
  void CloseSubschemeEditors();
  // Replaces the scheme with the file's; false after its message.
  bool LoadFromFile(const char16_t* path);
  // Placing mode with the class (null: back to idle).
  void SetPlacing(const char* className);
  // Blocks of the tree changed outside this editor: drop pointers into them.
  void ForgetSchemeObjects();

  bool modified = false;
  std::u16string fileName;
  bool pristine = false;
  int mode = kEditorModeIdle;
  const char* placeClass = nullptr;
  blk::Input* highlightedLink = nullptr;
  SchemePoint scrollOffset = {0, 0};

 private:
  void Paint();
  void ShowFileError(const char16_t* format, const char16_t* path);
};
