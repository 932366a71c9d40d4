// CQelImageList: a reference-counted common-controls image list filled from the program's image
// resources and shared by tree views, list views and menus.
#pragma once
#include <windows.h>
#include <commctrl.h>

class CQelImageList {
 public:
  // ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 4).
  CQelImageList(int width, int height);
  virtual ~CQelImageList();
  CQelImageList(const CQelImageList&) = delete;
  CQelImageList& operator=(const CQelImageList&) = delete;

  void AddRef() { ++refCount; }
  static void Release(CQelImageList* list);

  // Adds the image of a resource; its index, or -1 when it cannot be loaded or added.
  int AddResourceImage(int id);

  static constexpr int kTrackedIds = 64;
  int refCount = 0;
  HIMAGELIST handle;
  int count = 0;
  int resourceIds[kTrackedIds] = {};
};
