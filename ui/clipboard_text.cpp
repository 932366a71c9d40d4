// The clipboard's plain text: reading bounded by the block's size, writing with a terminator.
#include "ui/clipboard_text.h"

#include <cstring>

#include "model/stream.h"
#include "model/table_numbers.h"
#include "ui/clipboard.h"

namespace {

// Carries plain text and tables across the clipboard in both directions. Every read or write opens
// its own ClipboardScope, and a reader declares its LockScope after it, so the block is unlocked
// before the clipboard closes. ReadClipboardTable goes through ReadClipboardText first and opens
// the clipboard a second time, for the HTML page, only when there was no text. The text helpers in
// between touch no clipboard and work on the units alone.
struct LockScope {
  explicit LockScope(HANDLE data) : handle(data), bytes(static_cast<const unsigned char*>(GlobalLock(data))) {}
  ~LockScope() {
    if (bytes) GlobalUnlock(handle);
  }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;
  HANDLE handle;
  const unsigned char* bytes;
};

// The format a browser or a spreadsheet puts a copied table in as HTML (UTF-8, a header of offsets
// before the page).
UINT HtmlClipboardFormat() {
  // Registering the same name gives every program the same number, so one call per process is
  // enough.
  static const UINT format = RegisterClipboardFormatW(L"HTML Format");
  return format;
}

}  // namespace

std::u16string ClipboardBlockText(const unsigned char* bytes, size_t size) {
  // An odd last byte is dropped: 7 bytes hold 3 units. Units are tested as byte pairs and copied
  // with memcpy, so the block needs no alignment.
  const size_t units = size / sizeof(char16_t);
  size_t length = 0;
  while (length < units && (bytes[2 * length] | bytes[2 * length + 1]) != 0) ++length;
  std::u16string text(length, u'\0');
  if (length) std::memcpy(&text[0], bytes, length * sizeof(char16_t));
  return text;
}

std::u16string WithoutFinalLineBreak(const std::u16string& text) {
  size_t length = text.size();
  // LF goes before CR, so a CR LF leaves as one break: "a\r\n" gives "a", while "a\n\n" keeps its
  // first break.
  if (length && text[length - 1] == u'\n') --length;
  if (length && text[length - 1] == u'\r') --length;
  return text.substr(0, length);
}

bool IsOneLine(const std::u16string& text) {
  return WithoutFinalLineBreak(text).find_first_of(u"\r\n") == std::u16string::npos;
}

ClipboardRead ReadClipboardText(HWND owner, std::u16string& text) {
  text.clear();
  ClipboardScope clipboard(owner, ClipboardUse::kPaste);  // closed however the reading ends
  if (!clipboard.IsOpen()) return ClipboardRead::kNotOpened;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return ClipboardRead::kNoText;
  LockScope lock(data);
  if (!lock.bytes) return ClipboardRead::kNoText;
  // The block may be larger than its text and need not hold a terminator at all.
  text = ClipboardBlockText(lock.bytes, GlobalSize(data));
  return ClipboardRead::kText;
}

bool ClipboardHoldsTable() {
  // Needs no opened clipboard, so asking does not wait for another program.
  return IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(HtmlClipboardFormat());
}

ClipboardRead ReadClipboardTable(HWND owner, std::optional<TextTableReader>& table) {
  table.reset();
  std::u16string text;
  const ClipboardRead read = ReadClipboardText(owner, text);
  // A clipboard that could not be opened ends the paste here: the user has been told already, and
  // going on would wait and tell again.
  if (read != ClipboardRead::kNoText) {
    if (read == ClipboardRead::kText) table.emplace(std::move(text));
    return read;
  }
  ClipboardScope clipboard(owner, ClipboardUse::kPaste);
  if (!clipboard.IsOpen()) return ClipboardRead::kNotOpened;
  HANDLE data = GetClipboardData(HtmlClipboardFormat());
  if (!data) return ClipboardRead::kNoText;
  LockScope lock(data);
  if (!lock.bytes) return ClipboardRead::kNoText;
  // Declared after the lock and so destroyed before it, while the bytes are still locked.
  CMemoryStream page;
  page.AttachReadOnly(lock.bytes, static_cast<int64_t>(GlobalSize(data)));
  table.emplace(&page, true);
  return ClipboardRead::kText;
}

void HoldSettingsDecimalMark() {
  wchar_t mark[4] = {};
  // A failed query or any mark other than a comma counts as a point.
  HoldUserDecimalMark(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, mark, 4) > 0 && mark[0] == L',' ? u','
                                                                                                          : u'.');
}

bool WriteClipboardText(HWND owner, const char16_t* text, size_t length) {
  ClipboardScope clipboard(owner, ClipboardUse::kCopy);
  if (!clipboard.IsOpen()) return false;
  EmptyClipboard();
  if (!text || length == 0) return true;
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(char16_t));
  if (!global) return false;
  auto* units = static_cast<char16_t*>(GlobalLock(global));
  if (!units) {
    GlobalFree(global);
    return false;
  }
  std::memcpy(units, text, length * sizeof(char16_t));
  units[length] = 0;
  GlobalUnlock(global);
  // Once taken, the block belongs to the system and must not be freed; a refused one is still
  // ours.
  if (SetClipboardData(CF_UNICODETEXT, global)) return true;
  GlobalFree(global);
  return false;
}
