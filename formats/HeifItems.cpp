#include "formats/HeifItems.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

namespace varnelio {

namespace {

// The item types libheif 1.15 makes images of; a derived image made from anything else trips an
// assertion inside libheif.
constexpr std::array<std::string_view, 5> kImageTypes{"hvc1", "av01", "grid", "iden", "iovl"};

// More items than libheif takes (1000) make the file refused anyway: no more are looked at, so
// that a huge box costs nothing.
constexpr std::size_t kMaxItems = 10000;
constexpr std::uint64_t kHuge = std::uint64_t{1} << 62;

// Big-endian reads within a span; a read past its end leaves the cursor failed.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    // Never passes bytes.size(), so the unsigned subtractions below cannot wrap.
    std::size_t at = 0;
    // Once set it stays set, so a caller can make several reads in a row and test once after them.
    bool failed = false;

    // Shifts byte after byte in, so the machine's own order plays no part: the bytes 01 02 give 1
    // << 8 | 2 = 258. A size of 0 reads nothing and gives 0, which ReadLocations counts on for
    // absent fields. A failed read gives 0 and does not move.
    std::uint64_t Read(int size) {
        if (failed || bytes.size() - at < static_cast<std::size_t>(size)) {
            failed = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            value = value << 8 | bytes[at++];
        }
        return value;
    }
    std::string Type() {
        if (failed || bytes.size() - at < 4) {
            failed = true;
            return {};
        }
        at += 4;
        return {reinterpret_cast<const char*>(bytes.data() + at - 4), 4};
    }
    // True after a failure too: the loops that skip an unreadable box with "continue" end because
    // of this.
    bool AtEnd() const { return failed || at >= bytes.size(); }
};

struct Box {
    std::string type;
    std::span<const std::uint8_t> body; // after the size and type
};

// Where bytes held in memory lie in the file: `data` is the file's byte `at`.
struct Places {
    const std::uint8_t* data = nullptr;
    std::uint64_t at = 0;

