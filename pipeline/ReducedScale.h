#pragma once
// The scale a fast conversion reads a JPEG photo at: the smallest of 1/8, 1/4 and 1/2 whose
// picture is still at least 1.9 times the web version's size on both sides, so that the exact
// resampling from there gives nearly the exact web version; full size when none is. Only these
// three scales: libjpeg-turbo has vector code for them, while its other M/8 scales take plain C
// that costs about as much as the full-size decode saves. Measured over the photo corpus, 1.9
// times keeps every fast web version within 35 dB PSNR of the exact one after both are encoded at
// quality 25 (the least, 35.0 dB, on the upscaled 6000 x 4000 photo read at 1/4, 2.5 times; the
// 4608 x 1976 photo read at 1/4, 1.92 times, gives 39.0 dB), while 1.68 times (the 4032 x 3024
// photo at 1/4) gave 33.8 dB.
//
//   int m = ReducedScaleEighths(4032, 3024, 600);   // 4: read at 2016 x 1512 for 600 x 450

namespace varnelio {

int ReducedScaleEighths(int width, int height, int longSide);

} // namespace varnelio
