#pragma once
// The items a HEIF file's metadata box lists and the derived images ("iden", "grid", "iovl") built
// from them, read from the bytes before libheif decodes anything: libheif 1.15 aborts the whole
// process on some derived images it accepted while reading the file.
//
//   const HeifItems items = ReadHeifItems(bytes);
//   if (items.Has("iovl")) ...

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelio {

struct HeifItems {
    std::uint32_t primary = 0;
    // Four-character item type by item ID.
    std::map<std::uint32_t, std::string> types;
    // (derived image, item it is made from), from "dimg" references.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> derivations;
    // Output width and height by grid item ID.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> gridSizes;

    bool Has(std::string_view type) const;
    // Whether every derived image is made from items that are images libheif can decode.
    bool DerivedFromImagesOnly() const;
    // The pixels of the largest grid the primary image is made from, 0 without one: libheif 1.15
    // composes a grid at the size its own description gives, whatever the image's stated size.
    std::int64_t LargestGridOfPrimary() const;
};

// What the file's first top-level metadata box says; as much as it holds where it is cut short.
HeifItems ReadHeifItems(std::span<const std::uint8_t> file);

} // namespace varnelio
