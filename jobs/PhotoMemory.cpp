#include "PhotoMemory.h"

#include "BatchJob.h"
#include "PhotoConversion.h"
#include "PhotoFormats.h"
#include "PhotoSource.h"

namespace varnelio {

std::int64_t EstimatePhotoMemory(const BatchJob& job, const BatchOptions& options) {
    const PhotoFormat* format = FindBatchPhotoFormat(job.photo);
    if (format == nullptr) {
        return 0;
    }
    try {
        const PhotoSource source = OpenPhoto(job);
        const PhotoFinishing finishing(options.photo);
        return EstimateConversionBytes(source.file.get(), *format,
                                       BatchConversionSettings(options, 1, finishing));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace varnelio
