/*
 * Reads an EXIF block and rewrites it while holding libexif to a fixed amount of memory.
 * CameraData checks the header and the structure, then loads the block through an ExifMem whose
 * callbacks charge the budget that BudgetScope has set. A refused request marks that budget as
 * exceeded, and the constructor and ForWebVersion drop the data when they find the mark.
 * ForWebVersion edits the loaded data in place, so a later Orientation() sees the edited tag.
 * OrientationOf works from the raw bytes where it can and builds a CameraData otherwise.
 */
#include "photo-options/CameraData.h"

#include "exif/ExifLibrary.h"
#include "photo-options/ExifStructure.h"
#include "platform/core/Exceptions.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace varnelio {

namespace {

constexpr unsigned char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

// libexif's allocations go through these, each block carrying its size and the budget it counts
// against: the one of the CameraData whose call is running on this thread.
thread_local CameraData::Budget* currentBudget = nullptr;

// Sets the budget for libexif calls made during its lifetime, then puts the former one back, so
// nested scopes unwind in order. Blocks allocated outside a scope carry a null budget and are not
// counted.
struct BudgetScope {
    explicit BudgetScope(CameraData::Budget& budget) : former(currentBudget) { currentBudget = &budget; }
    ~BudgetScope() { currentBudget = former; }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
    CameraData::Budget* former;
};

// Sits just before the memory libexif sees. Its size is a multiple of 16, so the address after it
// keeps a 16-byte alignment. The budget pointer leads into a CameraData, which must stay at its
// address while blocks live.
struct alignas(16) BlockHeader {
    std::size_t size;
    CameraData::Budget* budget;
};

// A refusal is remembered: with 100 bytes left, a request for 200 fails, and so does one for 10
// after it. libexif may carry on with partial data after a failed allocation, and the mark tells
// the callers.
bool Allowed(CameraData::Budget* budget, std::int64_t more) {
    if (budget != nullptr && (budget->exceeded || budget->used + more > kCameraDataMemory)) {
        budget->exceeded = true;
        return false;
    }
    return true;
}

void* Allocate(ExifLong size) {
    if (!Allowed(currentBudget, size)) {
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + size));
    if (header == nullptr) {
        return nullptr;
    }
    *header = {size, currentBudget};
    if (currentBudget != nullptr) {
        currentBudget->used += size;
    }
    return header + 1;
}

// Charges the difference alone: growing a block from 100 to 250 bytes adds 150, and shrinking it
// gives bytes back. On failure the old block and its count stay as they were.
void* Reallocate(void* block, ExifLong size) {
    if (block == nullptr) {
        return Allocate(size);
    }
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    const std::int64_t more = static_cast<std::int64_t>(size) - static_cast<std::int64_t>(header->size);
    if (!Allowed(header->budget, more)) {
        return nullptr;
    }
    auto* moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + size));
    if (moved == nullptr) {
        return nullptr;
    }
    moved->size = size;
    if (moved->budget != nullptr) {
        moved->budget->used += more;
    }
    return moved + 1;
}

void Release(void* block) {
    if (block == nullptr) {
        return;
    }
    // The header's budget is used, not the thread's current one, so blocks freed by ~CameraData,
    // which opens no scope, still come off the right count.
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (header->budget != nullptr) {
        header->budget->used -= static_cast<std::int64_t>(header->size);
    }
    std::free(header);
}

ExifEntry* FindEntry(ExifData* data, ExifIfd ifd, ExifTag tag) {
    return Libexif().exif_content_get_entry(data->ifd[ifd], tag);
}

// entry->size is checked along with the format, since libexif's get and set functions take a bare
// pointer and cannot tell how many bytes lie behind it.
bool HoldsOne(const ExifEntry* entry, ExifFormat format) {
    const unsigned size = format == EXIF_FORMAT_SHORT ? 2 : 4;
    return entry != nullptr && entry->format == format && entry->components >= 1 && entry->data != nullptr &&
           entry->size >= size;
}

// A number tag stored as SHORT, as it should be, or as LONG, as some writers store it.
std::optional<unsigned> ReadNumber(ExifData* data, ExifIfd ifd, ExifTag tag) {
    const ExifEntry* entry = FindEntry(data, ifd, tag);
    const ExifByteOrder order = Libexif().exif_data_get_byte_order(data);
    if (HoldsOne(entry, EXIF_FORMAT_SHORT)) {
        return Libexif().exif_get_short(entry->data, order);
    }
    if (HoldsOne(entry, EXIF_FORMAT_LONG)) {
        return Libexif().exif_get_long(entry->data, order);
    }
    return std::nullopt;
}

