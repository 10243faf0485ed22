/*
 * Finds the gain map of a HEIF photo and decodes it to a bitmap, with the values needed to apply
 * it. Both entry points end in the same path: a tone-map item made from the primary image is
 * looked for first, then an Apple auxiliary image. The map's turns and proportions are compared
 * with the picture's and the memory check is called, all before any map pixel is decoded. A map
 * that is found but refused comes back as a French reason in place of the map, while a photo with
 * no map gives neither. The libheif context must stay alive throughout, since handles and item
 * data are released through libheif.
 */
#include "formats/HeifGainMap.h"

#include "formats/HeifSourceReader.h"
#include "pipeline/ConversionMemory.h"
#include "pipeline/GainMap.h"
#include "platform/core/Exceptions.h"
#include "ultrahdr/AppleGainMap.h"
#include "ultrahdr/IsoGainMapMetadata.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace varnelio {

namespace {

// What either search hands over. A null map with an empty reason means nothing was found; a reason
// rules the map out even when the handle is set, as with an Apple map lacking its headroom.
struct Found {
    std::unique_ptr<heif_image_handle, HandleFreer> map;
    GainMapValues values;
    std::optional<std::array<std::uint8_t, 256>> samples; // Apple's samples into hdrgm's
    std::string lost;
};

// libheif takes the address of the pointer to release, so the deleter passes that of its own
// parameter. The context is borrowed and must outlive the data.
struct ItemDataFreer {
    const heif_context* context;
    void operator()(std::uint8_t* data) const noexcept { Libheif().heif_release_item_data(context, &data); }
};

// The tone-map item made from the primary image and a gain map, if any.
std::optional<std::pair<std::uint32_t, std::uint32_t>> ToneMapOf(const HeifItems& items) {
    for (const auto& [id, type] : items.types) {
        if (type != "tmap") {
            continue;
        }
        std::vector<std::uint32_t> from;
        for (const auto& [derived, source] : items.derivations) {
            if (derived == id) {
                from.push_back(source);
            }
        }
        // The order of the references carries the roles: the base image first, then the gain map.
        // With primary 1 and a tmap item 5 made from 1 and 3, the result is {5, 3}. A tmap with
        // another base or another count of sources is passed over and the search goes on.
        if (from.size() == 2 && from[0] == items.primary) {
            return std::pair{id, from[1]};
        }
    }
    return std::nullopt;
}

Found FromToneMap(const HeifGainMapSource& source, std::uint32_t toneMap, std::uint32_t gainMap) {
    Found found;
    heif_metadata_compression compression = heif_metadata_compression_off;
    std::uint8_t* raw = nullptr;
    std::size_t size = 0;
    const heif_error read =
        Libheif().heif_item_get_item_data(source.context, toneMap, &compression, &raw, &size);
    // Owned before the error is looked at, so that each return below releases the buffer.
    const std::unique_ptr<std::uint8_t, ItemDataFreer> data(raw, ItemDataFreer{source.context});
    if (read.code != heif_error_Ok || data == nullptr || size < 1) {
        found.lost = "métadonnées ISO 21496-1 illisibles";
        return found;
    }
    // The item's own version comes first.
    if (data.get()[0] != 0) {
        found.lost = "élément tmap de version " + std::to_string(data.get()[0]) + " non pris en charge";
        return found;
    }
    // The version byte checked above is not part of what the parser gets. The earlier test that
    // size is at least 1 keeps size - 1 from wrapping.
    const IsoGainMap iso = ReadIsoGainMap({data.get() + 1, size - 1});
    if (!iso.values) {
        found.lost = iso.versionOnly ? "métadonnées ISO 21496-1 sans valeurs" : iso.problem;
        return found;
    }
    heif_image_handle* handle = nullptr;
    if (Libheif().heif_context_get_image_handle(source.context, gainMap, &handle).code != heif_error_Ok) {
        found.lost = "carte de gain illisible";
        return found;
    }
    found.map.reset(handle);
    found.values = *iso.values;
    return found;
}

// Apple's auxiliary image of the primary, with the headroom its camera data gives.
Found FromApple(const HeifGainMapSource& source) {
    Found found;
    // The filter 0 leaves no kind out, so alpha and depth images are listed too; the type string
    // below picks out the gain map.
    const int count = Libheif().heif_image_handle_get_number_of_auxiliary_images(source.primary, 0);
    std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
    Libheif().heif_image_handle_get_list_of_auxiliary_image_IDs(source.primary, 0, ids.data(), count);
    for (const heif_item_id id : ids) {
        heif_image_handle* raw = nullptr;
        if (Libheif().heif_image_handle_get_auxiliary_image_handle(source.primary, id, &raw).code !=
            heif_error_Ok) {
            continue;
        }
        std::unique_ptr<heif_image_handle, HandleFreer> handle(raw);
        const char* type = nullptr;
        if (Libheif().heif_image_handle_get_auxiliary_type(handle.get(), &type).code != heif_error_Ok) {
            continue;
        }
        // Compared before the release on the next line, after which the string may no longer be
        // read.
        const bool apple = type != nullptr && kAppleGainMapType == type;
        Libheif().heif_image_handle_release_auxiliary_type(handle.get(), &type);
        if (apple) {
            found.map = std::move(handle);
            break;
        }
    }
    if (!found.map) {
        // No reason is given here: a photo without such an image has lost nothing.
        return found;
    }
    const std::optional<double> headroom = AppleHdrHeadroom(source.exifTiff);
    if (!headroom) {
        found.lost = "marge HDR absente des données de l'appareil";
    } else if (*headroom <= 1) {
        found.lost = "marge HDR nulle";
    } else {
        found.values = AppleGainMapValues(*headroom);
        found.samples = AppleGainMapSamples(*headroom);
    }
    return found;
}

// The map as libheif decodes it (its rotation applied), 8 bits a sample, in a pf24bit bitmap.
TBitmap DecodeMap(heif_image_handle* handle, bool grey) {
    const std::unique_ptr<heif_decoding_options, OptionsFreer> options(
        Libheif().heif_decoding_options_alloc());
    // Turns must be applied here, because the caller only compares the map's turns with the
    // picture's and never rotates the bitmap itself. The 8-bit conversion on the next line lets
    // the loops below read one byte per sample.
    options->ignore_transformations = 0;
    options->convert_hdr_to_8bit = 1;
    heif_image* raw = nullptr;
    const heif_error error = Libheif().heif_decode_image(
        handle, &raw, grey ? heif_colorspace_monochrome : heif_colorspace_RGB,
        grey ? heif_chroma_monochrome : heif_chroma_interleaved_RGB, options.get());
    const std::unique_ptr<heif_image, ImageFreer> image(raw);
    const heif_channel channel = grey ? heif_channel_Y : heif_channel_interleaved;
    int stride = 0;
    const std::uint8_t* pixels = error.code == heif_error_Ok
                                     ? Libheif().heif_image_get_plane_readonly(raw, channel, &stride)
                                     : nullptr;
    if (pixels == nullptr) {
        const std::string reason = error.message != nullptr ? error.message : "";
        if (error.code == heif_error_Memory_allocation_error) {
            throw EOutOfMemory(reason);
        }
        throw EDamagedPicture("HEIF", reason);
    }
    TBitmap map;
    map.SetPixelFormat(TPixelFormat::pf24bit);
    map.SetSize(Libheif().heif_image_get_width(raw, channel), Libheif().heif_image_get_height(raw, channel));
    for (int y = 0; y < map.Height(); ++y) {
        // Rows are stepped by libheif's stride, which may be larger than the row's samples. The
        // cast makes the product pointer-sized rather than int.
        const std::uint8_t* from = pixels + static_cast<std::ptrdiff_t>(stride) * y;
        std::uint8_t* to = map.ScanLine(y);
        for (int x = 0; x < map.Width(); ++x, to += 3) {
            if (grey) {
                to[0] = to[1] = to[2] = from[x];
            } else {
                // libheif gives red, green, blue; the bitmap stores blue first. For x = 2, bytes
                // 8, 7 and 6 of the row are written in that order.
                to[0] = from[3 * x + 2];
                to[1] = from[3 * x + 1];
                to[2] = from[3 * x];
            }
        }
    }
    return map;
}

// Replaces each sample in place through the table, so it must run once per map: a second pass
// would convert converted values. Stopping at 3 bytes per pixel leaves any row padding alone.
void Convert(TBitmap& map, const std::array<std::uint8_t, 256>& samples) {
    for (int y = 0; y < map.Height(); ++y) {
        std::uint8_t* row = map.ScanLine(y);
        for (int i = 0; i < 3 * map.Width(); ++i) {
            row[i] = samples[row[i]];
        }
    }
}

// An item's rotations and mirrors in their order (crops aside), as numbers to compare.
std::vector<int> TurnsOf(heif_context* context, heif_item_id item) {
    // The first call, with no array, only counts; the second fills an array of that size.
    const int count = Libheif().heif_item_get_transformation_properties(context, item, nullptr, 0);
    std::vector<heif_property_id> properties(static_cast<std::size_t>(std::max(count, 0)));
    Libheif().heif_item_get_transformation_properties(context, item, properties.data(), count);
    std::vector<int> turns;
    for (const heif_property_id property : properties) {
        switch (Libheif().heif_item_get_property_type(context, item, property)) {
        case heif_item_property_type_transform_rotation:
            // The two bases keep the kinds apart: a turn of 90 degrees gives 1090, a mirror of
            // value 1 gives 2001. A turn then a mirror is {1090, 2001}, which differs from {2001,
            // 1090}, as the results on screen do.
            turns.push_back(1000 +
                            Libheif().heif_item_get_property_transform_rotation_ccw(context, item, property));
            break;
        case heif_item_property_type_transform_mirror:
            turns.push_back(2000 +
                            Libheif().heif_item_get_property_transform_mirror(context, item, property));
            break;
        default:
            break;
        }
    }
    return turns;
}

// Whether the map covers the picture as it is shown: its sides in the same proportion to the
// picture's, within a quarter, and none larger.
bool FitsPicture(int width, int height, TSize picture) {
    // Positive map sides no larger than the picture's also mean that the picture's sides are not
    // zero in the divisions below.
    if (width <= 0 || height <= 0 || width > picture.Width || height > picture.Height) {
        return false;
    }
    const double across = static_cast<double>(width) / picture.Width;
    const double down = static_cast<double>(height) / picture.Height;
    // For a 4000 x 3000 picture, a 2000 x 1500 map gives 0.5 and 0.5 and fits. A 2000 x 1000 map
    // gives 0.5 and 0.333; 1.25 times 0.333 is 0.417, so it is refused.
    return std::max(across, down) <= 1.25 * std::min(across, down);
}

} // namespace

