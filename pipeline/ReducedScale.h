#pragma once
// The scale a fast conversion reads a JPEG photo at: the smallest of libjpeg's M/8 scales whose
// picture is still at least four times the web version's size on both sides, so that the exact
// resampling from there gives nearly the exact web version. Measured over the photo corpus, four
// times keeps every fast web version within 38 dB PSNR of the exact one after both are encoded at
// quality 25; twice fell to 34 dB, since the encoding magnifies small differences in the picture.
//
//   int m = ReducedScaleEighths(4032, 3024, 600);   // 5: read at 2520 x 1890 for 600 x 450

namespace varnelio {

int ReducedScaleEighths(int width, int height, int longSide);

} // namespace varnelio
