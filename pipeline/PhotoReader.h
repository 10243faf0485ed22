#pragma once
// A photo being read, whatever its format: its size from the headers, then its rows, top first,
// a batch at a time, as blue, green, red. Readers come from the photo-format table (PhotoFormat.h).
//
//   std::unique_ptr<PhotoReader> reader = format.open(file, options);   // headers read, checked
//   reader->ReadRows(rows, 16);                                          // the next 16 rows
//   reader->Finish();
//   reader->Metadata().exif;                                             // when options.keepMetadata
//
// A reader reports its size and the memory it will hold to `options.check` before it allocates
// anything for the whole picture, so that a file claiming a huge picture is refused first.

#include "pipeline/ConversionMemory.h"
#include "platform/core/TSize.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnelio {

struct GainMapPicture;

struct PhotoReadOptions {
    // The web version's longer side when the photo may be decoded at a reduced scale (--fast) for
    // it; 0 for full size. Readers without a cheaper scale ignore it.
    int reducedForLongSide = 0;
    // Keep the camera data and the colour profile.
    bool keepMetadata = false;
    // Read an HDR photo's gain map, where the format has one (GainMap.h).
    bool keepGainMap = false;
    // The threads the conversion has for this photo; a reader whose library decodes on several
    // may use them.
    int threads = 1;
    // Sees the stored size and the reader's own memory before the picture is allocated; throws to
    // refuse it.
    std::function<void(const PhotoFrame& frame)> check;
};

// Colours described by numbers rather than by an ICC profile (HEIF and AVIF nclx, PNG sRGB, gAMA
// and cHRM): what the samples' primaries and tone curve are, for a conversion to sRGB.
struct ColourDescription {
    enum class Curve { None, Srgb, Gamma };
    Curve curve = Curve::None; // None: the photo says nothing of its colours
    double gamma = 1.0;        // Gamma: the exponent that takes a sample to linear light (2.2)
    // x and y of red, green, blue and the white point.
    std::array<double, 8> chromaticities{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};

    bool Present() const { return curve != Curve::None; }
};

// What a reader keeps of a photo's metadata at most: one EXIF block (a JPEG segment's room) and
// one colour profile; anything beyond is left unread, so that a file full of metadata costs
// nothing. The estimate counts these.
inline constexpr std::int64_t kMaxExifBytes = 65533;
inline constexpr std::int64_t kMaxIccProfileBytes = std::int64_t{4} << 20;
// What the metadata items a library copies on its own (a HEIF file's, a PNG's chunks) may take in
// all; those beyond are left unread where the format lets them be.
inline constexpr std::int64_t kMaxMetadataBytes = std::int64_t{16} << 20;

struct PhotoMetadata {
    std::vector<std::uint8_t> exif;       // "Exif\0\0" then the TIFF structure, as a JPEG's APP1 holds it
    std::vector<std::uint8_t> iccProfile; // empty without one
    ColourDescription colours;            // used without an ICC profile
    // The format's own transforms (rotation, mirror) are applied already: an orientation tag in the
    // camera data must not turn the picture again.
    bool upright = false;
    // With keepGainMap: an HDR photo's gain map at its stored size, as the picture is stored;
    // null without one. When the photo has one that cannot be carried, why, in French.
    std::shared_ptr<const GainMapPicture> gainMap;
    std::string gainMapLost;
};

class PhotoReader {
public:
    virtual ~PhotoReader() = default;

    // The picture as stored: the photo's size in the reports.
    virtual TSize StoredSize() const = 0;
    // The rows handed out, smaller than the stored size at a reduced scale.
    virtual TSize RowSize() const = 0;
    // The next `count` rows, blue, green, red, RowSize().Width pixels each.
    virtual void ReadRows(std::uint8_t* const* rows, int count) = 0;
    // After the last row: what follows the picture is read and checked.
    virtual void Finish() = 0;
    virtual const PhotoMetadata& Metadata() const = 0;
    // Whether Metadata() is whole before the first row: false where the format lets camera data
    // follow the picture and none came before it.
    virtual bool MetadataBeforeRows() const { return true; }
};

} // namespace varnelio