void SetNumber(ExifData* data, ExifIfd ifd, ExifTag tag, unsigned value) {
    ExifEntry* entry = FindEntry(data, ifd, tag);
    const ExifByteOrder order = Libexif().exif_data_get_byte_order(data);
    if (HoldsOne(entry, EXIF_FORMAT_SHORT) && value <= 0xFFFF) {
        Libexif().exif_set_short(entry->data, order, static_cast<ExifShort>(value));
    } else if (HoldsOne(entry, EXIF_FORMAT_LONG)) {
        Libexif().exif_set_long(entry->data, order, value);
    }
}

void RemoveAll(ExifContent* content) {
    while (content->count > 0) {
        Libexif().exif_content_remove_entry(content, content->entries[content->count - 1]);
    }
}

// The bytes come from the callbacks above, so they start past a BlockHeader and must go back
// through the same ExifMem; a plain free would get the wrong address. Release accepts the null of
// a save that produced nothing.
struct SavedBlock {
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    ExifMem* memory;
    explicit SavedBlock(ExifMem* m) : memory(m) {}
    ~SavedBlock() { Libexif().exif_mem_free(memory, bytes); }
};

std::vector<std::uint8_t> Save(ExifData* data, ExifMem* memory) {
    SavedBlock saved(memory);
    Libexif().exif_data_save_data(data, &saved.bytes, &saved.size);
    if (saved.bytes == nullptr) {
        return {};
    }
    return {saved.bytes, saved.bytes + saved.size};
}

// The orientation libexif would read, told from the block's first directory where that is plain:
// a whole directory with no orientation tag, or one tag of one number; a tag saying 1, or a block
// whose structure CameraData drops, reads as 1 whatever else the block holds. Anything unusual is
// left to libexif.
std::optional<int> PlainOrientation(std::span<const std::uint8_t> app1) {
    if (app1.size() < sizeof kExifHeader + 8 ||
        std::memcmp(app1.data(), kExifHeader, sizeof kExifHeader) != 0) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> tiff = app1.subspan(sizeof kExifHeader);
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) {
        return std::nullopt;
    }
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
    };
    const auto u32 = [&](std::size_t at) {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    const std::size_t first = u32(4);
    if (first < 8 || first + 2 > tiff.size()) {
        return std::nullopt;
    }
    const std::size_t entries = u16(first);
    // Twelve bytes an entry: a directory at 8 with 10 entries needs 8 + 2 + 120 = 130 bytes. After
    // this check the loop can read its entries without further bounds.
    if (first + 2 + entries * 12 > tiff.size()) {
        return std::nullopt;
    }
    constexpr std::uint32_t kOrientationTag = 0x0112;
    constexpr std::uint32_t kShort = 3;
    constexpr std::uint32_t kLong = 4;
    int found = 0;
    std::uint32_t value = 1;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = first + 2 + i * 12;
        if (u16(entry) != kOrientationTag) {
            continue;
        }
        const std::uint32_t type = u16(entry + 2);
        if (++found > 1 || u32(entry + 4) != 1 || (type != kShort && type != kLong)) {
            return std::nullopt;
        }
        // A SHORT fills the first two bytes of the four-byte value field in either byte order, so
        // both types are read from the same place.
        value = type == kShort ? u16(entry + 8) : u32(entry + 8);
    }
    if (value < 2 || value > 8) {
        return 1;
    }
    return CheckExifStructure(tiff) == ExifStructure::Sound ? static_cast<int>(value) : 1;
}

} // namespace

int OrientationOf(std::span<const std::uint8_t> app1) {
    if (app1.empty()) {
        return 1;
    }
    if (const std::optional<int> plain = PlainOrientation(app1)) {
        return *plain;
    }
    return CameraData(app1).Orientation();
}

