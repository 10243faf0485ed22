/*
 * Opens the photo, settles its format from its content and asks the conversion for its estimate; a
 * std::exception on the way ends here as 0.
 */
#include "jobs/PhotoMemory.h"

#include "jobs/BatchJob.h"
#include "jobs/PhotoSource.h"
#include "pipeline/PhotoConversion.h"

namespace varnelio {

std::int64_t EstimatePhotoMemory(const BatchJob& job, const JobSettings& settings) {
    try {
        const PhotoSource source = OpenPhoto(job);
        const PhotoFormat& format = ContentFormat(source, job.photo, settings);
        return EstimateConversionBytes(source.file.get(), format, settings);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace varnelio
