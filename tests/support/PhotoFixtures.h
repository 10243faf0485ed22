#pragma once
// Photos as cameras and phones write them, made in the test: an EXIF block (orientation tag, GPS
// position, thumbnail, a few ordinary tags) built with libexif, colour profiles built with
// LittleCMS, and JPEG files carrying them. Also reading the camera data back out of a JPEG.

#include "platform/core/TBitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnelio::test {

struct ExifFixture {
    int orientation = 0; // 0: no orientation tag
    bool gps = false;
    bool thumbnail = false;
    int pixelWidth = 0; // 0: no pixel size tags
    int pixelHeight = 0;
};

// "Exif\0\0" onwards, with the tags Make "Varnelio Test" and DateTimeOriginal
// "2021:06:05 14:03:00" besides what the fixture asks for.
std::vector<std::uint8_t> MakeExifBlock(const ExifFixture& fixture);

// Adobe RGB (1998): D65 white, its primaries, gamma 563/256.
std::vector<std::uint8_t> AdobeRgbProfile();
// Grey with a linear tone curve and a D65 white.
std::vector<std::uint8_t> LinearGreyProfile();
std::vector<std::uint8_t> SrgbProfile();
// A Lab profile: a colour space the web version cannot be converted from.
std::vector<std::uint8_t> LabProfile();

// A baseline JPEG of the bitmap (pf24bit) at quality 95 with the EXIF block and the ICC profile,
// each when not empty.
std::vector<std::uint8_t> MakePhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                    const std::vector<std::uint8_t>& iccProfile);
// The same with APP1 and APP2 segments of any content, in that order, then the profile.
std::vector<std::uint8_t> MakePhotoWithSegments(const TBitmap& bitmap,
                                                const std::vector<std::vector<std::uint8_t>>& app1,
                                                const std::vector<std::vector<std::uint8_t>>& app2,
                                                const std::vector<std::uint8_t>& iccProfile = {});

// A phone photo written at the path: stored 80 x 60 (noise), to be shown turned a quarter clockwise
// (orientation 6), with its position and its pixel size tags, last changed 400 days ago.
void WritePhonePhoto(const std::string& path);

// What libexif reads back from a JPEG's first EXIF segment.
struct ReadBackExif {
    bool present = false;
    int orientation = 0; // 0: no tag
    bool gps = false;    // any GPS tag
    bool thumbnail = false;
    int ifd1Entries = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int colourSpace = 0;
    std::string make;
    std::string dateTimeOriginal;
};
ReadBackExif ReadExifOf(const std::vector<std::uint8_t>& jpeg);

// Peak signal-to-noise ratio of two pictures of one size over their blue, green, red samples.
double Psnr(const TBitmap& a, const TBitmap& b);

} // namespace varnelio::test
