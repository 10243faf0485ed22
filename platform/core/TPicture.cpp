/*
 * Maps file extensions to loaders in one table shared by the whole program, and loads a view's
 * picture through it. Registration appends under a mutex, and lookups take the same mutex. Admits
 * and LoadFromFile both find the entry by extension and show its admission the file's head;
 * LoadFromFile then reads the whole file and passes the bytes to the loader.
 */
#include "platform/core/TPicture.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileBytes.h"
#include "platform/core/FileHead.h"
#include "platform/core/FilePaths.h"

#include <mutex>

namespace varnelio {

namespace {

struct FormatEntry {
    std::string extension;
    TGraphicLoader loader;
    TFileAdmission admission;
};

std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Built on first use, so it exists however early a format is registered. Callers hold TableMutex
// while they go through it.
std::vector<FormatEntry>& FormatTable() {
    static std::vector<FormatEntry> table;
    return table;
}

} // namespace

void TPicture::RegisterFileFormat(std::string_view extension, TGraphicLoader loader,
                                  TFileAdmission admission) {
    const std::lock_guard lock(TableMutex());
    FormatTable().push_back({LowerCaseAscii(extension), std::move(loader), std::move(admission)});
}

namespace {

// Searching backwards lets a later registration of an extension take precedence over an earlier
// one.
const FormatEntry* FindEntry(std::string_view extension) {
    const std::string wanted = LowerCaseAscii(extension);
    const std::lock_guard lock(TableMutex());
    const auto& table = FormatTable();
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->extension == wanted) {
            return &*it;
        }
    }
    return nullptr;
}

} // namespace

const TGraphicLoader* TPicture::FindFileFormat(std::string_view extension) {
    const FormatEntry* entry = FindEntry(extension);
    return entry != nullptr ? &entry->loader : nullptr;
}

std::vector<std::string> TPicture::RegisteredExtensions() {
    const std::lock_guard lock(TableMutex());
    std::vector<std::string> extensions;
    for (const auto& entry : FormatTable()) {
        extensions.push_back(entry.extension);
    }
    return extensions;
}

namespace {

// The extension as the table keys it: without its dot, as written.
std::string ExtensionOf(const std::string& path) {
    std::string extension = ExtractFileExt(path);
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    return extension;
}

} // namespace

bool TPicture::HasFormatFor(const std::string& path) {
    return FindEntry(ExtensionOf(path)) != nullptr;
}

bool TPicture::Admits(const std::string& path) {
    const FormatEntry* entry = FindEntry(ExtensionOf(path));
    if (entry == nullptr) {
        return false;
    }
    try {
        // An entry without an admission accepts on the extension alone: the file is not opened, so
        // even a missing one passes.
        if (entry->admission) {
            const FileHead head = ReadFileHead(path, kFileAdmissionHeadBytes);
            entry->admission(head.bytes, head.size);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TPicture::LoadFromFile(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    const FormatEntry* entry = FindEntry(extension);
    if (entry == nullptr) {
        throw EInvalidGraphic::UnknownExtension(extension);
    }
    // The admission may throw here, which refuses the file before it is read whole.
    if (entry->admission) {
        const FileHead head = ReadFileHead(path, kFileAdmissionHeadBytes);
        entry->admission(head.bytes, head.size);
    }
    // The member is assigned only after reading and decoding succeed; a throw before that keeps
    // the former picture.
    std::unique_ptr<TGraphic> graphic = entry->loader(ReadWholeFile(path));
    graphic_ = std::move(graphic);
}

// A picture of another kind, or none, is replaced by an empty bitmap. The reference lasts until
// the graphic is next replaced or cleared.
TBitmap& TPicture::Bitmap() {
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get())) {
        return *bitmap;
    }
    graphic_ = std::make_unique<TBitmap>();
    return static_cast<TBitmap&>(*graphic_);
}

} // namespace varnelio
