#include "formats/HeifSourceReader.h"

namespace varnelio {

HeifSourceReader::HeifSourceReader(const ByteSource& source) : source_(source) {
    reader_.reader_api_version = 1;
    reader_.get_position = Position;
    reader_.read = Read;
    reader_.seek = Seek;
    reader_.wait_for_file_size = WaitForFileSize;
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
    reader.position_ += size;
    return 0;
}

int HeifSourceReader::Seek(std::int64_t position, void* self) {
    auto& reader = *static_cast<HeifSourceReader*>(self);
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

} // namespace varnelio
