// Where the keyboard was before a box, a system dialog or a modal form took it, and where it goes
// back once that window has gone.
#pragma once
#include <windows.h>

// Remembers the window with the keyboard and the controls around it that take the keyboard too.
// What the window in front did meanwhile may have closed the window that had the keyboard (a grid's
// cell editor): the keyboard then goes back to the nearest of those that is still there (the grid),
// never to the form or a panel, which do nothing with a key.
class KeyboardPlace {
 public:
  KeyboardPlace();  // the keyboard's place now
  // The window the keyboard goes back to: the one that had it, else the nearest control around it
  // that takes the keyboard; each only while it is still there, shown and enabled. Null when none
  // is.
  HWND Window() const;

 private:
  // Deeper than any form of the program nests its controls (editor, grid, page, tabs, panel).
  static constexpr int kDepthLimit = 12;
  HWND chain_[kDepthLimit] = {};
  int count_ = 0;
};
