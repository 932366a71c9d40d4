// PrepareImage: readies an image taken from the resources for drawing with transparency.
#pragma once

class CImage;

// Premultiplies a 32-bit alpha image (once); an indexed image keys out the colour of its top-left
// pixel. Null images and images without bitmap are left alone.
void PrepareImage(CImage* image);
