/*
 * Estimates the memory a photo's conversion needs from its format and the batch's settings, or
 * returns 0 when no batch format matches the photo.
 */
#include "PhotoMemory.h"

#include "BatchJob.h"
#include "PhotoConversion.h"
#include "PhotoFormats.h"

namespace varnelio {

std::int64_t EstimatePhotoMemory(const std::string& photo, const BatchOptions& options) {
    const PhotoFormat* format = FindBatchPhotoFormat(photo);
    if (format == nullptr) {
        return 0;
    }
    const PhotoFinishing finishing(options.photo);
    return EstimateConversionBytes(photo, *format, BatchConversionSettings(options, 1, finishing));
}

} // namespace varnelio
