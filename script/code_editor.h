// CodeEditor: the script source editor control (the text model is CodeText; this adds the
// window, painting, the clipboard and the find and replace dialog), and FindReplaceDialog with
// the process-wide search options and histories.
#pragma once
#include <windows.h>

#include "model/array.h"
#include "script/code_text.h"
#include "script/completion.h"
#include "ui/control.h"
#include "ui/form.h"

class CQelButton;
class CQelCheckBox;
class CQelComboBox;
class CQelRadioGroupBox;
class CQelImageList;
class CodeIdentifierWindow;
class CodeArgumentWindow;

class CodeEditor : public CQelControl, public CodeText, public CodeIdentifiers {
 public:
  // A child of `parent` with the framework's class, the editor font and one empty line.
  CodeEditor(CQelContainer* parent, uint32_t positionCode, int width, int height);
  ~CodeEditor() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void Paint(HDC dc);
  // Draws `count` characters (-1: to the end) from x as runs between tabs, tab stops counted from
  // x0; returns the x after the text.
  int64_t DrawTabbedText(HDC dc, int64_t x, int64_t y, int64_t x0, const char16_t* text, int64_t count);
  // Replaces every occurrence and reports the count in a message box owned by `owner`.
  void ReplaceAll(HWND owner, const char16_t* text, const char16_t* replacement, int options);

  void ClosePopups(bool keepArgumentHint) override;
  // Offers the argument hint after a '(' or the completion list for the word before the caret
  // (completion_ui.cpp); nothing without entries.
  void ShowCompletion() override;
  // The icons of the completion list: takes a reference on the list and releases the old one.
  void SetImageList(CQelImageList* list);
  void Copy() override;
  void Cut() override;
  void Paste() override;
  void ShowFindDialog() override;
  void ShowReplaceDialog() override;

  // The value viewer the owner attached (not owned): ClosePopups closes it.
  CQelControl* valueWindow = nullptr;
  // The open popups (owned; each clears its pointer when it ends) and the list's icons.
  CodeIdentifierWindow* completionWindow = nullptr;
  CodeArgumentWindow* argumentWindow = nullptr;
  CQelImageList* imageList = nullptr;

 protected:
  void Invalidate(const CodeArea& area) override;
  void Notify(uint16_t code) override;
  void TakeFocus() override;
  void ScrollView(int32_t dx, int32_t dy, int32_t fromX) override;
  void SetScrollBars(const CodeScrollBar& vertical, const CodeScrollBar& horizontal) override;
  bool AcceptCompletion() override;
  bool OfferVerticalKey(int delta) override;
  void UpdateArgumentHint() override;

 private:
  void PaintLine(HDC dc, int32_t line, int64_t top, std::vector<CodeToken>& tokens);
  // Ends the completion popup and, unless kept, the argument hint (completion_ui.cpp).
  void EndPopups(bool keepArgumentHint);
  CQelFont* editorFont = nullptr;
  CodeScrollBar shownBars[2] = {};  // what the bars show now
  bool shownBarsValid = false;
};

// The options of the last search (kFind* bits) and the texts searched and replaced, newest first,
// for the whole run of the program. An empty replacement is a null entry.
extern int g_findOptions;
extern ArrayOf<char16_t*> g_findHistory;
extern ArrayOf<char16_t*> g_replaceHistory;

class FindReplaceDialog : public CQelForm {
 public:
  FindReplaceDialog(CodeEditor* editor, bool replaceMode);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The options of the dialog's controls (with kFindReplaceAll when replaceAll); the texts move to
  // the front of their histories; g_findOptions takes the result.
  int ReadOptions(bool replaceAll);

  int options;
  CodeEditor* editor;
  CQelComboBox* findBox = nullptr;
  CQelComboBox* replaceBox = nullptr;
  CQelRadioGroupBox* directionGroup = nullptr;
  CQelCheckBox* wholeWordBox = nullptr;
  CQelCheckBox* matchCaseBox = nullptr;
  CQelButton* findButton = nullptr;
  CQelButton* replaceAllButton = nullptr;

 private:
  void FindNext();
  bool FindTextIsEmpty();
};
