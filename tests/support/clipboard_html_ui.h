// A web page's table on the clipboard as a browser copies one: "HTML Format" alone (UTF-8, its
// header of offsets before the page), no text.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

// The block's length: its terminator falls at an odd offset in a block of even length and at an
// even one in a block of odd length (a reader that takes such a zero for UTF-16 reads one kind
// wrong), so a test pastes both.
enum class HtmlBlockLength { kOdd, kEven };
constexpr HtmlBlockLength kHtmlBlockLengths[] = {HtmlBlockLength::kOdd, HtmlBlockLength::kEven};

inline const char* HtmlBlockLengthName(HtmlBlockLength length) {
  return length == HtmlBlockLength::kOdd ? "odd block" : "even block";
}

// Puts the page holding `fragment` on the clipboard for `owner`, as a block of `length` (a blank
// after the page where it needs one) ended by its terminator; false where the clipboard would not
// take it.
inline bool PutHtmlOnlyOnClipboard(HWND owner, const std::string& fragment, HtmlBlockLength length) {
  const std::string page = "<html><body><!--StartFragment-->" + fragment + "<!--EndFragment--></body></html>";
  const char* kHeader = "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                        "EndFragment:%010zu\r\n";
  char header[160];
  const int headerSize = std::snprintf(header, sizeof header, kHeader, size_t{0}, size_t{0}, size_t{0}, size_t{0});
  if (headerSize <= 0) return false;
  const size_t start = static_cast<size_t>(headerSize);
  std::snprintf(header, sizeof header, kHeader, start, start + page.size(), start + page.find("-->") + 3,
                start + page.rfind("<!--"));
  std::string bytes = header + page;
  if (((bytes.size() + 1) % 2 == 1) != (length == HtmlBlockLength::kOdd)) bytes += ' ';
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
