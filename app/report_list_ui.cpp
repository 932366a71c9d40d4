// The shell's report lists: creation with picture and default command, and item text.
#include "app/report_list.h"

#include <commctrl.h>

#include "platform/wide.h"
#include "ui/image_list.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"

namespace {
// Builds list views with a single picture and a default command, and reads or writes their items
// through list-view messages. A caller creates the list first, then gives it a menu, and must
// itself enable the command as the selection changes.
constexpr int kImageSize = 16;
// Counts the terminator: longer item text is cut to 511 characters.
constexpr int kItemTextLength = 512;
}  // namespace

CQelListView* CreateReportList(CQelContainer* parent, uint32_t position, int width, int height, DWORD style,
                               int imageId) {
  auto* images = new CQelImageList(kImageSize, kImageSize);
  images->AddResourceImage(imageId);
  auto* list = new CQelListView(parent, position, width, height, style);
  list->SetImageList(images);
  return list;
}

CQelMenuItem2* AddListMenu(CQelListView* list, const char16_t* caption, int imageId, int commandId) {
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  auto* first = new CQelMenuItem2(menu, caption, imageId, commandId, VK_RETURN, 0);
  first->bold = true;
  // A new list has no selection for the command to act on.
  first->enabled = false;
  list->contextMenu = menu;
  return menu;
}

int GetSelectedItem(CQelListView* list) {
  // Starting from -1 searches from the first item; the message returns -1 when nothing is
  // selected.
  return static_cast<int>(list->Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void SetItemSubText(CQelListView* list, int item, int column, const char16_t* text) {
  LVITEMW request = {};
  request.iSubItem = column;
  // Null is written as empty text. The cast only satisfies the structure's non-const field, since
  // setting text reads the buffer.
  request.pszText = const_cast<wchar_t*>(AsWide(text ? text : u""));
  list->Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&request));
}

std::u16string GetItemSubText(CQelListView* list, int item, int column) {
  // Zeroed, so the result is an empty string if the list writes nothing.
  wchar_t text[kItemTextLength] = {};
  LVITEMW request = {};
  request.iSubItem = column;
  request.pszText = text;
  request.cchTextMax = kItemTextLength;
  list->Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&request));
  return reinterpret_cast<const char16_t*>(text);
}
