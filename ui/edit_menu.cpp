// The menu of a text field that pastes more than plain text (see edit_menu.h).
#include "ui/edit_menu.h"

#include "platform/wide.h"

namespace {

// The commands are the messages that carry them out on the field.
constexpr UINT kSelectAll = EM_SETSEL;

struct EditMenuItem {
  const char16_t* caption;  // null: a separator
  UINT message;
};

constexpr EditMenuItem kEditMenuItems[] = {
    {u"&Отменить", WM_UNDO},  {nullptr, 0},           {u"Вы&резать", WM_CUT},  {u"&Копировать", WM_COPY},
    {u"&Вставить", WM_PASTE}, {u"&Удалить", WM_CLEAR}, {nullptr, 0},           {u"Выделить вс&ё", kSelectAll},
};

// Whether the command would act on the field as it is now.
bool Acts(HWND edit, UINT message, bool pasteOffered) {
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const bool readOnly = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
  const DWORD length = static_cast<DWORD>(GetWindowTextLengthW(edit));
  switch (message) {
    case WM_UNDO: return !readOnly && SendMessageW(edit, EM_CANUNDO, 0, 0) != 0;
    case WM_CUT:
    case WM_CLEAR: return !readOnly && start != end;
    case WM_COPY: return start != end;
    case WM_PASTE: return !readOnly && pasteOffered;
    default: return start != 0 || end != length;  // select all: where not all of it is selected
  }
}

}  // namespace

void ShowEditMenu(HWND edit, int x, int y, bool pasteOffered) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const EditMenuItem& item : kEditMenuItems) {
    if (!item.caption) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const UINT state = Acts(edit, item.message, pasteOffered) ? MF_ENABLED : MF_GRAYED;
    AppendMenuW(menu, MF_STRING | state, item.message, AsWide(item.caption));
  }
  if (x == -1 && y == -1) {
    POINT caret = {0, 0};
    GetCaretPos(&caret);
    ClientToScreen(edit, &caret);
    x = caret.x;
    y = caret.y;
  }
  if (GetFocus() != edit) SetFocus(edit);
  const UINT chosen = TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0,
                                     edit, nullptr);
  DestroyMenu(menu);
  if (chosen == kSelectAll) {
    SendMessageW(edit, EM_SETSEL, 0, -1);
  } else if (chosen) {
    SendMessageW(edit, chosen, 0, 0);
  }
}
