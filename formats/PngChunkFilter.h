#pragma once
// A PNG file as libpng is given it: the picture's own chunks and those the reader uses, every other
// chunk passed over unread (text above all, which libpng would inflate however large); the colour
// profile and the camera data too when they are not kept or exceed what a reader keeps of them.
// What libpng holds of a file's metadata is so bounded before it reads anything.
//
//   PngChunkFilter filter(file, keepMetadata);
//   std::size_t got = filter.Read(buffer, length);   // fewer at the end of the file or on an error

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace varnelio {

class PngChunkFilter {
public:
    PngChunkFilter(std::FILE* file, bool keepMetadata) : file_(file), keepMetadata_(keepMetadata) {}

    std::size_t Read(std::uint8_t* data, std::size_t length);

    // The lengths of the metadata chunks handed out so far (compressed, as stored).
    std::uint64_t MetadataBytes() const { return metadataBytes_; }

private:
    // Reads the next chunk's header, passing over the chunks that are left out; false at the
    // file's end.
    bool NextChunk();
    bool Keeps(const std::uint8_t* type, std::uint32_t length) const;
    static bool IsMetadata(const std::uint8_t* type);

    std::FILE* file_;
    bool keepMetadata_;
    std::size_t signatureLeft_ = 8;
    std::uint8_t header_[8] = {};
    std::size_t headerAt_ = 8;    // of the header being handed out; 8 when it is all handed out
    std::uint64_t chunkLeft_ = 0; // the kept chunk's data and checksum still to hand out
    std::uint64_t metadataBytes_ = 0;
};

} // namespace varnelio
