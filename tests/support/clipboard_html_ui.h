// A web page's table on the clipboard as a browser copies one: "HTML Format" alone (UTF-8, its
// header of offsets before the page), no text.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

// Puts the page holding `fragment` on the clipboard for `owner`; false where the clipboard would
// not take it.
inline bool PutHtmlOnlyOnClipboard(HWND owner, const std::string& fragment) {
  const std::string page = "<html><body><!--StartFragment-->" + fragment + "<!--EndFragment--></body></html>";
  const char* kHeader = "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                        "EndFragment:%010zu\r\n";
  char header[160];
  const int headerSize = std::snprintf(header, sizeof header, kHeader, size_t{0}, size_t{0}, size_t{0}, size_t{0});
  if (headerSize <= 0) return false;
  const size_t start = static_cast<size_t>(headerSize);
  std::snprintf(header, sizeof header, kHeader, start, start + page.size(), start + page.find("-->") + 3,
                start + page.rfind("<!--"));
  const std::string bytes = header + page;
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  bool placed = false;
  if (void* target = block ? GlobalLock(block) : nullptr) {
    std::memcpy(target, bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(block);
    placed = SetClipboardData(RegisterClipboardFormatW(L"HTML Format"), block) != nullptr;
  }
  if (!placed && block) GlobalFree(block);
  CloseClipboard();
  return placed;
}
