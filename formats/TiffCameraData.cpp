#include "formats/TiffCameraData.h"

#include "exif/ExifLibrary.h"
#include "platform/core/FileStreams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace varnelio {

namespace {

constexpr std::uint16_t kExifDirectoryTag = 0x8769;
constexpr std::uint16_t kMakerNoteTag = 0x927C;
constexpr std::uint16_t kInteroperabilityTag = 0xA005;

// Directories longer than this are damaged files, not photos.
constexpr std::uint16_t kMaxEntries = 1000;
// The room in one JPEG segment, after "Exif\0\0".
constexpr std::size_t kMaxBlock = 65533 - 6;

// The first directory's tags that describe the photo rather than how its pixels are stored.
constexpr std::uint16_t kDescriptiveTags[] = {
    0x010E, // ImageDescription
    0x010F, // Make
    0x0110, // Model
    0x0112, // Orientation
    0x011A, // XResolution
    0x011B, // YResolution
    0x0128, // ResolutionUnit
    0x0131, // Software
    0x0132, // DateTime
    0x013B, // Artist
    0x8298, // Copyright
};

std::size_t TypeSize(std::uint16_t type) {
    switch (type) {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 0;
    }
}

struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value; // in the file's byte order
};

class FileReader {
public:
    explicit FileReader(std::FILE* file) : file_(file), size_(StreamSize(file)) {}

    bool Read(std::uint64_t at, void* out, std::size_t bytes) const {
        if (at > static_cast<std::uint64_t>(size_) || bytes > static_cast<std::uint64_t>(size_) - at) {
            return false;
        }
        return fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0 &&
               std::fread(out, 1, bytes, file_) == bytes;
    }

private:
    std::FILE* file_;
    std::int64_t size_;
};

class ByteOrder {
public:
    explicit ByteOrder(bool big) : big_(big) {}
    std::uint32_t Get(const std::uint8_t* p, int bytes) const {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= static_cast<std::uint32_t>(p[big_ ? bytes - 1 - i : i]) << (8 * i);
        }
        return value;
    }

private:
    bool big_;
};

// A directory's entries with their values; those of unknown types or too large are left out.
std::vector<Entry> ReadDirectory(const FileReader& file, const ByteOrder& order, std::uint32_t at) {
    std::vector<Entry> entries;
    std::uint8_t countBytes[2];
    if (!file.Read(at, countBytes, 2)) {
        return entries;
    }
    const std::uint16_t count = static_cast<std::uint16_t>(order.Get(countBytes, 2));
    if (count > kMaxEntries) {
        return entries;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t raw[12];
        if (!file.Read(at + 2 + 12ull * i, raw, 12)) {
            break;
        }
        Entry entry;
        entry.tag = static_cast<std::uint16_t>(order.Get(raw, 2));
        entry.type = static_cast<std::uint16_t>(order.Get(raw + 2, 2));
        entry.count = order.Get(raw + 4, 4);
        const std::uint64_t bytes = std::uint64_t{TypeSize(entry.type)} * entry.count;
        if (bytes == 0 || bytes > kMaxBlock) {
            continue;
        }
        entry.value.resize(static_cast<std::size_t>(bytes));
        if (bytes <= 4) {
            std::memcpy(entry.value.data(), raw + 8, entry.value.size());
        } else if (!file.Read(order.Get(raw + 8, 4), entry.value.data(), entry.value.size())) {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The first directory and, when there is one, the EXIF directory, laid out by libexif (which adds
// the pointer from one to the other); empty when the result would not fit in a segment or there is
// nothing to say.
std::vector<std::uint8_t> Laid(bool big, const std::vector<Entry>& first, const std::vector<Entry>& exif) {
    if (first.empty() && exif.empty()) {
        return {};
    }
    const ExifLibrary& library = Libexif();
    struct Release {
        void operator()(ExifMem* memory) const { Libexif().exif_mem_unref(memory); }
        void operator()(ExifData* data) const { Libexif().exif_data_unref(data); }
    };
    const std::unique_ptr<ExifMem, Release> memory(library.exif_mem_new_default());
    const std::unique_ptr<ExifData, Release> data(memory ? library.exif_data_new_mem(memory.get()) : nullptr);
    if (!data) {
        return {};
    }
    library.exif_data_set_byte_order(data.get(), big ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL);
    for (const auto& [directory, entries] :
         {std::pair{EXIF_IFD_0, &first}, std::pair{EXIF_IFD_EXIF, &exif}}) {
        for (const Entry& e : *entries) {
            ExifEntry* entry = library.exif_entry_new_mem(memory.get());
            void* value = entry != nullptr ? library.exif_mem_alloc(memory.get(), e.value.size()) : nullptr;
            if (value != nullptr) {
                std::memcpy(value, e.value.data(), e.value.size());
                entry->tag = static_cast<ExifTag>(e.tag);
                entry->format = static_cast<ExifFormat>(e.type);
                entry->components = e.count;
                entry->data = static_cast<unsigned char*>(value);
                entry->size = static_cast<unsigned int>(e.value.size());
                library.exif_content_add_entry(data->ifd[directory], entry);
            }
            if (entry != nullptr) {
                library.exif_entry_unref(entry);
            }
            if (value == nullptr) {
                return {};
            }
        }
    }
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    library.exif_data_save_data(data.get(), &saved, &size);
    std::vector<std::uint8_t> block(saved, saved + (saved != nullptr ? size : 0));
    library.exif_mem_free(memory.get(), saved);
    // "Exif\0\0" and the structure.
    return block.size() > 6 + kMaxBlock ? std::vector<std::uint8_t>() : block;
}

} // namespace

std::vector<std::uint8_t> TiffCameraData(std::FILE* file) {
    const FileReader reader(file);
    std::uint8_t header[8];
    if (!reader.Read(0, header, sizeof header)) {
        return {};
    }
    const bool big = header[0] == 'M' && header[1] == 'M';
    if (!big && !(header[0] == 'I' && header[1] == 'I')) {
        return {};
    }
    const ByteOrder order(big);
    if (order.Get(header + 2, 2) != 42) {
        return {}; // BigTIFF and others: no camera data
    }
    std::vector<Entry> first;
    std::vector<Entry> exif;
    for (Entry& entry : ReadDirectory(reader, order, order.Get(header + 4, 4))) {
        if (entry.tag == kExifDirectoryTag && entry.value.size() == 4) {
            for (Entry& e : ReadDirectory(reader, order, order.Get(entry.value.data(), 4))) {
                // Makers' notes hold offsets into the file; the interoperability directory is not
                // copied, so its pointer would lead nowhere.
                if (e.tag != kMakerNoteTag && e.tag != kInteroperabilityTag && e.tag != kExifDirectoryTag) {
                    exif.push_back(std::move(e));
                }
            }
        } else if (std::find(std::begin(kDescriptiveTags), std::end(kDescriptiveTags), entry.tag) !=
                   std::end(kDescriptiveTags)) {
            first.push_back(std::move(entry));
        }
    }
    const auto byTag = [](const Entry& a, const Entry& b) { return a.tag < b.tag; };
    std::sort(first.begin(), first.end(), byTag);
    std::sort(exif.begin(), exif.end(), byTag);
    std::vector<std::uint8_t> block = Laid(big, first, exif);
    // Too large for a segment: the descriptive tags alone still give the orientation.
    return !block.empty() || exif.empty() ? block : Laid(big, first, {});
}

} // namespace varnelio