HeifGainMap ReadHeifGainMap(const HeifGainMapSource& source) {
    const auto toneMap = ToneMapOf(*source.items);
    // The choice is final: when a tone-map item is found but cannot be used, its reason is
    // reported and Apple's image is not tried.
    Found found = toneMap ? FromToneMap(source, toneMap->first, toneMap->second) : FromApple(source);
    HeifGainMap result;
    if (!found.lost.empty() || !found.map) {
        result.lost = found.lost;
        return result;
    }
    // libheif turns each as its own item says: only maps turned as their picture match it.
    const std::vector<int> mapTurns =
        TurnsOf(source.context, Libheif().heif_image_handle_get_item_id(found.map.get()));
    const std::vector<int> pictureTurns =
        TurnsOf(source.context, Libheif().heif_image_handle_get_item_id(source.primary));
    if (mapTurns != pictureTurns) {
        result.lost = "carte de gain tournée autrement que l'image";
        return result;
    }
    if (source.unturnedOnly && !mapTurns.empty()) {
        result.lost = "carte de gain d'une image AVIF tournée non prise en charge";
        return result;
    }
    const int width = Libheif().heif_image_handle_get_width(found.map.get());
    const int height = Libheif().heif_image_handle_get_height(found.map.get());
    if (!FitsPicture(width, height, source.picture)) {
        result.lost = "carte de gain de " + std::to_string(width) + " x " + std::to_string(height) +
                      " pour une image de " + std::to_string(source.picture.Width) + " x " +
                      std::to_string(source.picture.Height);
        return result;
    }
    try {
        // The decoded planes, at most two bytes a sample, and the map and its copy for resampling.
        if (source.check) {
            // Six bytes a pixel are three samples of two bytes, counted for a grey map too. The
            // 64-bit start matters: 30000 x 30000 x 6 is 5.4 billion, past an int. A refusal
            // thrown here is caught below, and the photo only loses its map.
            source.check(std::int64_t{width} * height * 6 + 2 * BitmapBytes(width, height));
        }
        auto map = std::make_shared<GainMapPicture>();
        map->grey = found.values.channels == 1;
        map->values = found.values;
        map->picture = DecodeMap(found.map.get(), map->grey);
        if (found.samples) {
            Convert(map->picture, *found.samples);
        }
        // Set last, so that a failure in decoding or converting leaves the result with a reason
        // and no half-made map.
        result.map = std::move(map);
    } catch (const EConversionTooLarge&) {
        // Handlers are tried in order, so those with a text of their own must stay ahead of the
        // general Exception.
        result.lost = "carte de gain trop grande pour la mémoire";
    } catch (const EOutOfMemory&) {
        result.lost = std::string(kOutOfMemoryText) + " pour la carte de gain";
    } catch (const std::bad_alloc&) {
        result.lost = std::string(kOutOfMemoryText) + " pour la carte de gain";
    } catch (const Exception&) {
        result.lost = "carte de gain illisible";
    }
    return result;
}

