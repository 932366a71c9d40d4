// The copies of the frequency windows to the clipboard.
#include "analysis/circuit_clipboard.h"

#include <algorithm>
#include <string>

#include "app/commands.h"
#include "model/stream.h"
#include "platform/wide.h"
#include "ui/menu_item.h"

namespace {

constexpr int kPropertiesImage = 118, kCopyPictureImage = 151, kCopyDataImage = 103, kExportImage = 152;

// Hands the data to the clipboard; the caller frees what it did not take.
bool PutOnClipboard(HWND owner, UINT format, HANDLE data) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  const bool taken = data && SetClipboardData(format, data) != nullptr;
  CloseClipboard();
  return taken;
}

}  // namespace

void CopyUnicodeText(HWND owner, const std::function<bool(CStream&)>& write) {
  CMemoryStream stream;
  const bool written = write(stream) && stream.GetSize() > 0 && stream.WriteUInt16(0);
  HGLOBAL global = nullptr;
  if (written) {
    global = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(stream.GetSize()));
    if (void* target = global ? GlobalLock(global) : nullptr) {
      stream.Seek(0, SEEK_SET);
      stream.Read(target, stream.GetSize());
      GlobalUnlock(global);
    } else if (global) {
      GlobalFree(global);
      global = nullptr;
    }
  }
  if (!PutOnClipboard(owner, CF_UNICODETEXT, global) && global) GlobalFree(global);
}

void CopyPictureBitmap(HWND owner, int width, int height, const std::function<void(HDC)>& paint) {
  if (width <= 0 || height <= 0) return;
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  if (!bitmap || !dc) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  paint(dc);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (!PutOnClipboard(owner, CF_BITMAP, bitmap)) DeleteObject(bitmap);
}

void CopyPictureMetafile(HWND owner, int width, int height, const char16_t* description,
                         const std::function<void(HDC)>& paint) {
  HDC screen = ::GetDC(nullptr);
  RECT frame = {0, 0, width * GetDeviceCaps(screen, HORZSIZE) * 100 / std::max(GetDeviceCaps(screen, HORZRES), 1),
                height * GetDeviceCaps(screen, VERTSIZE) * 100 / std::max(GetDeviceCaps(screen, VERTRES), 1)};
  std::u16string text = description ? description : u"";
  text.push_back(u'\0');  // the description ends with two terminators
  HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, AsWide(text.c_str()));
  ::ReleaseDC(nullptr, screen);
  if (!dc) return;
  paint(dc);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 0, 0);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (metafile && !PutOnClipboard(owner, CF_ENHMETAFILE, metafile)) DeleteEnhMetaFile(metafile);
}

CQelMenuItem2* MakeCurvePictureMenu(int bitmapCommand, int metafileCommand, int exportCommand) {
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Свойства", kPropertiesImage, CMD_PROPERTIES, 0, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Копировать как Bitmap (растровое)", kCopyPictureImage, bitmapCommand, 0, 0);
  new CQelMenuItem2(menu, u"Копировать как WMF/EMF (векторное)", kCopyPictureImage, metafileCommand, 0, 0);
  new CQelMenuItem2(menu, u"Копировать данные", kCopyDataImage, CMD_COPY, 0, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Экспорт в Excel", kExportImage, exportCommand, 0, 0);
  return menu;
}