// A missing header, or a load that yields no entries, leaves the object empty with no drop reason;
// Dropped() is true only for the cases that go through Drop.
CameraData::CameraData(std::span<const std::uint8_t> app1) {
    if (app1.size() <= sizeof kExifHeader || std::memcmp(app1.data(), kExifHeader, sizeof kExifHeader) != 0) {
        return;
    }
    switch (CheckExifStructure(app1.subspan(sizeof kExifHeader))) {
    case ExifStructure::Sound:
        break;
    case ExifStructure::ClaimsTooMuch:
        Drop("leurs entrées annoncent plus d'octets que leur segment n'en contient");
        return;
    case ExifStructure::DirectoriesRepeat:
        Drop("leurs répertoires se répètent");
        return;
    }
    const BudgetScope scope(budget_);
    memory_ = Libexif().exif_mem_new(Allocate, Reallocate, Release);
    data_ = memory_ != nullptr ? Libexif().exif_data_new_mem(memory_) : nullptr;
    if (data_ == nullptr) {
        Drop(std::string(kOutOfMemoryText) + " pour les lire");
        return;
    }
    // Copy what is there as it is: no tag dropped for being unknown, none added or "fixed", the
    // maker's notes kept as their bytes.
    Libexif().exif_data_unset_option(data_, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    Libexif().exif_data_unset_option(data_, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    Libexif().exif_data_set_option(data_, EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    Libexif().exif_data_load_data(data_, app1.data(), static_cast<unsigned>(app1.size()));
    // Tested before the entries are counted, as a load cut short by a refusal may still have left
    // some.
    if (budget_.exceeded) {
        Drop("elles demanderaient plus de " + std::to_string(kCameraDataMemory >> 20) + " Mo de mémoire");
        return;
    }
    unsigned int entries = 0;
    for (ExifContent* content : data_->ifd) {
        entries += content->count;
    }
    if (entries == 0) {
        // Nothing readable: no empty block is written for it.
        Libexif().exif_data_unref(data_);
        data_ = nullptr;
    }
}

CameraData::~CameraData() {
    if (data_ != nullptr) {
        Libexif().exif_data_unref(data_);
    }
    if (memory_ != nullptr) {
        Libexif().exif_mem_unref(memory_);
    }
}

// Frees the data so that Empty() turns true; memory_ waits for the destructor. The reason must not
// be empty, since Dropped() is told from it.
void CameraData::Drop(std::string reason) {
    if (data_ != nullptr) {
        Libexif().exif_data_unref(data_);
        data_ = nullptr;
    }
    dropReason_ = std::move(reason);
}

int CameraData::Orientation() const {
    if (data_ == nullptr) {
        return 1;
    }
    const std::optional<unsigned> value = ReadNumber(data_, EXIF_IFD_0, EXIF_TAG_ORIENTATION);
    return value && *value >= 1 && *value <= 8 ? static_cast<int>(*value) : 1;
}

// The edits come before the save, and the size is judged on the saved bytes. A save that was
// refused memory may be incomplete, so the budget is checked before the block is returned.
std::vector<std::uint8_t> CameraData::ForWebVersion(const WebCameraChanges& changes) {
    if (data_ == nullptr) {
        return {};
    }
    const BudgetScope scope(budget_);
    RemoveAll(data_->ifd[EXIF_IFD_GPS]);
    RemoveAll(data_->ifd[EXIF_IFD_1]); // describes the thumbnail only
    // The thumbnail's bytes hang from ExifData itself, apart from IFD1's entries. Pointer and size
    // are cleared so that neither the save nor exif_data_unref uses the freed memory.
    Libexif().exif_mem_free(memory_, data_->data);
    data_->data = nullptr;
    data_->size = 0;
    if (changes.upright) {
        SetNumber(data_, EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1);
    }
    SetNumber(data_, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, static_cast<unsigned>(changes.width));
    SetNumber(data_, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, static_cast<unsigned>(changes.height));
    if (changes.srgb) {
        SetNumber(data_, EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE, 1);
    }
    std::vector<std::uint8_t> block = Save(data_, memory_);
    // For example, a block of 70000 bytes with 10000 of maker's notes is saved again at about
    // 60000 and fits; without such notes it keeps its size and is dropped below.
    if (block.size() > kMaxSegmentData) {
        if (ExifEntry* notes = FindEntry(data_, EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE)) {
            Libexif().exif_content_remove_entry(data_->ifd[EXIF_IFD_EXIF], notes);
            block = Save(data_, memory_);
        }
    }
    if (budget_.exceeded) {
        Drop("elles demanderaient plus de " + std::to_string(kCameraDataMemory >> 20) + " Mo de mémoire");
        return {};
    }
    if (block.size() > kMaxSegmentData) {
        Drop("elles restent trop grandes pour un fichier JPEG (" + std::to_string(block.size()) + " octets)");
        return {};
    }
    return block;
}

} // namespace varnelio
