/*
 * Makes photos with camera data and colour profiles, and reads the camera data back to check what
 * a program kept. Exif blocks come from libexif and profiles from Little CMS; both end up as byte
 * vectors that the JPEG writer places in application segments ahead of the picture. For the way
 * back, the segments are listed by JpegSegments and the Exif one is parsed by libexif. The C
 * libraries' buffers are copied into vectors and released here, so callers own nothing but the
 * vectors.
 */
#include "tests/support/PhotoFixtures.h"

#include "platform/core/FileBytes.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/SyntheticImages.h"

#include <jpeglib.h>
#include <lcms2.h>
#include <libexif/exif-data.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace varnelio::test {

namespace {

// An entry holding the given bytes; libexif frees entry data with free().
void AddEntry(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned long components,
              const void* bytes, unsigned size) {
    ExifEntry* entry = exif_entry_new();
    entry->tag = tag;
    entry->format = format;
    entry->components = components;
    entry->size = size;
    entry->data = static_cast<unsigned char*>(std::calloc(1, size));
    std::memcpy(entry->data, bytes, size);
    // The directory takes its own reference, so giving up ours below leaves the entry alive until
    // the whole data is released.
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_unref(entry);
}

// Encodes the value in the byte order the data has at this moment, so the order must be set before
// the first call.
void AddShort(ExifData* data, ExifIfd ifd, ExifTag tag, int value) {
    unsigned char bytes[2];
    exif_set_short(bytes, exif_data_get_byte_order(data), static_cast<ExifShort>(value));
    AddEntry(data, ifd, tag, EXIF_FORMAT_SHORT, 1, bytes, 2);
}

void AddText(ExifData* data, ExifIfd ifd, ExifTag tag, const std::string& text) {
    // Exif text counts its closing zero, so "N" is stored as two components.
    AddEntry(data, ifd, tag, EXIF_FORMAT_ASCII, text.size() + 1, text.c_str(),
             static_cast<unsigned>(text.size() + 1));
}

// Takes over the profile and closes it, so the caller must not use it afterwards. The first save,
// without a buffer, only reports the size; the second fills the vector.
std::vector<std::uint8_t> Saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

cmsCIExyY D65() {
    return {0.3127, 0.3290, 1.0};
}

// Returns an empty string for an entry that is missing, empty or not ASCII. Reading stops at the
// first zero or at the end of the entry, so text without a closing zero is not overrun.
std::string Text(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->size == 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(entry->data),
                       strnlen(reinterpret_cast<const char*>(entry->data), entry->size));
}

// A missing entry gives 0, the same as a stored 0. Whatever is not SHORT is read as a four-byte
// LONG, since writers may use either type for the picture's dimensions.
int Number(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (entry == nullptr) {
        return 0;
    }
    const ExifByteOrder order = exif_data_get_byte_order(data);
    return entry->format == EXIF_FORMAT_SHORT ? exif_get_short(entry->data, order)
                                              : static_cast<int>(exif_get_long(entry->data, order));
}

} // namespace

std::vector<std::uint8_t> MakeExifBlock(const ExifFixture& fixture) {
    ExifData* data = exif_data_new();
    // With this option on, libexif adapts data to the Exif specification; it is off so that the
    // block stays as the fixture describes it.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    AddText(data, EXIF_IFD_0, EXIF_TAG_MAKE, "Varnelio Test");
    AddText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2021:06:05 14:03:00");
    // Orientation 0 leaves the tag out altogether, so a test can have a photo without one.
    if (fixture.orientation != 0) {
        AddShort(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION, fixture.orientation);
    }
    // The width alone decides whether the width, height and colour space tags are written. 0xFFFF
    // is Exif's value for an uncalibrated colour space.
    if (fixture.pixelWidth != 0) {
        AddShort(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, fixture.pixelWidth);
        AddShort(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, fixture.pixelHeight);
        AddShort(data, EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE, 0xFFFF);
    }
    if (fixture.gps) {
        // libexif defines the GPS tags as plain numbers outside the ExifTag enumeration, hence the
        // casts.
        AddText(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), "N");
        // 48 degrees, 51 minutes, 29.59 seconds. Each rational takes two four-byte numbers, so the
        // three fill 24 bytes. They are encoded in the same Intel order as set above.
        const ExifRational latitude[3] = {{48, 1}, {51, 1}, {2959, 100}};
        unsigned char bytes[24];
        for (int i = 0; i < 3; ++i) {
            exif_set_rational(bytes + 8 * i, EXIF_BYTE_ORDER_INTEL, latitude[i]);
        }
        AddEntry(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), EXIF_FORMAT_RATIONAL, 3,
                 bytes, 24);
    }
    if (fixture.thumbnail) {
        const auto thumbnail = MakeJpeg(FixtureKind::Rgb, 16, 12, 50);
        // Allocated with malloc because libexif takes over the buffer and frees it together with
        // the data.
        data->data = static_cast<unsigned char*>(std::malloc(thumbnail.size()));
        std::memcpy(data->data, thumbnail.data(), thumbnail.size());
        data->size = static_cast<unsigned>(thumbnail.size());
        // Compression 6 means JPEG; this entry puts the thumbnail's description into the second
        // directory.
        AddShort(data, EXIF_IFD_1, EXIF_TAG_COMPRESSION, 6);
    }
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    // The saved block begins with "Exif\0\0", so it can serve as an APP1 payload as it stands. The
    // buffer is the caller's to free.
    exif_data_save_data(data, &saved, &size);
    exif_data_unref(data);
    std::vector<std::uint8_t> block(saved, saved + size);
    std::free(saved);
    return block;
}

