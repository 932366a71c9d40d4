// Premultiplication of alpha images and the transparent key of indexed ones.
#include "ui/image_prepare.h"

#include <cstdint>

#include "ui/image.h"

// Alpha images have their colour bytes scaled by alpha in place, with the prepared flag set
// afterwards; indexed images are given a palette index as their transparent key. Other depths, and
// 32-bit images without the alpha flag, pass through unchanged.
void PrepareImage(CImage* image) {
  if (!image || image->IsNull()) return;
  if (image->GetBPP() == 32 && image->HasAlphaChannel()) {
    if (image->prepared || !image->GetBits()) return;  // a second pass would darken it again
    for (int y = 0; y < image->GetHeight(); ++y) {
      auto* pixel = static_cast<uint8_t*>(image->GetPixelAddress(0, y));
      for (int x = 0; x < image->GetWidth(); ++x, pixel += 4) {
        const unsigned alpha = pixel[3];
        // Integer division rounds down: colour 200 at alpha 128 becomes 25600 / 255 = 100. Alpha
        // 255 keeps the colour, alpha 0 makes it 0.
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(pixel[c] * alpha / 255);
      }
    }
    image->prepared = true;
    return;
  }
  if (image->IsIndexed()) {
    const COLORREF key = image->GetPixel(0, 0);
    const int entries = image->GetMaxColorTableEntries();
    RGBQUAD table[256];
    image->GetColorTable(0, static_cast<UINT>(entries), table);
    for (int i = 0; i < entries; ++i) {
      if (RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue) == key) {
        image->SetTransparentColor(i);
        break;
      }
    }
  }
}
