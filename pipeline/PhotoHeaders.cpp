/*
 * Gets a photo's stored size and metadata without keeping its pixels. The head is checked first,
 * then the format's own header reading is used where it has one. Otherwise a reader is opened, and
 * its rows are decoded and dropped when the metadata may come after them.
 */
#include "pipeline/PhotoHeaders.h"

#include "pipeline/ConversionMemory.h"
#include "resample/RowBatches.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace varnelio {

PhotoHeaders ReadPhotoHeaders(std::FILE* file, const PhotoFormat& format) {
    CheckPhotoHead(file, format);
    if (format.readHeaders != nullptr) {
        return format.readHeaders(file);
    }
    PhotoReadOptions options;
    options.keepMetadata = true;
    options.check = [](const PhotoFrame& frame) { RequireConversionMemory(StreamedReadingBytes(frame)); };
    const std::unique_ptr<PhotoReader> reader = format.open(file, options);
    PhotoHeaders headers{reader->StoredSize(), {}};
    if (!reader->MetadataBeforeRows()) {
        const TSize rows = reader->RowSize();
        // Each batch overwrites the last: at 3 bytes a pixel, a 4000 pixel row takes 12000 bytes,
        // whatever the photo's height.
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(rows.Width) * 3 * kRowBatch);
        std::uint8_t* batch[kRowBatch];
        for (int i = 0; i < kRowBatch; ++i) {
            batch[i] = scratch.data() + static_cast<std::size_t>(rows.Width) * 3 * i;
        }
        for (int first = 0; first < rows.Height; first += kRowBatch) {
            reader->ReadRows(batch, std::min(kRowBatch, rows.Height - first));
        }
        reader->Finish();
    }
    headers.metadata = reader->Metadata();
    return headers;
}

} // namespace varnelio
