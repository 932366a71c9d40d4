// RegViewer: a tree of named rows showing bytes of a simulated microcontroller (value in decimal,
// hexadecimal and as a character, named bits as boxes, single bits as check boxes), edited in
// place; RegViewerInnerEditor: its one-line value editor.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "model/array.h"
#include "ui/container.h"
#include "ui/edits.h"

namespace avr {
class AVR;
}
class CImage;
class RegViewerInnerEditor;

class RegViewer : public CQelContainer {
 public:
  class Node {
   public:
    // Appends the row as the last child of `parent` (or the last top-level row): text copied,
    // collapsed, no named bits. `bit` is -1 for a byte row, 0..7 for a row showing one bit.
    Node(RegViewer* viewer, Node* parent, const char16_t* text, int image, uint8_t* value, int bit);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Deletes the children, unlinks the row and frees it.
    void Delete();
    // Invalidates the row's rectangle when the row is visible.
    void InvalidateRow();

    RegViewer* viewer;
    Node* parent;
    Node* firstChild = nullptr;
    Node* next = nullptr;
    Node* previous = nullptr;
    char16_t* text = nullptr;
    int32_t image;
    bool expanded = false;
    uint8_t* value;
    uint8_t namedBits = 0;
    int8_t bit;

   private:
    ~Node();
  };

  explicit RegViewer(CQelContainer* parent);
  ~RegViewer() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Loads an icon from a file into a new slot (null when it cannot be loaded); the slot's index.
  int AddImage(const char16_t* path);
  // After rows were added, deleted, expanded or collapsed: the scroll range, then a repaint.
  void UpdateScrollRange();
  // The visible row under a client point and its part (viewer_layout.h), or null.
  Node* HitTest(int x, int y, int* part);
  // A visible row's top and indent in client pixels; false for a row under a collapsed one.
  bool RowPlace(const Node* row, int* top, int* indent);
  // Commits and deletes an open editor.
  void CloseEditor();
  // Tells the core about edits of its module registers (null: nobody is told).
  void SetCore(avr::AVR* changedCore) { core = changedCore; }

  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  RegViewerInnerEditor* editor = nullptr;
  Node* roots = nullptr;
  int32_t scrollOffset = 0;
  int32_t hoveredPart = 0;
  Node* hoveredNode = nullptr;
  ArrayOf<CImage*> images;
  ArrayOf<char16_t*> imageFiles;

 private:
  friend class RegViewerInnerEditor;
  void Paint(HDC dc);
  void PaintRow(HDC dc, Node* row, int indent, int top, bool firstTopLevel);
  void OnMouseMove(int x, int y);
  void OnClick(int x, int y);
  void OpenEditor(Node* row, int part);
  void ScrollTo(int32_t offset);
  // The byte of `row` was written: its module hears of it.
  void Edited(const uint8_t* byte);
  // A refused edit: the reason is said once the editor has gone (a box shown while the focus
  // moves would move it again).
  void SayRefusalLater(std::u16string refusal);
  bool HasIcon(const Node* row) const;

  avr::AVR* core = nullptr;
  std::u16string pendingRefusal;
};

// The in-place editor of a value: decimal (mode 0), hexadecimal (1) or one character (2). It
// commits when Enter is released or it loses the focus (Escape does not cancel), then goes away;
// a number no byte holds, or a text that is no number, leaves the byte and is refused with a word.
class RegViewerInnerEditor : public CQelEdit {
 public:
  RegViewerInnerEditor(RegViewer* viewer, uint8_t* target, int mode, const RECT& place, const char16_t* text,
                       int maxLength);
  ~RegViewerInnerEditor() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Writes the text's byte to the target once and detaches the editor from its viewer.
  void Commit();

  RegViewer* viewer;
  uint8_t* target;
  int32_t mode;
  bool committed = false;

 private:
  // Commits, then has the viewer delete this editor once this window procedure has returned.
  void CommitAndClose();
};

constexpr int kEditorDecimal = 0;
constexpr int kEditorHex = 1;
constexpr int kEditorCharacter = 2;
