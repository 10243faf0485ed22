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
    std::map<std::uint32_t, std::string> types;                       // four-character item type by item ID
    std::vector<std::pair<std::uint32_t, std::uint32_t>> derivations; // (derived image, item it is made from)

    bool Has(std::string_view type) const;
    // Whether every derived image is made from items that are images libheif can decode.
    bool DerivedFromImagesOnly() const;
};

// What the file's first top-level metadata box says; as much as it holds where it is cut short.
HeifItems ReadHeifItems(std::span<const std::uint8_t> file);

} // namespace varnelio