std::vector<std::uint8_t> AdobeRgbProfile() {
    const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.2100, 0.7100, 1.0}, {0.1500, 0.0600, 1.0}};
    // The exponent is 2.19921875. One curve serves all three channels and is freed once; the
    // profile holds its own copy.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    const cmsCIExyY white = D65();
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return Saved(profile);
}

std::vector<std::uint8_t> LinearGreyProfile() {
    // An exponent of 1 makes grey values proportional to light, far from sRGB's curve, so ignoring
    // the profile visibly changes the picture.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    const cmsCIExyY white = D65();
    cmsHPROFILE profile = cmsCreateGrayProfile(&white, linear);
    cmsFreeToneCurve(linear);
    return Saved(profile);
}

std::vector<std::uint8_t> SrgbProfile() {
    return Saved(cmsCreate_sRGBProfile());
}

std::vector<std::uint8_t> LabProfile() {
    // Without a given white point Little CMS uses D50. The result describes Lab rather than RGB
    // data.
    return Saved(cmsCreateLab4Profile(nullptr));
}

std::vector<std::uint8_t> MakePhotoWithSegments(const TBitmap& bitmap,
                                                const std::vector<std::vector<std::uint8_t>>& app1,
                                                const std::vector<std::vector<std::uint8_t>>& app2,
                                                const std::vector<std::uint8_t>& iccProfile) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
    cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
    cinfo.input_components = 3;
    // A libjpeg-turbo extension that takes the bitmap's blue, green, red rows directly, with no
    // swapping by hand.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Markers may only be written after the start and before the first row. One segment holds at
    // most 65533 bytes of payload.
    for (const std::vector<std::uint8_t>& segment : app1) {
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, segment.data(), static_cast<unsigned>(segment.size()));
    }
    for (const std::vector<std::uint8_t>& segment : app2) {
        jpeg_write_marker(&cinfo, JPEG_APP0 + 2, segment.data(), static_cast<unsigned>(segment.size()));
    }
    if (!iccProfile.empty()) {
        // Splits the profile into as many APP2 segments as it needs; they follow those passed in
        // app2.
        jpeg_write_icc_profile(&cinfo, iccProfile.data(), static_cast<unsigned>(iccProfile.size()));
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, but the compressor only reads the samples.
        JSAMPROW row = const_cast<JSAMPROW>(bitmap.ScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Empty camera data gives no APP1 segment at all, rather than one with an empty payload.
std::vector<std::uint8_t> MakePhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                    const std::vector<std::uint8_t>& iccProfile) {
    return MakePhotoWithSegments(bitmap,
                                 exif.empty() ? std::vector<std::vector<std::uint8_t>>{}
                                              : std::vector<std::vector<std::uint8_t>>{exif},
                                 {}, iccProfile);
}

// The pixels are stored as 80 x 60, but orientation 6 asks a viewer to turn them a quarter
// clockwise, to 60 x 80.
void WritePhonePhoto(const std::string& path) {
    WriteFileReplacing(
        path,
        MakePhoto(NoiseBitmap(80, 60, 9),
                  MakeExifBlock({.orientation = 6, .gps = true, .pixelWidth = 80, .pixelHeight = 60}), {}));
    // Moves the file's time 400 days back, so a later rewrite that does not keep the time shows
    // clearly.
    std::filesystem::last_write_time(path,
                                     std::filesystem::last_write_time(path) - std::chrono::hours(24 * 400));
}

ReadBackExif ReadExifOf(const std::vector<std::uint8_t>& jpeg) {
    ReadBackExif result;
    for (const JpegSegment& segment : JpegSegments(jpeg)) {
        // Other data such as XMP also uses APP1, so the six-byte signature decides. The first
        // match is read and the search ends; without one the result keeps its initial values.
        if (segment.marker != 0xE1 || segment.payload.size() < 6 ||
            std::memcmp(segment.payload.data(), "Exif\0\0", 6) != 0) {
            continue;
        }
        ExifData* data = exif_data_new();
        // Keeps tags libexif does not know, so that they count among the entries below as well.
        exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
        exif_data_load_data(data, segment.payload.data(), static_cast<unsigned>(segment.payload.size()));
        result.present = true;
        result.orientation = Number(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION);
        result.gps = data->ifd[EXIF_IFD_GPS]->count > 0;
        result.thumbnail = data->data != nullptr && data->size > 0;
        result.ifd1Entries = static_cast<int>(data->ifd[EXIF_IFD_1]->count);
        result.pixelWidth = Number(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION);
        result.pixelHeight = Number(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION);
        result.colourSpace = Number(data, EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE);
        result.make = Text(data, EXIF_IFD_0, EXIF_TAG_MAKE);
        result.dateTimeOriginal = Text(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
        exif_data_unref(data);
        break;
    }
    return result;
}

// Compares all three channels together, in decibels; higher means more alike. If every byte
// differs by 5, the mean square is 25 and the result 10 * log10(65025 / 25), about 34.2. Different
// sizes throw.
double Psnr(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        throw std::invalid_argument("pictures of different sizes");
    }
    double squares = 0;
    for (int y = 0; y < a.Height(); ++y) {
        const std::uint8_t* p = a.ScanLine(y);
        const std::uint8_t* q = b.ScanLine(y);
        for (int i = 0; i < a.Width() * 3; ++i) {
            const double d = static_cast<double>(p[i]) - q[i];
            squares += d * d;
        }
    }
    const double mean = squares / (3.0 * a.Width() * a.Height());
    // Equal pictures would divide by zero, so they give infinity, which passes any minimum a test
    // sets.
    return mean == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mean);
}

} // namespace varnelio::test
