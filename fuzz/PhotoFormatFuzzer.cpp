// A file read through the row of the batch's table of photo formats its first bytes name, as the
// batch reads it: the first bytes checked, the frame from the headers, then a reader keeping the
// metadata and the gain map, every row and the end.

#include "formats/BatchPhotoFormats.h"
#include "fuzz/FuzzCaps.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileStreams.h"

#include <cstdio>
#include <vector>

namespace {

// Pictures past the fuzzing cap, or readers holding much, are refused as the memory check would.
constexpr std::int64_t kMaxFuzzDecoderBytes = std::int64_t{64} << 20;

void Read(std::FILE* file, bool reduced) {
    using namespace varnelio;
    const FileHead head = ReadStreamHead(file, kPhotoHeadBytes);
    const PhotoFormat* named = FindPhotoFormatOfContent(BatchPhotoFormats(), head.bytes, "");
    if (named == nullptr) {
        return;
    }
    const PhotoFormat& format = *named;
    format.checkHead(head.bytes, head.size);
    format.readFrame(file);
    ReadStreamHead(file, 0); // back to the start
    PhotoReadOptions options;
    options.keepMetadata = true;
    options.keepGainMap = true;
    options.reducedForLongSide = reduced ? 16 : 0;
    options.check = [](const PhotoFrame& frame) {
        if (!fuzz::SmallEnough(frame.width, frame.height) || frame.decoderBytes > kMaxFuzzDecoderBytes) {
            throw Exception("too large to fuzz");
        }
    };
    const auto reader = format.open(file, options);
    const TSize size = reader->RowSize();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size.Width) * 3);
    std::uint8_t* rows[1] = {row.data()};
    for (int y = 0; y < size.Height; ++y) {
        reader->ReadRows(rows, 1);
    }
    reader->Finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    bytes.reserve(1); // fmemopen needs a buffer even for no bytes
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr) {
        return 0;
    }
    try {
        Read(file, size % 2 == 1);
    } catch (const varnelio::Exception&) {
    }
    std::fclose(file);
    return 0;
}
