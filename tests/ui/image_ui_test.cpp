// The image class (pixels, drawing rules, GDI+ loading and saving), images from resources, and
// image lists (transparency by alpha or by the corner colour, reference counting).
#include <windows.h>

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "tests/ui/ui_test_support.h"
#include "ui/image.h"
#include "ui/image_list.h"
#include "ui/resource_image.h"

namespace {

constexpr int kKeyedBitmap = 9001;   // 24-bit, magenta corner, blue square in the middle
constexpr int kAlphaBitmap = 9002;   // 32-bit: left half opaque red, right half blue at alpha 128
constexpr int kAlphaPng = 9003;      // the same picture as PNG
constexpr int kBrokenJpg = 9004;     // bytes that are no JPEG

TEST(Image, CreatePixelsAndRows) {
  CImage image;
  EXPECT_TRUE(image.IsNull());
  ASSERT_TRUE(image.Create(5, 3, 24));
  EXPECT_EQ(image.GetWidth(), 5);
  EXPECT_EQ(image.GetHeight(), 3);
  EXPECT_EQ(image.GetBPP(), 24);
  EXPECT_EQ(image.GetPitch(), -16);  // bottom-up, rows padded to 4 bytes
  image.SetPixel(4, 2, RGB(10, 20, 30));
  EXPECT_EQ(image.GetPixel(4, 2), RGB(10, 20, 30));
  EXPECT_EQ(image.GetPixelAddress(5, 0), nullptr);
  CImage none;
  EXPECT_FALSE(none.Create(0, 3, 24));

  CImage indexed;
  ASSERT_TRUE(indexed.Create(4, 4, 8));
  EXPECT_TRUE(indexed.IsIndexed());
  EXPECT_EQ(indexed.GetMaxColorTableEntries(), 256);
  RGBQUAD magenta = {255, 0, 255, 0};
  indexed.SetColorTable(7, 1, &magenta);
  *static_cast<uint8_t*>(indexed.GetPixelAddress(1, 1)) = 7;
  EXPECT_EQ(indexed.GetPixel(1, 1), RGB(255, 0, 255));
  indexed.SetTransparentColor(7);
  EXPECT_EQ(indexed.GetTransparentRGB(), RGB(255, 0, 255));

  HBITMAP handle = image.Detach();
  EXPECT_TRUE(image.IsNull());
  CImage attached;
  attached.Attach(handle);
  EXPECT_EQ(attached.GetPixel(4, 2), RGB(10, 20, 30));
}

TEST(Image, DrawingRules) {
  CImage picture;
  ASSERT_TRUE(LoadImageFromResource(&picture, kAlphaBitmap));
  EXPECT_TRUE(picture.HasAlphaChannel());
  // Premultiply as the program does before drawing with per-pixel alpha.
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      auto* p = static_cast<uint8_t*>(picture.GetPixelAddress(x, y));
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * p[3] / 255);
    }
  }
  Canvas canvas(40, 20);
  EXPECT_TRUE(picture.Draw(canvas.dc, 0, 0));
  EXPECT_EQ(canvas.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(12, 2), RGB(127, 127, 255));  // blue at alpha 128 over white
  EXPECT_TRUE(picture.AlphaBlend(canvas.dc, 20, 0, 128));
  const COLORREF half = canvas.At(22, 2);
  EXPECT_NEAR(GetGValue(half), 127, 2);  // red at constant opacity 128 over white
  EXPECT_EQ(GetRValue(half), 255);

  CImage keyed;
  ASSERT_TRUE(LoadImageFromResource(&keyed, kKeyedBitmap));
  EXPECT_FALSE(keyed.HasAlphaChannel());
  Canvas keyedCanvas(16, 16);
  keyed.SetTransparentRGB(keyed.GetPixel(0, 0));
  keyed.Draw(keyedCanvas.dc, 0, 0);
  EXPECT_EQ(keyedCanvas.At(0, 0), RGB(255, 255, 255));  // magenta keyed out
  EXPECT_EQ(keyedCanvas.At(8, 8), RGB(0, 0, 255));

  CImage empty;
  EXPECT_FALSE(empty.Draw(keyedCanvas.dc, 0, 0));  // a null image draws nothing
}

