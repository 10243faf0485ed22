#pragma once
// The items a HEIF file's metadata box lists and the derived images ("iden", "grid", "iovl") built
// from them, read from the bytes before libheif decodes anything: libheif 1.15 aborts the whole
// process on some derived images it accepted while reading the file.
//
//   const HeifItems items = ReadHeifItems(FileByteSource(file, 0));
//   if (items.Has("iovl")) ...

#include "ultrahdr/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelio {

struct HeifGrid {
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint32_t width = 0; // the composed picture's, its tiles cut at the right and the bottom
    std::uint32_t height = 0;
};

// Bytes of the file: where they start, and how many.
struct HeifSpan {
    std::uint64_t at = 0;
    std::uint64_t bytes = 0;
};

struct HeifItems {
    std::uint32_t primary = 0;
    // Where the primary item's ID lies in the file (in the "pitm" box), and on how many bytes.
    std::size_t primaryAt = 0;
    int primaryBytes = 0;
    // Four-character item type by item ID.
    std::map<std::uint32_t, std::string> types;
    // (derived image, item it is made from), from "dimg" references.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> derivations;
    // (auxiliary image, image it serves), from "auxl" references.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> auxiliaries;
    // The kind of auxiliary image ("auxC" property) by item ID.
    std::map<std::uint32_t, std::string> auxiliaryTypes;
    // The grids' layouts by item ID.
    std::map<std::uint32_t, HeifGrid> grids;
    // Where each item's entry ("infe" box) lies in the file, and its item type within it.
    struct Entry {
        std::size_t boxAt = 0;
        std::size_t typeAt = 0;
    };
    std::map<std::uint32_t, Entry> entries;
    // The bytes of each item's data, its extents' lengths together, as a reader copies them
    // (extents that overlap count each time).
    std::map<std::uint32_t, std::uint64_t> dataBytes;
    // Where each item's data lies in the file, extent after extent (idat's made places of the
    // file), for the items stored in the file or in idat; at most kMaxExtents, the items with
    // more in manyExtents.
    std::map<std::uint32_t, std::vector<HeifSpan>> extents;
    std::vector<std::uint32_t> manyExtents;
    static constexpr std::size_t kMaxExtents = 64;
    // The size each item's image spatial extent ("ispe") states.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> statedSizes;
    // Each item's decoder configuration ("hvcC" or "av1C"), after its box header.
    std::map<std::uint32_t, HeifSpan> codecConfigs;

    // The bytes of the metadata box, which a reader holds whole.
    std::uint64_t metaBytes = 0;

    bool Has(std::string_view type) const;
    // Whether every derived image is made from items that are images libheif can decode.
    bool DerivedFromImagesOnly() const;
    // The pixels of the largest grid the primary image is made from, 0 without one: libheif 1.15
    // composes a grid at the size its own description gives, whatever the image's stated size.
    std::int64_t LargestGridOfPrimary() const;
    // The items a derived image is made from, in the order its "dimg" reference lists them.
    std::vector<std::uint32_t> SourcesOf(std::uint32_t id) const;
    // The image that holds an image's alpha, 0 without one.
    std::uint32_t AlphaOf(std::uint32_t id) const;
    // The data of the primary image, of the images it is made from and of their alpha: what a
    // reader copies out of the file to decode the picture.
    std::uint64_t DataBytesOfPrimary() const;
};

// What the file's first top-level metadata box says; as much as it holds where it is cut short.
// Only that box is read whole.
HeifItems ReadHeifItems(std::span<const std::uint8_t> file);
HeifItems ReadHeifItems(const ByteSource& file);

} // namespace varnelio
