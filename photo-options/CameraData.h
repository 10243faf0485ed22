#pragma once
// A photo's camera data (its EXIF block), read and rewritten with libexif.
//
//   CameraData exif(app1);                       // "Exif\0\0" and the TIFF structure
//   int orientation = exif.Orientation();        // 1 when there is no tag
//   std::vector<uint8_t> out = exif.ForWebVersion({.upright = true, .width = 600, .height = 450});
//   if (exif.Dropped()) { ... exif.DropReason() ... }
//
// Camera data never stops a conversion. Unreadable data counts as none. Data that would cost far
// more than its size to read (ExifStructure.h), that needs more than kCameraDataMemory inside
// libexif, or that no JPEG segment can hold is dropped: it counts as none, and DropReason() says
// why for the photo's line.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct _ExifData;
struct _ExifMem;

namespace varnelio {

// What the web version's camera data must say of the web version.
struct WebCameraChanges {
    bool upright = false; // the picture was turned as its orientation tag said
    bool srgb = false;    // the colours were converted to sRGB
    int width = 0;        // the web version's size
    int height = 0;
};

// The most libexif may hold for one photo's camera data; real blocks need a fraction of it.
inline constexpr std::int64_t kCameraDataMemory = std::int64_t{8} << 20;

class CameraData {
public:
    explicit CameraData(std::span<const std::uint8_t> app1);
    ~CameraData();
    CameraData(const CameraData&) = delete;
    CameraData& operator=(const CameraData&) = delete;

    bool Empty() const { return data_ == nullptr; }
    bool Dropped() const { return !dropReason_.empty(); }
    // Why the camera data was dropped, in French; empty when it was not.
    const std::string& DropReason() const { return dropReason_; }
    // The orientation tag, 1 to 8, stored as SHORT or LONG; 1 when absent or out of range.
    int Orientation() const;

    // The block for the web version, ready for an APP1 segment: without the GPS position and the
    // embedded thumbnail, the orientation tag 1 once the picture stands upright, the pixel size
    // tags giving the web version's size, the colour space tag sRGB when converted. Empty when
    // there is no camera data. A block past one JPEG segment's room loses the maker's notes, and
    // is dropped if it is still too large.
    std::vector<std::uint8_t> ForWebVersion(const WebCameraChanges& changes);

    // What libexif holds at most on top of the block: counted by the memory estimate.
    struct Budget {
        std::int64_t used = 0;
        bool exceeded = false;
    };

private:
    void Drop(std::string reason);

    _ExifMem* memory_ = nullptr;
    _ExifData* data_ = nullptr;
    Budget budget_;
    std::string dropReason_;
};

// The orientation CameraData(app1).Orientation() gives, without opening libexif when the block's
// first directory is plain (whole, with one orientation tag of one number or none), as in
// nearly every photo.
int OrientationOf(std::span<const std::uint8_t> app1);

// The room for data in one JPEG segment.
inline constexpr std::size_t kMaxSegmentData = 65533;

} // namespace varnelio
