// The helper of tools/gen_typed_characters.py --measure-font: under Wine, lists the characters that
// the fonts the program draws names with (a view point's in the scheme, every name in a list or a
// field) leave without ink. Output: the face each asked one became, then one code point a line (hex).
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/wide.h"

namespace {

// The faces and heights of model/points.cpp's name font and ui/font.cpp's default font.
struct NameFont {
  const char16_t* face;
  int height;
};
constexpr NameFont kNameFonts[] = {{u"Arial", -12}, {u"MS Shell Dlg", -12}};

// The canvas one character is drawn on, at (kPen, kPen): room for the widest glyph of a 12-pixel
// font and its overhang on either side.
constexpr int kCanvas = 64;
constexpr int kPen = 16;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

void PrintCode(char32_t c) {
  char line[16];
  char* end = std::to_chars(line, line + sizeof line - 2, static_cast<uint32_t>(c), 16).ptr;
  *end++ = '\n';
  *end = 0;
  std::fputs(line, stdout);
}

// An ASCII face name as it is; another character as "?".
void PrintFace(const char16_t* face) {
  for (const char16_t* p = face; *p; ++p) std::fputc(*p < 0x80 ? static_cast<char>(*p) : '?', stdout);
}

// `c` as UTF-16 in `units`; its length.
int Encode(char32_t c, char16_t units[2]) {
  if (c < 0x10000) {
    units[0] = static_cast<char16_t>(c);
    return 1;
  }
  const char32_t v = c - 0x10000;
  units[0] = static_cast<char16_t>(0xD800 + (v >> 10));
  units[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  return 2;
}

}  // namespace

int main() {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 1;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kCanvas;
  info.bmiHeader.biHeight = -kCanvas;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!canvas || !bits) return 1;
  SelectObject(dc, canvas);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0);
  auto* pixels = static_cast<uint32_t*>(bits);
  std::vector<bool> inkless(kLastCodePoint + 1, false);
  for (const NameFont& f : kNameFonts) {
    HFONT font = CreateFontW(f.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, AsWide(f.face));
    SelectObject(dc, font);
    char16_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, AsWide(face));
    std::fputs("# ", stdout);
    PrintFace(f.face);
    std::fputs(" -> ", stdout);
    PrintFace(face);
    std::fputc('\n', stdout);
    for (char32_t c = 0; c <= kLastCodePoint; ++c) {
      if ((c >= kFirstSurrogate && c <= kLastSurrogate) || inkless[c]) continue;
      char16_t units[2];
      const int length = Encode(c, units);
      std::fill(pixels, pixels + kCanvas * kCanvas, kWhite);
      TextOutW(dc, kPen, kPen, AsWide(units), length);
      GdiFlush();
      inkless[c] = std::all_of(pixels, pixels + kCanvas * kCanvas, [](uint32_t p) { return (p & kWhite) == kWhite; });
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  for (char32_t c = 0; c <= kLastCodePoint; ++c)
    if (inkless[c]) PrintCode(c);
  DeleteObject(canvas);
  DeleteDC(dc);
  return 0;
}
