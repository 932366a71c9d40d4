// The frequency windows' text copies and picture menu.
#include "analysis/circuit_clipboard.h"

#include <string>

#include "app/commands.h"
#include "model/stream.h"
#include "ui/clipboard_text.h"
#include "ui/menu_item.h"

namespace {

// Copies text produced by a caller's writer to the clipboard and builds the popup menu of a curve
// picture. The window supplies its own picture and export commands, while properties and data copy
// use the common ones.
constexpr int kPropertiesImage = 118, kCopyPictureImage = 151, kCopyDataImage = 103, kExportImage = 152;

}  // namespace

void CopyUnicodeText(HWND owner, const std::function<bool(CStream&)>& write) {
  CMemoryStream stream;
  std::u16string text;
  if (write(stream)) {
    // The stream counts bytes: 10 bytes become 5 characters, and an odd last byte is dropped.
    text.resize(static_cast<size_t>(stream.GetSize()) / sizeof(char16_t));
    // Writing left the position at the end, so it goes back to the start before reading.
    stream.Seek(0, SEEK_SET);
    if (!text.empty()) stream.Read(&text[0], static_cast<int64_t>(text.size() * sizeof(char16_t)));
  }
  // Reached even when the writer fails; the empty text then still empties the clipboard.
  WriteClipboardText(owner, text.c_str(), text.size());
}

CQelMenuItem2* MakeCurvePictureMenu(int bitmapCommand, int metafileCommand, int exportCommand) {
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  // Each item names the menu as its parent, and the order of construction is the order of the
  // entries.
  new CQelMenuItem2(menu, u"Свойства", kPropertiesImage, CMD_PROPERTIES, 0, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Копировать как Bitmap (растровое)", kCopyPictureImage, bitmapCommand, 0, 0);
  new CQelMenuItem2(menu, u"Копировать как WMF/EMF (векторное)", kCopyPictureImage, metafileCommand, 0, 0);
  new CQelMenuItem2(menu, u"Копировать данные\tCtrl+C", kCopyDataImage, CMD_COPY, 'C', kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Экспорт в Excel", kExportImage, exportCommand, 0, 0);
  return menu;
}