    std::size_t Of(const std::uint8_t* byte) const { return static_cast<std::size_t>(at + (byte - data)); }
};

// The next box at the cursor, which moves past it; none at the end or on a broken size.
std::optional<Box> NextBox(Cursor& c) {
    // Box sizes count from the first byte of the header, so the start is kept for the arithmetic
    // below.
    const std::size_t start = c.at;
    std::uint64_t size = c.Read(4);
    Box box{c.Type(), {}};
    // A size of 1 announces a 64-bit size after the type; a size of 0 means the box runs to the
    // end of its enclosing span.
    if (size == 1) {
        size = c.Read(8);
    } else if (size == 0) {
        size = c.bytes.size() - start;
    }
    const std::size_t header = c.at - start;
    // The size includes the header (8 bytes, or 16 with the long size), so a smaller one would
    // wrap in the subtraction below. It is compared with the bytes left, not added to the start,
    // so a huge 64-bit size cannot overflow. A box of size 20 at 100 has its 12-byte body at 108,
    // and the next box starts at 120.
    if (c.failed || size < header || size > c.bytes.size() - start) {
        c.failed = true;
        return std::nullopt;
    }
    box.body = c.bytes.subspan(c.at, static_cast<std::size_t>(size) - header);
    c.at = start + static_cast<std::size_t>(size);
    return box;
}

// Item types from an item information box ("iinf"): infe version 2 and 3 name them.
void ReadItemInfo(std::span<const std::uint8_t> iinf, const Places& file, HeifItems& items) {
    Cursor c{iinf};
    const int version = static_cast<int>(c.Read(1));
    c.Read(3);
    c.Read(version == 0 ? 2 : 4);
    while (!c.AtEnd() && items.types.size() < kMaxItems) {
        const std::optional<Box> entry = NextBox(c);
        if (!entry || entry->type != "infe") {
            continue;
        }
        Cursor e{entry->body};
        const int entryVersion = static_cast<int>(e.Read(1));
        e.Read(3);
        if (entryVersion < 2) {
            continue;
        }
        const auto id = static_cast<std::uint32_t>(e.Read(entryVersion == 2 ? 2 : 4));
        e.Read(2);
        const std::size_t typeAt = file.Of(entry->body.data()) + e.at;
        std::string type = e.Type();
        if (!e.failed) {
            items.types[id] = std::move(type);
            // The entry's box starts 8 bytes before its body: its size, then its type.
            items.entries[id] = {file.Of(entry->body.data()) - 8, typeAt};
        }
    }
}

// "dimg" and "auxl" references from an item reference box ("iref").
void ReadReferences(std::span<const std::uint8_t> iref, HeifItems& items) {
    Cursor c{iref};
    const int idSize = c.Read(1) == 0 ? 2 : 4;
    c.Read(3);
    while (!c.AtEnd()) {
        const std::optional<Box> reference = NextBox(c);
        if (!reference || (reference->type != "dimg" && reference->type != "auxl")) {
            continue;
        }
        auto& pairs = reference->type == "dimg" ? items.derivations : items.auxiliaries;
        Cursor r{reference->body};
        const auto from = static_cast<std::uint32_t>(r.Read(idSize));
        const std::uint64_t count = r.Read(2);
        for (std::uint64_t i = 0; i < count && !r.failed; ++i) {
            const auto to = static_cast<std::uint32_t>(r.Read(idSize));
            if (!r.failed) {
                pairs.emplace_back(from, to);
            }
        }
    }
}

void ReadProperty(const Box& property, const Places& file, std::uint32_t id, HeifItems& items) {
    if (property.type == "auxC" && property.body.size() > 4) {
        const auto* text = reinterpret_cast<const char*>(property.body.data() + 4);
        std::string type(text, strnlen(text, property.body.size() - 4));
        if (!type.empty()) {
            items.auxiliaryTypes[id] = std::move(type);
        }
    } else if (property.type == "ispe") {
        Cursor c{property.body};
        c.Read(4); // version and flags
        const auto width = static_cast<std::uint32_t>(c.Read(4));
        const auto height = static_cast<std::uint32_t>(c.Read(4));
        if (!c.failed) {
            items.statedSizes[id] = {width, height};
        }
    } else if (property.type == "hvcC" || property.type == "av1C") {
        items.codecConfigs[id] = HeifSpan{file.Of(property.body.data()), property.body.size()};
    }
}

// The properties of the items from the item properties box ("iprp"), found by the associations
// ("ipma") with the property container ("ipco"): the kinds of the auxiliary images ("auxC"), the
// stated sizes ("ispe") and the decoders' configurations ("hvcC", "av1C").
void ReadProperties(std::span<const std::uint8_t> iprp, const Places& file, HeifItems& items) {
    std::vector<Box> properties; // by property index less one
    Cursor c{iprp};
    while (!c.AtEnd()) {
        const std::optional<Box> box = NextBox(c);
        if (box && box->type == "ipco") {
            Cursor container{box->body};
            while (!container.AtEnd()) {
                const std::optional<Box> property = NextBox(container);
                properties.push_back(property.value_or(Box{}));
            }
        } else if (box && box->type == "ipma") {
            Cursor a{box->body};
            const int version = static_cast<int>(a.Read(1));
            const bool wideIndices = (a.Read(3) & 1) != 0;
            const std::uint64_t entries = a.Read(4);
            for (std::uint64_t e = 0; e < entries && !a.failed; ++e) {
                const auto id = static_cast<std::uint32_t>(a.Read(version < 1 ? 2 : 4));
                const std::uint64_t count = a.Read(1);
                for (std::uint64_t i = 0; i < count && !a.failed; ++i) {
                    const std::uint64_t index = a.Read(wideIndices ? 2 : 1) & (wideIndices ? 0x7FFF : 0x7F);
                    if (index >= 1 && index <= properties.size()) {
                        ReadProperty(properties[index - 1], file, id, items);
                    }
                }
            }
        }
    }
}

// Where an item's data starts: in the file, or in the metadata box's own data box ("idat"); and
// how many bytes its extents hold together.
struct ItemLocation {
    int method = 0; // 0: file offset, 1: offset in idat
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
    std::vector<HeifSpan> extents; // in the file, at most HeifItems::kMaxExtents
    bool manyExtents = false;
};

// The extents of every item from an item location box ("iloc"), and its bytes: a length of 0 runs
// to the end of where the data lies (the file of `fileBytes`, or idat, `idat` in the file).
void ReadLocations(std::span<const std::uint8_t> iloc, std::uint64_t fileBytes, HeifSpan idat,
                   std::map<std::uint32_t, ItemLocation>& locations) {
    const std::uint64_t idatBytes = idat.bytes;
    Cursor c{iloc};
    const int version = static_cast<int>(c.Read(1));
    c.Read(3);
    const auto sizes = c.Read(1);
    const int offsetSize = static_cast<int>(sizes >> 4);
    const int lengthSize = static_cast<int>(sizes & 15);
    const auto more = c.Read(1);
    const int baseSize = static_cast<int>(more >> 4);
    const int indexSize = version == 1 || version == 2 ? static_cast<int>(more & 15) : 0;
    const std::uint64_t count = c.Read(version < 2 ? 2 : 4);
    for (std::uint64_t i = 0; i < count && !c.failed && locations.size() < kMaxItems; ++i) {
        const auto id = static_cast<std::uint32_t>(c.Read(version < 2 ? 2 : 4));
        ItemLocation location;
        if (version == 1 || version == 2) {
            location.method = static_cast<int>(c.Read(2) & 15);
        }
        c.Read(2);
        const std::uint64_t base = c.Read(baseSize);
        const std::uint64_t extents = c.Read(2);
        for (std::uint64_t e = 0; e < extents && !c.failed; ++e) {
            c.Read(indexSize);
            const std::uint64_t offset = c.Read(offsetSize);
            const std::uint64_t length = c.Read(lengthSize);
            if (e == 0) {
                location.offset = base + offset;
            }
            const std::uint64_t end = location.method == 1 ? idatBytes : fileBytes;
            const std::uint64_t bytes = length != 0           ? length
                                        : end > base + offset ? end - (base + offset)
                                                              : 0;
            // Sums a hostile box could make wrap stay huge.
            location.bytes = std::min(location.bytes + std::min(bytes, kHuge), kHuge);
            if (location.extents.size() == HeifItems::kMaxExtents) {
                location.manyExtents = true;
            } else if (location.method <= 1) {
                const std::uint64_t from = location.method == 1 ? idat.at : 0;
                const std::uint64_t within = std::min(base + offset, kHuge);
                location.extents.push_back({from + within, std::min(bytes, kHuge)});
            }
        }
        if (!c.failed && extents > 0) {
            locations[id] = location;
        }
    }
}

// A grid's layout from its description: version, flags, rows and columns less one, then width
// and height on 16 bits, or on 32 when the flags' low bit is set.
std::optional<HeifGrid> GridLayout(std::span<const std::uint8_t> data) {
    Cursor c{data};
    c.Read(1);
    const int fieldSize = (c.Read(1) & 1) != 0 ? 4 : 2;
    HeifGrid grid;
    grid.rows = static_cast<std::uint32_t>(c.Read(1)) + 1;
    grid.columns = static_cast<std::uint32_t>(c.Read(1)) + 1;
    grid.width = static_cast<std::uint32_t>(c.Read(fieldSize));
    grid.height = static_cast<std::uint32_t>(c.Read(fieldSize));
    if (c.failed) {
        return std::nullopt;
    }
    return grid;
}

} // namespace

