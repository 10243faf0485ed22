#include "formats/HeifReader.h"

#include "formats/ExifBlock.h"
#include "formats/FormatErrors.h"
#include "formats/HdrToSdr.h"
#include "formats/HeifCodedSizes.h"
#include "formats/HeifGainMap.h"
#include "formats/HeifItems.h"
#include "formats/HeifLibrary.h"
#include "formats/HeifMetadataItems.h"
#include "formats/HeifSourceReader.h"
#include "formats/NclxColours.h"
#include "formats/PatchedByteSource.h"
#include "formats/SampleRows.h"
#include "formats/SharedFileBytes.h"
#include "pipeline/ConversionMemory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace varnelio {

namespace {

// The decoders' own state besides the pictures: libde265's or dav1d's frame buffers and threads.
constexpr std::int64_t kLibraryBytes = 48 << 20;

} // namespace

struct HeifReader::State {
    std::string format; // "HEIF" or "AVIF", for the messages
    // The file, as it lies and as libheif sees it, which reads what it needs of it.
    std::unique_ptr<SharedFileBytes> file;
    std::unique_ptr<PatchedByteSource> seen;
    std::unique_ptr<HeifSourceReader> reader;
    bool sequence = false;
    HeifItems items;
    std::unique_ptr<heif_context, ContextFreer> context;
    std::unique_ptr<heif_image_handle, HandleFreer> handle;
    std::unique_ptr<heif_image, ImageFreer> image;
    int width = 0;
    int height = 0;
    std::int64_t statedPixels = 0;  // the larger of the stated and the coded sizes
    std::int64_t metadataBytes = 0; // the metadata items libheif copies (HeifMetadataItems.h)
    int bits = 8;
    bool alpha = false;
    bool premultiplied = false;
    std::optional<HdrToSdr> hdr;
    const std::uint8_t* pixels = nullptr;
    int stride = 0;
    int next = 0;
};

