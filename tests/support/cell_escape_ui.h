// A key that leaves a grid's cell editor (Escape, Tab), pressed as a user presses it inside a dialog's
// own modal loop: the steps that click a cell (its editor opens), type into it and press the key, and
// what they saw.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/modal_steps_ui.h"
#include "support/typed_char.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "ui/grid.h"

// What the steps saw: the editor the click opened, whether the key closed it, whether the dialog was
// still open then, and the cell's text after it.
struct CellEscapeSeen {
  bool editorOpened = false;
  bool editorClosed = false;
  bool dialogOpen = false;
  std::u16string cellText;
};

// The steps, for DriveModal: a real click on the cell of the grid `grid` finds (null: not up yet),
// `typed` typed into its editor, a real `key`; then the record in `seen`, and an Escape where
// `escapeAgain` (which, with no edit open, closes a dialog that closes on Escape).
inline std::vector<std::function<bool()>> KeyInCellSteps(std::function<CQelGrid*()> grid, int column, int row,
                                                         const wchar_t* typed, WORD key, CellEscapeSeen& seen,
                                                         bool escapeAgain) {
  struct Shared {
    CQelGrid* grid = nullptr;
    HWND window = nullptr;  // the grid's: gone with a dialog that Escape closed
    DWORD escaped = 0;
  };
  auto shared = std::make_shared<Shared>();
  return {
      [grid, shared, column, row] {
        shared->grid = grid();
        RECT cell;
        if (!shared->grid || !IsWindowVisible(shared->grid->hwnd) || !shared->grid->GetCellRect(column, row, &cell))
          return false;
        shared->window = shared->grid->hwnd;
        UserClick(shared->window, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        return true;
      },
      [shared, typed, key, &seen] {
        seen.editorOpened = shared->grid->editor != nullptr;
        // Sent, not pumped here: the dialog's own loop takes the keys, as it takes a user's.
        for (const wchar_t* c = typed; *c; ++c) SendTypedChar(*c);
        user_keys::SendKey(key, false);
        user_keys::SendKey(key, true);
        shared->escaped = GetTickCount();
        return true;
      },
      [shared, column, row, &seen, escapeAgain] {
        const bool gridThere = IsWindow(shared->window) != FALSE;
        // The keys reach the loop a moment later.
        if (gridThere && shared->grid->editor && GetTickCount() - shared->escaped < 2000) return false;
        seen.dialogOpen = gridThere && IsWindowVisible(GetAncestor(shared->window, GA_ROOT));
        if (!gridThere) return true;
        seen.editorClosed = shared->grid->editor == nullptr;
        const char16_t* text = shared->grid->GetCellText(column, row);
        seen.cellText = text ? text : u"";
        if (escapeAgain) {
          user_keys::SendKey(VK_ESCAPE, false);
          user_keys::SendKey(VK_ESCAPE, true);
        }
        return true;
      },
  };
}

inline std::vector<std::function<bool()>> EscapeInCellSteps(std::function<CQelGrid*()> grid, int column, int row,
                                                            const wchar_t* typed, CellEscapeSeen& seen,
                                                            bool escapeAgain) {
  return KeyInCellSteps(std::move(grid), column, row, typed, VK_ESCAPE, seen, escapeAgain);
}
