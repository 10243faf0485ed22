#include "HeifItems.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace varnelio {

namespace {

// The item types libheif 1.15 makes images of; a derived image made from anything else trips an
// assertion inside libheif.
constexpr std::array<std::string_view, 5> kImageTypes{"hvc1", "av01", "grid", "iden", "iovl"};

// Big-endian reads within a span; a read past its end leaves the cursor failed.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool failed = false;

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
    bool AtEnd() const { return failed || at >= bytes.size(); }
};

struct Box {
    std::string type;
    std::span<const std::uint8_t> body; // after the size and type
};

// The next box at the cursor, which moves past it; none at the end or on a broken size.
std::optional<Box> NextBox(Cursor& c) {
    const std::size_t start = c.at;
    std::uint64_t size = c.Read(4);
    Box box{c.Type(), {}};
    if (size == 1) {
        size = c.Read(8);
    } else if (size == 0) {
        size = c.bytes.size() - start;
    }
    const std::size_t header = c.at - start;
    if (c.failed || size < header || size > c.bytes.size() - start) {
        c.failed = true;
        return std::nullopt;
    }
    box.body = c.bytes.subspan(c.at, static_cast<std::size_t>(size) - header);
    c.at = start + static_cast<std::size_t>(size);
    return box;
}

// Item types from an item information box ("iinf"): infe version 2 and 3 name them.
void ReadItemInfo(std::span<const std::uint8_t> iinf, HeifItems& items) {
    Cursor c{iinf};
    const int version = static_cast<int>(c.Read(1));
    c.Read(3);
    c.Read(version == 0 ? 2 : 4);
    while (!c.AtEnd()) {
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
        std::string type = e.Type();
        if (!e.failed) {
            items.types[id] = std::move(type);
        }
    }
}

// "dimg" references from an item reference box ("iref").
void ReadDerivations(std::span<const std::uint8_t> iref, HeifItems& items) {
    Cursor c{iref};
    const int idSize = c.Read(1) == 0 ? 2 : 4;
    c.Read(3);
    while (!c.AtEnd()) {
        const std::optional<Box> reference = NextBox(c);
        if (!reference || reference->type != "dimg") {
            continue;
        }
        Cursor r{reference->body};
        const auto from = static_cast<std::uint32_t>(r.Read(idSize));
        const std::uint64_t count = r.Read(2);
        for (std::uint64_t i = 0; i < count && !r.failed; ++i) {
            const auto to = static_cast<std::uint32_t>(r.Read(idSize));
            if (!r.failed) {
                items.derivations.emplace_back(from, to);
            }
        }
    }
}

} // namespace

bool HeifItems::Has(std::string_view type) const {
    return std::any_of(types.begin(), types.end(), [type](const auto& item) { return item.second == type; });
}

bool HeifItems::DerivedFromImagesOnly() const {
    return std::all_of(derivations.begin(), derivations.end(), [this](const auto& derivation) {
        const auto source = types.find(derivation.second);
        return source != types.end() &&
               std::find(kImageTypes.begin(), kImageTypes.end(), source->second) != kImageTypes.end();
    });
}

HeifItems ReadHeifItems(std::span<const std::uint8_t> file) {
    HeifItems items;
    Cursor top{file};
    while (!top.AtEnd()) {
        const std::optional<Box> box = NextBox(top);
        if (!box || box->type != "meta") {
            continue;
        }
        Cursor meta{box->body};
        meta.Read(4); // version and flags
        while (!meta.AtEnd()) {
            const std::optional<Box> child = NextBox(meta);
            if (child && child->type == "iinf") {
                ReadItemInfo(child->body, items);
            } else if (child && child->type == "iref") {
                ReadDerivations(child->body, items);
            }
        }
        break;
    }
    return items;
}

} // namespace varnelio