namespace {

using State = HeifReader::State;

// The brands of image sequences (and of nothing else): such a file without a primary image is an
// animation or a burst, not a damaged photo.
bool IsSequence(const ByteSource& file) {
    std::array<std::uint8_t, 4> brand{};
    return file.Read(8, brand) &&
           (std::memcmp(brand.data(), "msf1", 4) == 0 || std::memcmp(brand.data(), "hevs", 4) == 0 ||
            std::memcmp(brand.data(), "avis", 4) == 0);
}

[[noreturn]] void ThrowFailure(const State& s, const heif_error& error) {
    const std::string reason = error.message != nullptr ? error.message : "";
    const bool noPrimary = error.subcode == heif_suberror_No_meta_box ||
                           error.subcode == heif_suberror_No_pitm_box ||
                           error.subcode == heif_suberror_No_or_invalid_primary_item;
    if (s.sequence && (noPrimary || error.code == heif_error_Unsupported_filetype ||
                       error.code == heif_error_Unsupported_feature)) {
        throw EUnsupportedPicture(s.format, "suite d'images sans image principale", reason);
    }
    if (error.subcode == heif_suberror_Security_limit_exceeded) {
        throw ELibraryLimit(s.format, reason);
    }
    switch (error.code) {
    case heif_error_Memory_allocation_error:
        throw EOutOfMemory(reason);
    case heif_error_Unsupported_feature:
    case heif_error_Unsupported_filetype:
        throw EUnsupportedPicture(s.format, "variante du format", reason);
    default:
        break;
    }
    switch (error.subcode) {
    case heif_suberror_End_of_data:
        throw ETruncatedPicture(s.format, reason);
    case heif_suberror_Unsupported_codec:
    case heif_suberror_Unsupported_image_type:
        throw EUnsupportedPicture(s.format, "codage de l'image", reason);
    default:
        break;
    }
    throw EDamagedPicture(s.format, reason);
}

void Require(const State& s, const heif_error& error) {
    if (error.code != heif_error_Ok) {
        ThrowFailure(s, error);
    }
}

std::unique_ptr<State> OpenHeif(std::FILE* file, std::string_view formatName) {
    auto state = std::make_unique<State>();
    State& s = *state;
    s.format = formatName;
    s.file = std::make_unique<SharedFileBytes>(file);
    s.sequence = IsSequence(*s.file);
    s.items = ReadHeifItems(*s.file);
    const HeifItems& items = s.items;
    RequireCodedSizesStated(*s.file, items, s.format);
    const HeifMetadataItems metadata = PlanHeifMetadata(items);
    s.seen = std::make_unique<PatchedByteSource>(*s.file);
    s.seen->Apply(metadata.forLibavif);
    s.seen->Apply(metadata.forLibheif);
    s.metadataBytes = metadata.keptBytes;
    if (s.sequence && items.types.empty()) {
        throw EUnsupportedPicture(s.format, "suite d'images sans image principale");
    }
    // libheif 1.15 reads past its buffers composing an overlay whose images reach outside its
    // canvas, and aborts on a derived image made from an item that is not an image.
    if (items.Has("iovl")) {
        throw EUnsupportedPicture(s.format, "image composée par superposition (iovl)");
    }
    if (!items.DerivedFromImagesOnly()) {
        throw EDamagedPicture::Because(s.format, "image dérivée d'un élément qui n'est pas une image");
    }
    s.context.reset(Libheif().heif_context_alloc());
    if (!s.context) {
        throw std::bad_alloc();
    }
    Libheif().heif_context_set_maximum_image_size_limit(s.context.get(), kMaxHeifSide);
    s.reader = std::make_unique<HeifSourceReader>(*s.seen);
    Require(s, s.reader->ReadInto(s.context.get()));
    heif_image_handle* handle = nullptr;
    Require(s, Libheif().heif_context_get_primary_image_handle(s.context.get(), &handle));
    s.handle.reset(handle);
    // The size with the file's rotation and crop applied.
    s.width = Libheif().heif_image_handle_get_width(handle);
    s.height = Libheif().heif_image_handle_get_height(handle);
    if (s.width <= 0 || s.height <= 0) {
        throw EDamagedPicture(s.format);
    }
    RequirePictureSize(s.width, s.height);
    // Every size check and the memory estimate also rest on the size the file states, which a grid
    // must match: libheif gives the coded picture's size where the two differ.
    const int statedWidth = Libheif().heif_image_handle_get_ispe_width(handle);
    const int statedHeight = Libheif().heif_image_handle_get_ispe_height(handle);
    RequirePictureSize(statedWidth, statedHeight);
    s.statedPixels = std::max(std::int64_t{statedWidth} * statedHeight, std::int64_t{s.width} * s.height);
    if (items.LargestGridOfPrimary() > s.statedPixels) {
        throw EDamagedPicture::Because(s.format, "grille plus grande que l'image");
    }
    s.bits = std::clamp(Libheif().heif_image_handle_get_luma_bits_per_pixel(handle), 1, 16);
    s.alpha = Libheif().heif_image_handle_has_alpha_channel(handle) != 0;
    s.premultiplied = s.alpha && Libheif().heif_image_handle_is_premultiplied_alpha(handle) != 0;
    return state;
}

// The decoded planes (the stored picture as decoded, at most 4:4:4 with alpha), the picture as
// red, green, blue, and a copy made while the file's rotation or crop is applied, at their
// samples' width; what is read of the file (HeldFileBytes); the decoders' state.
PhotoFrame FrameOf(const State& s) {
    const std::int64_t pixels = s.statedPixels;
    const std::int64_t sampleBytes = s.bits > 8 ? 2 : 1;
    const std::int64_t planes = 3 + (s.alpha ? 1 : 0);
    const std::int64_t pictures = pixels * sampleBytes * (planes + planes + planes);
    // libheif's copy of the metadata items, and ours of what is kept.
    return {s.width, s.height, pictures + HeldFileBytes(s.items) + 2 * s.metadataBytes + kLibraryBytes};
}

std::array<double, 8> Chromaticities(const heif_color_profile_nclx& nclx) {
    return {nclx.color_primary_red_x,   nclx.color_primary_red_y,  nclx.color_primary_green_x,
            nclx.color_primary_green_y, nclx.color_primary_blue_x, nclx.color_primary_blue_y,
            nclx.color_primary_white_x, nclx.color_primary_white_y};
}

// The colours a nclx box describes by numbers, for --srgb; a deep picture with an HDR tone curve
// is converted to sRGB while it is read instead.
void DescribeColours(State& s, PhotoMetadata& metadata) {
    heif_color_profile_nclx* raw = nullptr;
    const heif_error error = Libheif().heif_image_handle_get_nclx_color_profile(s.handle.get(), &raw);
    // libheif may hand out the numbers and still report an error (primaries it does not know).
    const std::unique_ptr<heif_color_profile_nclx, NclxFreer> nclx(raw);
    if (error.code != heif_error_Ok || raw == nullptr) {
        return;
    }
    const bool knownPrimaries = nclx->color_primaries != heif_color_primaries_unspecified &&
                                nclx->color_primary_white_y > 0 && nclx->color_primary_red_y > 0 &&
                                nclx->color_primary_green_y > 0 && nclx->color_primary_blue_y > 0;
    NclxColours colours =
        ColoursOfNclx(nclx->transfer_characteristics,
                      knownPrimaries ? std::optional(Chromaticities(*nclx)) : std::nullopt, s.bits);
    metadata.colours = colours.colours;
    s.hdr = std::move(colours.hdr);
}

// The Exif item's camera data, "Exif\0\0" onwards; empty without one.
std::vector<std::uint8_t> ExifOf(const State& s) {
    heif_image_handle* handle = s.handle.get();
    heif_item_id exifId = 0;
    if (Libheif().heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &exifId, 1) != 1) {
        return {};
    }
    const std::size_t bytes = Libheif().heif_image_handle_get_metadata_size(handle, exifId);
    if (bytes <= 4 || static_cast<std::int64_t>(bytes) > kMaxExifBytes + 4) {
        return {};
    }
    std::vector<std::uint8_t> block(bytes);
    if (Libheif().heif_image_handle_get_metadata(handle, exifId, block.data()).code != heif_error_Ok) {
        return {};
    }
    // A big-endian count of bytes before the TIFF header comes first.
    const std::size_t skip =
        (std::size_t{block[0]} << 24 | std::size_t{block[1]} << 16 | std::size_t{block[2]} << 8 | block[3]);
    if (skip >= bytes - 4) {
        return {};
    }
    return ExifBlockOf({block.data() + 4 + skip, bytes - 4 - skip});
}