TEST(Image, ResourcesByKind) {
  struct Case {
    int id;
    bool loads;
    int bpp;
    bool alpha;
  } cases[] = {
      {kKeyedBitmap, true, 24, false}, {kAlphaBitmap, true, 32, true}, {kAlphaPng, true, 32, true},
      {231, true, 32, true},            // a program picture (PNG)
      {kBrokenJpg, false, 0, false},   // fails to decode
      {4321, false, 0, false},         // no image of that id: a failure, never an empty image
  };
  for (const Case& c : cases) {
    CImage image;
    EXPECT_EQ(LoadImageFromResource(&image, c.id), c.loads) << c.id;
    CImage* created = CreateImageFromResource(c.id);
    EXPECT_EQ(created != nullptr, c.loads) << c.id;
    if (created) {
      EXPECT_EQ(created->GetBPP(), c.bpp) << c.id;
      EXPECT_EQ(created->HasAlphaChannel(), c.alpha) << c.id;
    }
    delete created;
  }
  EXPECT_EQ(CreateImageFromResource(0), nullptr);
  EXPECT_FALSE(LoadImageFromResource(nullptr, kKeyedBitmap));

  CImage png;
  ASSERT_TRUE(LoadImageFromResource(&png, kAlphaPng));
  const auto* right = static_cast<const uint8_t*>(png.GetPixelAddress(12, 3));
  EXPECT_EQ(right[0], 255);  // straight blue, not premultiplied
  EXPECT_EQ(right[3], 128);
}

TEST(Image, PngRoundTripThroughAFile) {
  CImage image;
  ASSERT_TRUE(image.Create(6, 4, 32));
  image.SetPixel(5, 3, RGB(1, 2, 3));
  image.SetPixel(0, 0, RGB(200, 100, 50));
  const std::u16string path = ScratchPath(u"round_trip.png");
  ASSERT_TRUE(image.SavePng(path.c_str()));
  CImage loaded;
  ASSERT_TRUE(loaded.Load(path.c_str()));
  EXPECT_EQ(loaded.GetWidth(), 6);
  EXPECT_EQ(loaded.GetPixel(5, 3), RGB(1, 2, 3));
  EXPECT_EQ(loaded.GetPixel(0, 0), RGB(200, 100, 50));
  DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
  CImage missing;
  EXPECT_FALSE(missing.Load(u"Z:\\no\\such\\picture.png"));
}

// Draws image `index` of a list on white and reads one pixel.
COLORREF DrawnPixel(HIMAGELIST list, int index, int x, int y) {
  Canvas canvas(16, 16);
  ImageList_Draw(list, index, canvas.dc, 0, 0, ILD_NORMAL);
  return canvas.At(x, y);
}

TEST(ImageList, TransparencyAndIds) {
  auto* list = new CQelImageList(16, 16);
  list->AddRef();
  EXPECT_EQ(list->AddResourceImage(kKeyedBitmap), 0);
  EXPECT_EQ(list->AddResourceImage(kAlphaBitmap), 1);
  EXPECT_EQ(list->AddResourceImage(4321), -1);  // nothing to load: nothing read, nothing divided
  EXPECT_EQ(list->count, 2);
  EXPECT_EQ(list->resourceIds[0], kKeyedBitmap);
  EXPECT_EQ(list->resourceIds[1], kAlphaBitmap);
  // Magenta, the corner colour of the 24-bit picture, is transparent.
  EXPECT_EQ(DrawnPixel(list->handle, 0, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(DrawnPixel(list->handle, 0, 8, 8), RGB(0, 0, 255));
  // Straight alpha goes in once: blue at alpha 128 over white is (127, 127, 255), not darker.
  const COLORREF soft = DrawnPixel(list->handle, 1, 12, 8);
  EXPECT_NEAR(GetRValue(soft), 127, 2);
  EXPECT_EQ(GetBValue(soft), 255);
  EXPECT_EQ(DrawnPixel(list->handle, 1, 2, 8), RGB(255, 0, 0));
  CQelImageList::Release(list);
}

TEST(ImageList, ReferenceCount) {
  auto* list = new CQelImageList(16, 16);
  list->AddRef();
  list->AddRef();
  CQelImageList::Release(list);
  EXPECT_EQ(list->refCount, 1);
  EXPECT_EQ(list->AddResourceImage(kAlphaPng), 0);
  EXPECT_EQ(ImageList_GetImageCount(list->handle), 1);
  CQelImageList::Release(list);  // the last holder: destroyed
}

}  // namespace
