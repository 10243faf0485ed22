#pragma once
// The picture a photo's conversion hands its finishing: the photo resampled to a longer side, as
// stored (neither turned nor converted), the one the quality search and the encoders receive.
//
//   TBitmap picture = WebPicture("olympus.jpg", 600);

#include "platform/core/TBitmap.h"

#include <string>

namespace varnelio::test {

TBitmap WebPicture(const std::string& jpegPhoto, int longSide);

} // namespace varnelio::test
