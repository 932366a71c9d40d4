// The completion popup and the argument hint of the script editor, and the one call that gives an
// editor the whole script language.
#pragma once
#include <string>
#include <vector>

#include "script/code_editor.h"
#include "ui/form.h"

class CQelImageList;
class SchemeVariableTable;

// Gives `editor` the language reference and the scheme variables of `variables` (may be null) as
// completion entries, with `images` as their icons (index = kind; may be null). From then on the
// editor offers completion 500 ms after typing and on Ctrl+Space, and argument hints after a '('.
// The block's ports come with CodeIdentifiers::SetPortIdentifiers (`editor.SetPortIdentifiers`).
void AttachCompletion(CodeEditor& editor, CQelImageList* images, const SchemeVariableTable* variables);

class CQelInfoBox;
class CQelListView;

// The completion list: the matched entries with their icons above the selected entry's
// description. A top-level popup that never takes activation; the editor keeps the keyboard and
// hands it Up, Down and Enter.
class CodeIdentifierWindow : public CQelForm {
 public:
  CodeIdentifierWindow(CodeEditor* editor, int32_t column, int32_t line,
                       const std::vector<CodeIdentifiers::Identifier*>& matches);
  ~CodeIdentifierWindow() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void MoveSelection(int delta);
  // Puts the selected entry's name in place of the word before the caret, then closes.
  void Accept();
  // The selected item; -1 when none.
  int SelectedIndex();
  // Leaves the editor: hidden at once and closed by a posted WM_CLOSE.
  void Detach();
  // Stands below the line of the completed word, or below the editor's argument hint where the
  // hint lies there, so that the hint and its description stay in sight.
  void KeepBelowHint();

  CQelListView* list = nullptr;
  CQelInfoBox* infoBox = nullptr;
  CodeEditor* editor;
  int32_t column;
  int32_t line;
  POINT lineBottom = {0, 0};  // on the screen: where the list stands when no hint is in the way
  // Copies of the matched names and descriptions by item: entries may be replaced while it shows.
  std::vector<std::u16string> names;
  std::vector<std::u16string> descriptions;
};

// The argument hint: the function's argument list with the current argument in bold, its
// description, and "▲ 1 из 2 ▼" when the function has several lists.
class CodeArgumentWindow : public CQelForm {
 public:
  CodeArgumentWindow(CodeEditor* editor, int32_t column, int32_t line, CodeIdentifiers::Identifier* identifier);
  ~CodeArgumentWindow() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Paints into `dc` and measures: measuredWidth and measuredHeight follow.
  void Draw(HDC dc);
  void Relayout();
  // Recounts the current argument from the text; closes the hint when the caret has left the call.
  void UpdateArgument();
  // Shows the list `delta` away (clamped); false when the function has one list.
  bool SwitchList(int delta);
  void Detach();
  const CodeIdentifiers::ArgumentList& ShownList() const;

  int32_t measuredWidth = 200;
  int32_t measuredHeight = 20;
  CodeEditor* editor;
  CodeIdentifiers::Identifier* identifier;
  int32_t listIndex = 0;
  int32_t argumentIndex = 0;
  int32_t column;
  int32_t line;
};
