// RuleTextMemo: the rules panel's text. It marks the line of the rule a paused run stops at with a
// coloured band instead of a selection, so a key typed in the pause inserts and never replaces the
// rule; and its undo keys belong to the dialog's commands alone.
#pragma once
#include <windows.h>

#include "ui/edits.h"

class RuleTextMemo : public CQelMemo {
 public:
  using CQelMemo::CQelMemo;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Marks line `line` (0-based; -1: none) and repaints where the mark was and where it goes.
  void MarkLine(int line);
  int MarkedLine() const { return markedLine; }

 private:
  // The marked line's band across the client area (client coordinates); empty when no line is
  // marked or the marked one is scrolled out of view.
  RECT MarkedBand();
  // After the edit has painted `update`: the band, where it lies inside `update`, takes the mark.
  void PaintMark(HRGN update);

  int markedLine = -1;
};