bool HeifItems::Has(std::string_view type) const {
    return std::any_of(types.begin(), types.end(), [type](const auto& item) { return item.second == type; });
}

// True when there are no derivations at all; false when a source has no known type, as well as
// when its type is not an image's.
bool HeifItems::DerivedFromImagesOnly() const {
    return std::all_of(derivations.begin(), derivations.end(), [this](const auto& derivation) {
        const auto source = types.find(derivation.second);
        return source != types.end() &&
               std::find(kImageTypes.begin(), kImageTypes.end(), source->second) != kImageTypes.end();
    });
}

std::int64_t HeifItems::LargestGridOfPrimary() const {
    std::int64_t largest = 0;
    std::vector<std::uint32_t> pending{primary};
    std::vector<std::uint32_t> seen;
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
            continue;
        }
        seen.push_back(id);
        if (const auto grid = grids.find(id); grid != grids.end()) {
            largest = std::max(largest, std::int64_t{grid->second.width} * grid->second.height);
        }
        for (const auto& [derived, source] : derivations) {
            if (derived == id) {
                pending.push_back(source);
            }
        }
    }
    return largest;
}

std::vector<std::uint32_t> HeifItems::SourcesOf(std::uint32_t id) const {
    std::vector<std::uint32_t> sources;
    for (const auto& [derived, source] : derivations) {
        if (derived == id) {
            sources.push_back(source);
        }
    }
    return sources;
}

std::uint32_t HeifItems::AlphaOf(std::uint32_t id) const {
    for (const auto& [auxiliary, image] : auxiliaries) {
        const auto type = auxiliaryTypes.find(auxiliary);
        if (image == id && type != auxiliaryTypes.end() &&
            (type->second == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha" ||
             type->second == "urn:mpeg:hevc:2015:auxid:1")) {
            return auxiliary;
        }
    }
    return 0;
}

