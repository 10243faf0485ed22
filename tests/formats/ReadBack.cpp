/*
 * Drives a format's reader the way the tests need it: head check, open, rows, Finish, then
 * metadata. The overload taking bytes wraps them in a memory stream and hands over to the one
 * taking a file. ReadFailure and ReadRefused run the same path and turn a thrown Exception into
 * values to compare.
 */
#include "tests/formats/ReadBack.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileStreams.h"

#include <cstdio>
#include <memory>

namespace varnelio::test {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

} // namespace

ReadBack ReadThrough(const PhotoFormat& format, std::vector<std::uint8_t> bytes,
                     const PhotoReadOptions& options) {
    if (bytes.empty()) {
        bytes.reserve(1); // fmemopen needs a buffer even for no bytes
    }
    // The stream uses the buffer of bytes without copying it, so bytes must live until the file is
    // closed.
    const std::unique_ptr<std::FILE, FileCloser> file(fmemopen(bytes.data(), bytes.size(), "rb"));
    return ReadThrough(format, file.get(), options);
}

ReadBack ReadThrough(const PhotoFormat& format, std::FILE* file, const PhotoReadOptions& options) {
    const FileHead head = ReadStreamHead(file, kPhotoHeadBytes);
    format.checkHead(head.bytes, head.size);
    const std::unique_ptr<PhotoReader> reader = format.open(file, options);
    ReadBack picture;
    picture.stored = reader->StoredSize();
    picture.rows = reader->RowSize();
    // Rows are packed at three bytes a pixel without padding, as At expects.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.rows.Width) * 3;
    picture.pixels.resize(rowBytes * static_cast<std::size_t>(picture.rows.Height));
    for (int y = 0; y < picture.rows.Height; ++y) {
        std::uint8_t* row = picture.pixels.data() + rowBytes * static_cast<std::size_t>(y);
        reader->ReadRows(&row, 1);
    }
    // Metadata may follow the pixels in the file, so it is asked for only after Finish.
    reader->Finish();
    picture.metadata = reader->Metadata();
    return picture;
}

std::string ReadFailure(const PhotoFormat& format, std::vector<std::uint8_t> bytes,
                        const PhotoReadOptions& options) {
    try {
        // Only Exception is turned into a message; anything else thrown passes through to the
        // test.
        ReadThrough(format, std::move(bytes), options);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

ReadRefusal ReadRefused(const PhotoFormat& format, std::vector<std::uint8_t> bytes) {
    try {
        ReadThrough(format, std::move(bytes), {});
    } catch (const Exception& e) {
        return {e.Message(), e.LibraryReason()};
    }
    return {};
}

} // namespace varnelio::test
