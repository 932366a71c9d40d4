// The texts a window's picture draws, read back from the vector copy it puts on the clipboard:
// each text with the rectangle it takes in the font it is drawn in. Header only: the support
// library also builds natively, where there are no windows.
#pragma once
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// A text a picture drew and the rectangle it takes in the font it was drawn in.
struct DrawnText {
  std::wstring text;
  RECT place;
};

// The metafile's records are played into a scratch DC, so that at each text the DC holds the
// font and alignment it is drawn with; the text is measured in that font on the screen.
inline int CALLBACK CollectDrawnText(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objects,
                                    LPARAM out) {
  if (record->iType == EMR_EXTTEXTOUTW) {
    const auto* drawn = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
    const auto* chars =
        reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + drawn->emrtext.offString);
    const std::wstring text(chars, drawn->emrtext.nChars);
    LOGFONTW font = {};
    GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
    const UINT align = GetTextAlign(dc);
    HDC screen = GetDC(nullptr);
    HFONT measured = CreateFontIndirectW(&font);
    HGDIOBJ saved = SelectObject(screen, measured);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, saved);
    DeleteObject(measured);
    ReleaseDC(nullptr, screen);
    const POINT at = {drawn->emrtext.ptlReference.x, drawn->emrtext.ptlReference.y};
    const int left = at.x - ((align & TA_CENTER) == TA_CENTER ? size.cx / 2 : (align & TA_RIGHT) ? size.cx : 0);
    const int top = at.y - ((align & TA_BASELINE) == TA_BASELINE ? metrics.tmAscent : (align & TA_BOTTOM) ? size.cy : 0);
    reinterpret_cast<std::vector<DrawnText>*>(out)->push_back({text, {left, top, left + size.cx, top + size.cy}});
  }
  PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
  return 1;
}

// The texts of the picture a window copies as a metafile with the command.
inline std::vector<DrawnText> TextsOfVectorCopy(HWND window, int command, int width, int height) {
  std::vector<DrawnText> texts;
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  SendMessageW(window, WM_COMMAND, static_cast<WPARAM>(command), 0);
  HENHMETAFILE copy = nullptr;
  if (OpenClipboard(nullptr)) {
    if (auto shared = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE))) copy = CopyEnhMetaFileW(shared, nullptr);
    CloseClipboard();
  }
  if (!copy) return texts;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max(width, 1), std::max(height, 1));
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all = {0, 0, width, height};
  EnumEnhMetaFile(dc, copy, CollectDrawnText, &texts, &all);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteEnhMetaFile(copy);
  return texts;
}
