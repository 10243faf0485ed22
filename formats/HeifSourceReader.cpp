/*
 * Lets libheif pull bytes from a ByteSource through C callbacks. ReadInto hands libheif the
 * callback table together with this object, which comes back as `self`. Seek and Read share
 * position_, while WaitForFileSize and RequestRange answer from the source's size alone and leave
 * the position as it is.
 */
#include "formats/HeifSourceReader.h"

#include <algorithm>

namespace varnelio {

HeifSourceReader::HeifSourceReader(const ByteSource& source) : source_(source) {
    // The second version of the interface, for its ranges: with the first, libheif takes the file
    // for endless and follows a top-level box's size past its end, where it aborts the process.
    reader_.reader_api_version = 2;
    reader_.get_position = Position;
    reader_.read = Read;
    reader_.seek = Seek;
    reader_.wait_for_file_size = WaitForFileSize;
    reader_.request_range = RequestRange;
    // Nothing is fetched ahead, so there is nothing to preload or release, and RequestRange leaves
    // its result's error message null, so there is no text to free.
    reader_.preload_range_hint = [](std::uint64_t, std::uint64_t, void*) {};
    reader_.release_file_range = [](std::uint64_t, std::uint64_t, void*) {};
    reader_.release_error_msg = [](const char*) {};
}

heif_error HeifSourceReader::ReadInto(heif_context* context) {
    position_ = 0;
    return Libheif().heif_context_read_from_reader(context, &reader_, this, nullptr);
}

std::int64_t HeifSourceReader::Position(void* self) {
    return static_cast<std::int64_t>(static_cast<HeifSourceReader*>(self)->position_);
}

int HeifSourceReader::Read(void* data, std::size_t size, void* self) {
    auto& reader = *static_cast<HeifSourceReader*>(self);
    if (!reader.source_.Read(reader.position_, {static_cast<std::uint8_t*>(data), size})) {
        return 1;
    }
    // Moves only after a successful read; a failed one leaves the position where it was.
    reader.position_ += size;
    return 0;
}

int HeifSourceReader::Seek(std::int64_t position, void* self) {
    auto& reader = *static_cast<HeifSourceReader*>(self);
    // The end itself is a valid position: in a 1000-byte file, 1000 is accepted and 1001 refused.
    if (position < 0 || static_cast<std::uint64_t>(position) > reader.source_.Size()) {
        return 1;
    }
    reader.position_ = static_cast<std::uint64_t>(position);
    return 0;
}

heif_reader_grow_status HeifSourceReader::WaitForFileSize(std::int64_t size, void* self) {
    const auto& reader = *static_cast<HeifSourceReader*>(self);
    return size >= 0 && static_cast<std::uint64_t>(size) <= reader.source_.Size()
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

heif_reader_range_request_result HeifSourceReader::RequestRange(std::uint64_t, std::uint64_t end,
                                                                void* self) {
    const std::uint64_t size = static_cast<HeifSourceReader*>(self)->source_.Size();
    heif_reader_range_request_result result{};
    result.status =
        end <= size ? heif_reader_grow_status_size_reached : heif_reader_grow_status_size_beyond_eof;
    // A request that runs past the file is cut to it: with 1000 bytes, an end of 1200 gives
    // beyond_eof and range_end 1000.
    result.range_end = std::min(end, size);
    return result;
}

} // namespace varnelio
