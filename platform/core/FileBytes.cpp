#include "FileBytes.h"

#include "Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

// Beyond this a "file" is not a photo (a device, an endless pipe).
constexpr std::size_t kMaxFileBytes = std::size_t{4} << 30;

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string TemporaryNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%08x%04x.tmp", seed, counter.fetch_add(1) & 0xFFFFu);
    return path + suffix;
}

} // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        throw EFOpenError(path);
    }
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw EFOpenError(path);
    }
    std::vector<std::uint8_t> bytes;
    const auto expected = fs::file_size(path, ec);
    if (!ec && expected < kMaxFileBytes) {
        bytes.reserve(static_cast<std::size_t>(expected));
    }
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        if (got > 0) {
            if (bytes.size() + got > kMaxFileBytes) {
                throw EReadError();
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        if (got < sizeof chunk) {
            if (std::ferror(file.get())) {
                throw EReadError();
            }
            break;
        }
    }
    return bytes;
}

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    const fs::file_status existing = fs::status(path, ec);
    const bool exists = !ec && fs::exists(existing);
    if (exists) {
        // The destination must be a file we may write, as when it is opened for writing directly.
        FilePtr probe(fs::is_directory(existing) ? nullptr : std::fopen(path.c_str(), "r+b"));
        if (!probe) {
            throw EFCreateError(path);
        }
    }

    std::string temporary;
    FilePtr file;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temporary = TemporaryNameBeside(path);
        errno = 0;
        file.reset(std::fopen(temporary.c_str(), "wbx"));
        if (!file && errno != EEXIST) {
            break;
        }
    }
    if (!file) {
        throw EFCreateError(path);
    }

    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    written = (std::fflush(file.get()) == 0) && written;
    written = (std::fclose(file.release()) == 0) && written;
    if (!written) {
        fs::remove(temporary, ec);
        throw EWriteError();
    }
    if (exists) {
        fs::permissions(temporary, existing.permissions(), ec);
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw EFCreateError(path);
    }
}

} // namespace varnelio