HeifGainMap ReadHeifGainMapOf(const ByteSource& file, TSize picture, std::span<const std::uint8_t> exifTiff,
                              std::function<void(std::int64_t bytes)> check) {
    const HeifItems items = ReadHeifItems(file);
    if (!items.Has("tmap")) {
        // Without a tone-map item the answer is empty, with no reason, and no libheif context is
        // created.
        return {};
    }
    HeifGainMap unreadable;
    unreadable.lost = "carte de gain illisible";
    // As for the picture: derived images libheif should not be asked to compose.
    if (items.Has("iovl") || !items.DerivedFromImagesOnly()) {
        return unreadable;
    }
    HeifSourceReader reader(file); // outlives the context
    const std::unique_ptr<heif_context, ContextFreer> context(Libheif().heif_context_alloc());
    if (!context) {
        // Thrown outside the try block of ReadHeifGainMap, so this one reaches the caller instead
        // of becoming a reason.
        throw std::bad_alloc();
    }
    // Set before the file is read, so that the limit already holds while libheif parses it.
    Libheif().heif_context_set_maximum_image_size_limit(context.get(), kMaxHeifSide);
    heif_image_handle* primary = nullptr;
    if (reader.ReadInto(context.get()).code != heif_error_Ok ||
        Libheif().heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
        return unreadable;
    }
    // Declared after the context and the reader, so it is destroyed first, then the context, then
    // the reader.
    const std::unique_ptr<heif_image_handle, HandleFreer> handle(primary);
    // The source borrows the local context, handle and items, which is enough because the map is
    // decoded before the call returns. The final true sets unturnedOnly.
    return ReadHeifGainMap({context.get(), primary, &items, exifTiff, picture, std::move(check), true});
}

} // namespace varnelio
