// Images of the program's resources: PNG, then JPG, then bitmap, by resource id.
#pragma once

class CImage;

// Loads the resource into `image`; false for a null image, a picture that fails to decode, or an
// id with no image resource at all.
bool LoadImageFromResource(CImage* image, int id);
// A new image of the resource, owned by the caller; null for id 0 or when nothing loads.
CImage* CreateImageFromResource(int id);
