#pragma once
// Bringing a photo into the program: the format table entries for BMP and JPEG, and the
// flattening of a loaded picture into the 24-bit working bitmap.
//
//   RegisterPhotoFormats();             // once at start: "bmp", "jpeg", "jpg"
//   TPicture photo;
//   photo.LoadFromFile(path);
//   FlattenPhoto(photo, workBitmap);    // workBitmap: pf24bit, the photo's size and pixels
//   PhotoMetadataOf(photo).iccProfile;  // what the file says of the pixels beside them

#include "pipeline/PhotoReader.h"
#include "platform/core/TBitmap.h"
#include "platform/core/TPicture.h"

namespace varnelio {

// Idempotent; safe to call from several places at start.
void RegisterPhotoFormats();

// Sizes the working bitmap to the picture (0 x 0 without one) and draws the picture into it. When
// drawing fails (a JPEG that cannot be decoded) the bitmap keeps the new size with black pixels.
void FlattenPhoto(TPicture& photo, TBitmap& workBitmap);

// A JPEG's camera data and colour profile; nothing for a BMP, which carries neither here.
const PhotoMetadata& PhotoMetadataOf(const TPicture& photo);

} // namespace varnelio
