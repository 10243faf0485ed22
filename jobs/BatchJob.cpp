#include "BatchJob.h"

#include "BatchPlan.h"
#include "Exceptions.h"
#include "FailureText.h"
#include "FilePaths.h"
#include "FileWriting.h"
#include "Orientation.h"
#include "PhotoConversion.h"
#include "PhotoFormats.h"
#include "PhotoSource.h"
#include "SizeReport.h"

#include <algorithm>
#include <filesystem>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

// Writes the finished web version and records what the result line says of it. A picture that
// was turned upright is described upright, as a viewer shows the photo.
void Write(const BatchJob& job, const BatchOptions& options, const PhotoSource& source,
           FileWriteOptions write, const FinishedVersion& web, BatchResult& result) {
    if (options.keepDates) {
        write.modified = ModificationTime(source, job.photo);
    }
    WriteWebVersion(job, options, source, web.bytes, write);
    result.afterBytes = static_cast<std::int64_t>(web.bytes.size());
    if (SwapsSides(web.orientation)) {
        std::swap(result.before.Width, result.before.Height);
    }
    result.after = web.size;
    if (options.photo.maxBytes > 0) {
        result.quality = web.quality;
    }
}

// The photo's format by its name; an unknown one is refused as the picture classes refuse it.
const PhotoFormat& FormatOf(const std::string& photo) {
    const PhotoFormat* format = FindBatchPhotoFormat(photo);
    if (format == nullptr) {
        const std::string extension = ExtractFileExt(photo);
        throw EInvalidGraphic::UnknownExtension(extension.empty() ? extension : extension.substr(1));
    }
    return *format;
}

} // namespace

ConversionSettings BatchConversionSettings(const BatchOptions& options, int threads,
                                           const Finishing& finishing) {
    ConversionSettings settings;
    settings.longSides = {options.longSide};
    settings.quality = options.quality;
    settings.kernel = options.kernel;
    settings.threads = threads;
    settings.fast = options.photo.fast;
    settings.encoding.optimize = options.photo.optimize;
    settings.encoding.progressive = options.photo.progressive;
    settings.finishing = &finishing;
    return settings;
}

BatchResult ConvertPhoto(const BatchJob& job, const BatchOptions& options, int threads) {
    BatchResult result;
    if (!job.failure.empty()) {
        result.message = job.failure;
        return result;
    }
    if (!job.skipReason.empty()) {
        result.status = BatchStatus::Skipped;
        result.message = job.skipReason;
        return result;
    }
    // Without --overwrite, an output that appears while the photo is converted is left alone.
    FileWriteOptions write;
    write.existing = options.overwrite ? ExistingFile::Replace : ExistingFile::Keep;
    try {
        const PhotoFinishing finishing(options.photo);
        const PhotoFormat& format = FormatOf(job.photo);
        const PhotoSource source = OpenPhoto(job);
        const ConvertedPhoto web =
            ConvertPhoto(source.file.get(), format, BatchConversionSettings(options, threads, finishing));
        result.before = web.before;
        result.beforeBytes = web.photoBytes;
        Write(job, options, source, write, Succeeded(web.versions.front()), result);
        // The window's report under a French interface, whatever locale the C library has; the
        // sizes are those of the line above, each file measured once.
        result.report = SizeReportText(result.before.Width, result.before.Height, options.longSide,
                                       result.beforeBytes, result.afterBytes, ",");
        std::replace(result.report.begin(), result.report.end(), '\r', '\n');
        result.report += '\n';
        result.status = BatchStatus::Converted;
    } catch (const EFileExists&) {
        result.status = BatchStatus::Skipped;
        result.message = OutputExistsReason(job.output);
    } catch (...) {
        result.message = CurrentFailureText();
    }
    return result;
}

} // namespace varnelio
