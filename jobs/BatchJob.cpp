#include "BatchJob.h"

#include "BatchPlan.h"
#include "Exceptions.h"
#include "FailureText.h"
#include "FilePaths.h"
#include "FileWriting.h"
#include "PhotoConversion.h"
#include "PhotoSource.h"
#include "SizeReport.h"

#include <algorithm>
#include <filesystem>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

// Writes the finished web version and records what the result line says of it. A picture that
// was turned upright is described upright, as a viewer shows the photo.
void Write(const BatchJob& job, const JobSettings& settings, const PhotoSource& source,
           FileWriteOptions write, const FinishedVersion& web, BatchResult& result) {
    if (settings.keepDates) {
        write.modified = ModificationTime(source, job.photo);
    }
    WriteWebVersion(job, settings, source, web.bytes, write);
    result.afterBytes = static_cast<std::int64_t>(web.bytes.size());
    if (SwapsSides(web.orientation)) {
        std::swap(result.before.Width, result.before.Height);
    }
    result.after = web.size;
    if (settings.reportsQuality) {
        result.quality = web.quality;
    }
    if (settings.output != &JpegOutputFormat()) {
        result.format =
            std::string(settings.output->title) + (settings.encoding.lossless ? " sans perte" : "");
    }
    result.note = web.note;
}

// The photo's format by its name; an unknown one is refused as the picture classes refuse it.
const PhotoFormat& FormatOf(const std::string& photo, const JobSettings& settings) {
    const PhotoFormat* format = FindPhotoFormat(settings.formats, photo);
    if (format == nullptr) {
        const std::string extension = ExtractFileExt(photo);
        throw EInvalidGraphic::UnknownExtension(extension.empty() ? extension : extension.substr(1));
    }
    return *format;
}

} // namespace

BatchResult ConvertPhoto(const BatchJob& job, const JobSettings& settings, int threads) {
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
    // Unless overwriting, an output that appears while the photo is converted is left alone.
    FileWriteOptions write;
    write.existing = settings.overwrite ? ExistingFile::Replace : ExistingFile::Keep;
    try {
        const PhotoFormat& format = FormatOf(job.photo, settings);
        const PhotoSource source = OpenPhoto(job);
        const ConvertedPhoto web =
            ConvertPhoto(source.file.get(), format, JobConversionSettings(settings, threads));
        result.before = web.before;
        result.beforeBytes = web.photoBytes;
        Write(job, settings, source, write, Succeeded(web.versions.front()), result);
        // The window's report under a French interface, whatever locale the C library has; the
        // sizes are those of the line above, each file measured once.
        result.report = SizeReportText(result.before.Width, result.before.Height, settings.longSide,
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
