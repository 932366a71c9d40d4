// Images of the program's resources (see resource_image.h).
#include "ui/resource_image.h"

#include <windows.h>
#include <objbase.h>

#include <cstring>
#include <initializer_list>

#include "ui/framework.h"
#include "ui/image.h"

// Decodes a PNG or JPG resource through a stream on a copy of its bytes.
static bool LoadEncodedResource(CImage* image, HRSRC resource) {
  const DWORD size = SizeofResource(g_instance, resource);
  HGLOBAL loaded = LoadResource(g_instance, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return false;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return false;
  void* target = GlobalLock(copy);
  if (!target) {
    GlobalFree(copy);
    return false;
  }
  std::memcpy(target, bytes, size);
  GlobalUnlock(copy);
  IStream* stream = nullptr;
  bool decoded = false;
  if (SUCCEEDED(CreateStreamOnHGlobal(copy, FALSE, &stream))) {
    decoded = image->Load(stream);  // the pixels are copied out before the block goes
    stream->Release();
  }
  GlobalFree(copy);
  return decoded;
}

bool LoadImageFromResource(CImage* image, int id) {
  if (!image) return false;
  for (const wchar_t* type : {L"PNG", L"JPG"}) {
    HRSRC resource = FindResourceW(g_instance, MAKEINTRESOURCEW(id), type);
    if (resource) return LoadEncodedResource(image, resource);
  }
  HANDLE bitmap = LoadImageW(g_instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  // Without any image of that id the result is a failure, so callers never work on an empty image.
  if (!bitmap) return false;
  image->Attach(static_cast<HBITMAP>(bitmap));
  if (image->GetBPP() == 32) image->SetHasAlphaChannel(true);
  return true;
}

CImage* CreateImageFromResource(int id) {
  if (id == 0) return nullptr;
  CImage* image = new CImage;
  if (!LoadImageFromResource(image, id)) {
    delete image;
    return nullptr;
  }
  return image;
}
