#include "formats/PngChunkFilter.h"

#include "pipeline/PhotoReader.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace varnelio {

namespace {

// The ancillary chunks the reader uses: transparency and the colours described by numbers.
constexpr const char* kUsed[] = {"tRNS", "gAMA", "cHRM", "sRGB"};

} // namespace

bool PngChunkFilter::Keeps(const std::uint8_t* type, std::uint32_t length) const {
    // A critical chunk (its first letter upper case) is the picture's: libpng reads it, or refuses
    // the file for not knowing it.
    if ((type[0] & 0x20) == 0) {
        return true;
    }
    const auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (std::any_of(std::begin(kUsed), std::end(kUsed), is)) {
        return true;
    }
    if (is("iCCP")) {
        return keepMetadata_ && length <= static_cast<std::uint64_t>(kMaxIccProfileBytes);
    }
    if (is("eXIf")) {
        return keepMetadata_ && length <= static_cast<std::uint64_t>(kMaxExifBytes);
    }
    return false;
}

bool PngChunkFilter::IsMetadata(const std::uint8_t* type) {
    return std::memcmp(type, "iCCP", 4) == 0 || std::memcmp(type, "eXIf", 4) == 0;
}

bool PngChunkFilter::NextChunk() {
    for (;;) {
        const std::size_t got = std::fread(header_, 1, sizeof header_, file_);
        if (got < sizeof header_) {
            // A header cut short is handed out as it is: libpng says the file is truncated.
            headerAt_ = sizeof header_ - got;
            std::memmove(header_ + headerAt_, header_, got);
            chunkLeft_ = 0;
            return got > 0;
        }
        const std::uint32_t length = std::uint32_t{header_[0]} << 24 | std::uint32_t{header_[1]} << 16 |
                                     std::uint32_t{header_[2]} << 8 | header_[3];
        // A length PNG cannot have is libpng's to refuse.
        if (length > 0x7fffffffu || Keeps(header_ + 4, length)) {
            headerAt_ = 0;
            chunkLeft_ = std::uint64_t{length} + 4;
            metadataBytes_ += IsMetadata(header_ + 4) ? length : 0;
            return true;
        }
        if (fseeko(file_, static_cast<off_t>(length) + 4, SEEK_CUR) != 0) {
            return false;
        }
    }
}

std::size_t PngChunkFilter::Read(std::uint8_t* data, std::size_t length) {
    std::size_t done = 0;
    if (signatureLeft_ > 0) {
        const std::size_t got = std::fread(data, 1, std::min(length, signatureLeft_), file_);
        signatureLeft_ -= got;
        done += got;
        if (signatureLeft_ > 0) {
            return done;
        }
    }
    while (done < length) {
        if (headerAt_ < sizeof header_) {
            const std::size_t n = std::min(length - done, sizeof header_ - headerAt_);
            std::memcpy(data + done, header_ + headerAt_, n);
            headerAt_ += n;
            done += n;
        } else if (chunkLeft_ > 0) {
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(length - done, chunkLeft_));
            const std::size_t got = std::fread(data + done, 1, wanted, file_);
            chunkLeft_ -= got;
            done += got;
            if (got < wanted) {
                return done;
            }
        } else if (!NextChunk()) {
            return done;
        }
    }
    return done;
}

} // namespace varnelio