namespace {

// The file's first top-level metadata box, its header read through; empty without one.
std::vector<std::uint8_t> MetaBoxOf(const ByteSource& file, std::uint64_t& bodyAt) {
    const std::uint64_t size = file.Size();
    for (std::uint64_t at = 0; size - at >= 8;) {
        std::array<std::uint8_t, 16> head{};
        if (!file.Read(at, std::span(head).first(8))) {
            break;
        }
        Cursor c{head};
        std::uint64_t boxBytes = c.Read(4);
        const std::string type = c.Type();
        std::uint64_t header = 8;
        if (boxBytes == 1) {
            if (size - at < 16 || !file.Read(at + 8, std::span(head).subspan(8))) {
                break;
            }
            boxBytes = c.Read(8);
            header = 16;
        } else if (boxBytes == 0) {
            boxBytes = size - at;
        }
        if (boxBytes < header || boxBytes > size - at) {
            break;
        }
        if (type == "meta") {
            std::vector<std::uint8_t> body(static_cast<std::size_t>(boxBytes - header));
            if (!file.Read(at + header, body)) {
                break;
            }
            bodyAt = at + header;
            return body;
        }
        at += boxBytes;
    }
    return {};
}

} // namespace

HeifItems ReadHeifItems(std::span<const std::uint8_t> file) {
    return ReadHeifItems(SpanSource(file));
}

HeifItems ReadHeifItems(const ByteSource& source) {
    HeifItems items;
    std::map<std::uint32_t, ItemLocation> locations;
    std::span<const std::uint8_t> iloc;
    HeifSpan idatPlace;
    std::uint64_t metaAt = 0;
    const std::vector<std::uint8_t> metaBody = MetaBoxOf(source, metaAt);
    items.metaBytes = metaBody.size();
    const Places file{metaBody.data(), metaAt};
    Cursor meta{metaBody};
    meta.Read(4); // version and flags
    while (!meta.AtEnd()) {
        const std::optional<Box> child = NextBox(meta);
        if (child && child->type == "iinf") {
            ReadItemInfo(child->body, file, items);
        } else if (child && child->type == "iref") {
            ReadReferences(child->body, items);
        } else if (child && child->type == "iprp") {
            ReadProperties(child->body, file, items);
        } else if (child && child->type == "pitm") {
            Cursor p{child->body};
            const int idSize = p.Read(1) == 0 ? 2 : 4;
            p.Read(3);
            items.primaryAt = file.Of(child->body.data()) + p.at;
            items.primary = static_cast<std::uint32_t>(p.Read(idSize));
            items.primaryBytes = p.failed ? 0 : idSize;
        } else if (child && child->type == "iloc") {
            iloc = child->body;
        } else if (child && child->type == "idat") {
            idatPlace = {file.Of(child->body.data()), child->body.size()};
        }
    }
    ReadLocations(iloc, source.Size(), idatPlace, locations);
    for (auto& [id, location] : locations) {
        items.dataBytes[id] = location.bytes;
        if (location.manyExtents) {
            items.manyExtents.push_back(id);
        } else if (location.method <= 1) {
            items.extents[id] = std::move(location.extents);
        }
    }
    for (const auto& [id, type] : items.types) {
        const auto location = locations.find(id);
        if (type != "grid" || location == locations.end() || location->second.method > 1) {
            continue;
        }
        // The description lies in idat or in the file; only its first 12 bytes are read.
        const bool inIdat = location->second.method == 1;
        const std::uint64_t start = inIdat ? idatPlace.at : 0;
        const std::uint64_t end = inIdat ? idatPlace.at + idatPlace.bytes : source.Size();
        if (location->second.offset >= end - start) {
            continue;
        }
        const std::uint64_t at = start + location->second.offset;
        std::vector<std::uint8_t> description(
            static_cast<std::size_t>(std::min<std::uint64_t>(12, end - at)));
        if (!source.Read(at, description)) {
            continue;
        }
        if (const auto grid = GridLayout(description)) {
            items.grids[id] = *grid;
        }
    }
    return items;
}

std::uint64_t HeifItems::DataBytesOfPrimary() const {
    std::uint64_t bytes = 0;
    std::vector<std::uint32_t> pending{primary};
    std::vector<std::uint32_t> seen;
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == 0 || std::find(seen.begin(), seen.end(), id) != seen.end()) {
            continue;
        }
        seen.push_back(id);
        if (const auto data = dataBytes.find(id); data != dataBytes.end()) {
            bytes = data->second >= kHuge - bytes ? kHuge : bytes + data->second;
        }
        const std::vector<std::uint32_t> sources = SourcesOf(id);
        pending.insert(pending.end(), sources.begin(), sources.end());
        pending.push_back(AlphaOf(id));
    }
    return bytes;
}

} // namespace varnelio
