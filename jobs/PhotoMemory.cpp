/*
 * Opens the photo as its conversion would and asks for an estimate.
 */
#include "PhotoMemory.h"

#include "BatchJob.h"
#include "PhotoConversion.h"
#include "PhotoSource.h"

namespace varnelio {

std::int64_t EstimatePhotoMemory(const BatchJob& job, const JobSettings& settings) {
    const PhotoFormat* format = FindPhotoFormat(settings.formats, job.photo);
    if (format == nullptr) {
        return 0;
    }
    try {
        const PhotoSource source = OpenPhoto(job);
        return EstimateConversionBytes(source.file.get(), *format, JobConversionSettings(settings, 1));
    } catch (const std::exception&) {
        // Zero bytes always fit the memory gate, so an unreadable photo goes on to its conversion
        // without waiting.
        return 0;
    }
}

} // namespace varnelio