void KeepMetadata(State& s, PhotoMetadata& metadata) {
    heif_image_handle* handle = s.handle.get();
    const heif_color_profile_type type = Libheif().heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t bytes = Libheif().heif_image_handle_get_raw_color_profile_size(handle);
        if (bytes > 0 && static_cast<std::int64_t>(bytes) <= kMaxIccProfileBytes) {
            metadata.iccProfile.resize(bytes);
            if (Libheif().heif_image_handle_get_raw_color_profile(handle, metadata.iccProfile.data()).code !=
                heif_error_Ok) {
                metadata.iccProfile.clear();
            }
        }
    }
    metadata.exif = ExifOf(s);
}

void DecodePicture(State& s) {
    const std::unique_ptr<heif_decoding_options, OptionsFreer> options(
        Libheif().heif_decoding_options_alloc());
    options->ignore_transformations = 0;
    options->convert_hdr_to_8bit = 0;
    const bool deep = s.bits > 8;
    const heif_chroma chroma =
        deep ? (s.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (s.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* image = nullptr;
    Require(s,
            Libheif().heif_decode_image(s.handle.get(), &image, heif_colorspace_RGB, chroma, options.get()));
    s.image.reset(image);
    s.pixels = Libheif().heif_image_get_plane_readonly(image, heif_channel_interleaved, &s.stride);
    if (s.pixels == nullptr || Libheif().heif_image_get_width(image, heif_channel_interleaved) != s.width ||
        Libheif().heif_image_get_height(image, heif_channel_interleaved) != s.height) {
        throw EDamagedPicture(s.format);
    }
}

} // namespace

HeifReader::HeifReader(std::FILE* file, const PhotoReadOptions& options, std::string_view formatName)
    : state_(OpenHeif(file, formatName)) {
    State& s = *state_;
    if (options.check) {
        options.check(FrameOf(s));
    }
    metadata_.upright = true;
    if (options.keepMetadata) {
        KeepMetadata(s, metadata_);
    }
    if (options.keepGainMap) {
        KeepGainMap(options);
    }
    // An HDR picture is made SDR whatever the options, as nothing else would show it right.
    DescribeColours(s, metadata_);
    if (s.hdr) {
        metadata_.iccProfile.clear(); // it describes the HDR samples, not the SDR ones read
    } else if (!metadata_.iccProfile.empty()) {
        metadata_.colours = {};
    }
}

// Defined here because State is a complete type only in this file, and destroying it needs that.
HeifReader::~HeifReader() = default;

void HeifReader::KeepGainMap(const PhotoReadOptions& options) {
    const State& s = *state_;
    const std::vector<std::uint8_t> exif = metadata_.exif.empty() ? ExifOf(s) : metadata_.exif;
    // "Exif\0\0", then the TIFF structure.
    const std::span<const std::uint8_t> tiff =
        exif.size() > 6 ? std::span<const std::uint8_t>(exif).subspan(6) : std::span<const std::uint8_t>();
    HeifGainMapSource source{s.context.get(),     s.handle.get(), &s.items, tiff,
                             {s.width, s.height}, nullptr,        false};
    if (options.check) {
        source.check = [&](std::int64_t bytes) {
            PhotoFrame frame = FrameOf(s);
            frame.decoderBytes += bytes;
            options.check(frame);
        };
    }
    HeifGainMap found = ReadHeifGainMap(source);
    metadata_.gainMap = std::move(found.map);
    metadata_.gainMapLost = std::move(found.lost);
}

TSize HeifReader::StoredSize() const {
    return {state_->width, state_->height};
}

void HeifReader::ReadRows(std::uint8_t* const* rows, int count) {
    State& s = *state_;
    Decode();
    const bool deep = s.bits > 8;
    const int maxValue = deep ? (1 << s.bits) - 1 : 255;
    const int channels = s.alpha ? 4 : 3;
    for (int i = 0; i < count; ++i, ++s.next) {
        if (s.next >= s.height) {
            throw EDamagedPicture(s.format);
        }
        const std::uint8_t* samples = s.pixels + static_cast<std::ptrdiff_t>(s.stride) * s.next;
        if (s.hdr) {
            s.hdr->ToBgrRow(samples, channels, s.width, rows[i]);
        } else {
            ToBgrRow(samples, SampleLayout{channels, maxValue, s.premultiplied}, s.width, rows[i]);
        }
    }
}

void HeifReader::Decode() {
    if (!state_->image) {
        DecodePicture(*state_);
    }
}

// Releases the decoded picture, the largest part held, and leaves `pixels` without anything behind
// it. The file's bytes, the handle and the metadata stay until the reader is destroyed.
void HeifReader::Finish() {
    state_->image.reset();
}

// Goes through the same opening checks as the constructor, but decodes nothing; the temporary
// State lives until FrameOf has returned.
PhotoFrame ReadHeifFrame(std::FILE* file, std::string_view formatName) {
    return FrameOf(*OpenHeif(file, formatName));
}

std::int64_t HeldFileBytes(const HeifItems& items) {
    // What a file may claim is beyond any memory long before this; twice it is still a number.
    constexpr std::uint64_t kBeyondAnyMemory = std::uint64_t{1} << 60;
    const std::uint64_t held = std::min<std::uint64_t>(items.metaBytes, kBeyondAnyMemory) +
                               std::min(items.DataBytesOfPrimary(), kBeyondAnyMemory);
    return 2 * static_cast<std::int64_t>(std::min(held, kBeyondAnyMemory));
}

} // namespace varnelio
