/*
 * Follows a gain map from its announcement in the first image to its own bytes and values.
 * ReadUltraHdr gathers the first image's header into a PrimaryHeader, picks an entry of the MPF
 * index, checks its range against the file and loads it, then DescribeGainMap reads the values
 * from the loaded JPEG. Before an announcement is found, a failure means an ordinary photo (None);
 * after it, each failure becomes Unusable with a reason. The range and size checks must stay ahead
 * of the allocation and the read.
 */
#include "ultrahdr/UltraHdrReader.h"

#include "ultrahdr/HdrgmXmp.h"
#include "ultrahdr/IsoGainMapMetadata.h"
#include "ultrahdr/JpegSegments.h"
#include "ultrahdr/MpfDirectory.h"

#include <algorithm>
#include <optional>

namespace varnelio {

namespace {

// What the first image's header holds of a gain map.
struct PrimaryHeader {
    std::optional<HdrgmDescription> xmp; // the first XMP segment that names hdrgm
    bool iso = false;                    // an ISO 21496-1 segment
    std::optional<std::vector<MpfImage>> mpf;
    std::uint64_t mpfTiffHeader = 0; // where the MPF offsets count from
};

// The payload without its identifier, or null when it is of another kind or cannot be read. As the
// identifier has been matched first, the erase stays within the payload.
std::optional<std::vector<std::uint8_t>> PayloadAfter(const ByteSource& source, const JpegSegment& segment,
                                                      std::string_view identifier) {
    if (!HasIdentifier(source, segment, identifier)) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> payload = ReadPayload(source, segment);
    if (payload) {
        payload->erase(payload->begin(), payload->begin() + static_cast<std::ptrdiff_t>(identifier.size()));
    }
    return payload;
}

PrimaryHeader ReadPrimaryHeader(const ByteSource& file, const std::vector<JpegSegment>& segments) {
    PrimaryHeader header;
    for (const JpegSegment& segment : segments) {
        if (segment.marker == kApp1 && !header.xmp) {
            if (const auto packet = PayloadAfter(file, segment, kXmpIdentifier)) {
                HdrgmDescription xmp = ReadHdrgmXmp(*packet);
                // An XMP packet without an hdrgm version is passed over, so that a later one can
                // still announce the gain map.
                if (!xmp.version.empty()) {
                    header.xmp = std::move(xmp);
                }
            }
        } else if (segment.marker == kApp2 && HasIdentifier(file, segment, kIsoGainMapIdentifier)) {
            // Only its presence counts here; the values are taken from the gain map's own
            // segments.
            header.iso = true;
        } else if (segment.marker == kApp2 && !header.mpf && HasIdentifier(file, segment, kMpfIdentifier)) {
            if (const auto payload = ReadPayload(file, segment)) {
                // Set together, so the offsets are counted from the segment whose index is kept.
                // An index that cannot be read leaves mpf null, and a later MPF segment is tried.
                header.mpf = ReadMpfDirectory(*payload);
                header.mpfTiffHeader = segment.offset + kMpfTiffHeaderStart;
            }
        }
    }
    return header;
}

// Which image of the MPF index is the gain map: the one the container directory names, or else
// the second.
std::size_t GainMapIndex(const PrimaryHeader& header) {
    // A position in the container directory serves as the position in the MPF index: "GainMap"
    // listed second gives 1. The caller refuses 0 and positions past the index's end.
    if (header.xmp) {
        const std::vector<std::string>& directory = header.xmp->directory;
        const auto found = std::find(directory.begin(), directory.end(), "GainMap");
        if (found != directory.end()) {
            return static_cast<std::size_t>(found - directory.begin());
        }
    }
    return 1;
}

UltraHdrReading Unusable(std::string problem) {
    UltraHdrReading reading;
    reading.outcome = UltraHdrOutcome::Unusable;
    reading.problem = std::move(problem);
    return reading;
}

// The values from the gain map image's own segments: its hdrgm XMP, else its ISO 21496-1 block.
UltraHdrReading DescribeGainMap(std::vector<std::uint8_t> jpeg) {
    const SpanSource source(jpeg);
    const std::optional<std::vector<JpegSegment>> segments = ReadApplicationSegments(source);
    if (!segments) {
        return Unusable("la carte de gain n'est pas une image JPEG");
    }
    // The reason given if nothing below yields values; a more specific one replaces it, the latest
    // found winning.
    std::string problem = "valeurs de la carte de gain absentes";
    for (const JpegSegment& segment : *segments) {
        if (segment.marker == kApp1) {
            if (const auto packet = PayloadAfter(source, segment, kXmpIdentifier)) {
                HdrgmDescription xmp = ReadHdrgmXmp(*packet);
                if (xmp.values) {
                    // An unsupported version ends the search, even if an ISO segment is there too.
                    if (xmp.version != kHdrgmVersion) {
                        return Unusable("version hdrgm « " + xmp.version + " » non prise en charge");
                    }
                    UltraHdrReading reading;
                    reading.outcome = UltraHdrOutcome::GainMap;
                    // Moving the bytes out is possible only because nothing is read through
                    // `source` after this.
                    reading.gainMap = {std::move(jpeg), *xmp.values};
                    return reading;
                }
                if (!xmp.problem.empty()) {
                    problem = xmp.problem;
                }
            }
        }
    }
    // A second pass, so that usable XMP values win wherever the ISO segment stands in the header.
    for (const JpegSegment& segment : *segments) {
        if (segment.marker == kApp2) {
            if (const auto metadata = PayloadAfter(source, segment, kIsoGainMapIdentifier)) {
                IsoGainMap iso = ReadIsoGainMap(*metadata);
                if (iso.values) {
                    UltraHdrReading reading;
                    reading.outcome = UltraHdrOutcome::GainMap;
                    reading.gainMap = {std::move(jpeg), *iso.values};
                    return reading;
                }
                if (!iso.problem.empty()) {
                    problem = iso.problem;
                }
            }
        }
    }
    return Unusable(problem);
}

} // namespace

UltraHdrReading ReadUltraHdr(const ByteSource& file) {
    const std::optional<std::vector<JpegSegment>> segments = ReadApplicationSegments(file);
    if (!segments) {
        return {};
    }
    const PrimaryHeader header = ReadPrimaryHeader(file, *segments);
    // An MPF index alone announces no gain map, so such a file counts as ordinary.
    if (!header.xmp && !header.iso) {
        return {};
    }
    if (header.xmp && header.xmp->version != kHdrgmVersion) {
        return Unusable("version hdrgm « " + header.xmp->version + " » non prise en charge");
    }
    if (!header.mpf) {
        return Unusable("répertoire MPF absent ou illisible");
    }
    const std::size_t index = GainMapIndex(header);
    if (index == 0 || index >= header.mpf->size()) {
        return Unusable("le répertoire MPF ne liste pas de carte de gain");
    }
    const MpfImage& image = (*header.mpf)[index];
    const std::uint64_t start = header.mpfTiffHeader + image.offset;
    // Offset 0 means the first image, not a gain map. Testing `start` first keeps the subtraction
    // from wrapping: with the TIFF header at 1000 and an offset of 5000, `start` is 6000, and a
    // 7000-byte file has room for 1000 bytes, not 1001.
    if (image.offset == 0 || image.size < 4 || start > file.Size() || image.size > file.Size() - start) {
        return Unusable("carte de gain hors du fichier");
    }
    // Tested before the buffer is allocated, as the size comes from the file; exactly 64 MiB still
    // passes.
    if (image.size > kMaxGainMapJpegBytes) {
        return Unusable("carte de gain de plus de 64 Mo");
    }
    std::vector<std::uint8_t> jpeg(image.size);
    if (!file.Read(start, jpeg)) {
        return Unusable("carte de gain illisible");
    }
    return DescribeGainMap(std::move(jpeg));
}

} // namespace varnelio
