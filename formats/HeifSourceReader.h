#pragma once
// libheif's reader (heif_reader) over a file's bytes read where they lie (ByteSource.h): libheif
// reads the boxes and the items' data it needs, not the whole file.
//
//   HeifSourceReader reader(source);             // outlives the context
//   heif_error error = reader.ReadInto(context);

#include "formats/HeifLibrary.h"
#include "ultrahdr/ByteSource.h"

#include <cstdint>

namespace varnelio {

class HeifSourceReader {
public:
    // `source` must outlive the reader, which must outlive every context it read.
    explicit HeifSourceReader(const ByteSource& source);
    HeifSourceReader(const HeifSourceReader&) = delete;
    HeifSourceReader& operator=(const HeifSourceReader&) = delete;

    heif_error ReadInto(heif_context* context);

private:
    static std::int64_t Position(void* self);
    static int Read(void* data, std::size_t size, void* self);
    static int Seek(std::int64_t position, void* self);
    static heif_reader_grow_status WaitForFileSize(std::int64_t size, void* self);
    static heif_reader_range_request_result RequestRange(std::uint64_t start, std::uint64_t end, void* self);

    const ByteSource& source_;
    heif_reader reader_{};
    std::uint64_t position_ = 0;
};

} // namespace varnelio
