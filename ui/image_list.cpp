// Image lists filled from resources: 32-bit images by their alpha, others keyed by their top-left
// pixel's colour.
#include "ui/image_list.h"

#include "ui/image.h"
#include "ui/resource_image.h"

constexpr int kImageListGrowth = 4;

CQelImageList::CQelImageList(int width, int height)
    : handle(ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, kImageListGrowth)) {}

CQelImageList::~CQelImageList() {
  if (handle) ImageList_Destroy(handle);
}

void CQelImageList::Release(CQelImageList* list) {
  if (list && --list->refCount <= 0) delete list;
}

int CQelImageList::AddResourceImage(int id) {
  CImage* image = CreateImageFromResource(id);
  if (!image || image->IsNull()) {
    delete image;
    return -1;
  }
  int index;
  if (image->GetBPP() == 32) {
    // Straight alpha: the image list premultiplies 32-bit images itself; doing it here too
    // would darken every soft edge twice.
    index = ImageList_Add(handle, *image, nullptr);
  } else {
    index = ImageList_AddMasked(handle, *image, image->GetPixel(0, 0));
  }
  if (index >= 0 && index < kTrackedIds) {
    resourceIds[index] = id;
    count = index + 1;
  }
  delete image;
  return index;
}
