#include "jobs/JobConversion.h"

#include "jobs/ConversionWorkers.h"
#include "jobs/FailureText.h"
#include "jobs/PhotoSource.h"
#include "pipeline/PhotoConversion.h"
#include "pipeline/SizeReport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileOpening.h"
#include "platform/core/FilePaths.h"
#include "platform/core/FileStreams.h"
#include "platform/core/FileWriting.h"

#include <algorithm>
#include <filesystem>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

// The window's report under a French interface, whatever locale the C library has; the sizes are
// those of the result line, each file measured once.
std::string ReportText(const BatchResult& photo, TSize after, std::int64_t afterBytes) {
    std::string report = SizeReportText(photo.before, after, photo.beforeBytes, afterBytes, ",");
    std::replace(report.begin(), report.end(), '\r', '\n');
    return report + '\n';
}

// Writes one finished version and records what its result line says of it.
VersionResult Store(const BatchJob& job, const PlannedVersion& planned, const JobSettings& settings,
                    const PhotoSource& source, const FileWriteOptions& write,
                    const ConvertedVersion& converted, const BatchResult& photo) {
    VersionResult result;
    result.size = planned.size;
    result.output = planned.output;
    try {
        const FinishedVersion& web = Succeeded(converted);
        WriteWebVersion(job, planned.output, settings, source, web.bytes, write);
        result.afterBytes = static_cast<std::int64_t>(web.bytes.size());
        result.after = web.size;
        if (settings.SearchesQuality()) {
            result.quality = web.quality;
            result.distance = web.distance;
        }
        result.note = web.note;
        result.notEnlarged = converted.notEnlarged;
        result.report = ReportText(photo, web.size, result.afterBytes);
        result.status = BatchStatus::Converted;
    } catch (const EFileExists&) {
        result.status = BatchStatus::Skipped;
        result.message = OutputExistsReason(planned.output);
    } catch (...) {
        FailureWords failure = CurrentFailure();
        result.message = std::move(failure.message);
        result.libraryMessage = std::move(failure.libraryReason);
    }
    return result;
}

// A version whose output is kept; its size is read from the file's headers when its format is one
// the settings read, for the photo's srcset.
VersionResult AlreadyThere(const PlannedVersion& planned, const JobSettings& settings) {
    VersionResult result;
    result.size = planned.size;
    result.output = planned.output;
    result.status = BatchStatus::Skipped;
    result.message = OutputExistsReason(planned.output);
    if (const PhotoFormat* format = FindPhotoFormat(settings.formats, planned.output)) {
        try {
            const FileStream file = OpenRegularFileStream(planned.output);
            const PhotoFrame frame = format->readFrame(file.get());
            result.after = {frame.width, frame.height};
            result.afterBytes = StreamSize(file.get());
        } catch (const std::exception&) {
            // Described without a size.
        }
    }
    return result;
}

// A picture that was turned upright is described upright, as a viewer shows the photo.
void DescribeUpright(const ConvertedPhoto& web, BatchResult& result) {
    for (const ConvertedVersion& version : web.versions) {
        if (!version.failure) {
            if (SwapsSides(version.orientation)) {
                std::swap(result.before.Width, result.before.Height);
            }
            return;
        }
    }
}

// With one version the photo is that version; with several, it failed when one failed, and was
// converted when one was made.
void Summarise(BatchResult& result) {
    if (result.versions.size() == 1) {
        result.status = result.versions.front().status;
        result.message = result.versions.front().message;
        result.libraryMessage = result.versions.front().libraryMessage;
        return;
    }
    const auto any = [&](BatchStatus status) {
        return std::any_of(result.versions.begin(), result.versions.end(),
                           [&](const VersionResult& v) { return v.status == status; });
    };
    if (any(BatchStatus::Failed)) {
        result.status = BatchStatus::Failed;
        result.message = "une de ses versions a échoué";
    } else {
        result.status = any(BatchStatus::Converted) ? BatchStatus::Converted : BatchStatus::Skipped;
    }
}

} // namespace

BatchResult ConvertJob(const BatchJob& job, const JobSettings& settings, int threads) {
    BatchResult result;
    if (!job.failure.empty()) {
        result.message = job.failure;
        return result;
    }
    if (!job.skipReason.empty()) {
        result.status = BatchStatus::Skipped;
        result.message = job.skipReason;
        if (job.versions.size() > 1 && std::all_of(job.versions.begin(), job.versions.end(),
                                                   [](const PlannedVersion& v) { return v.present; })) {
            for (const PlannedVersion& planned : job.versions) {
                result.versions.push_back(AlreadyThere(planned, settings));
            }
        }
        return result;
    }
    // Unless overwriting, an output that appears while the photo is converted is left alone.
    FileWriteOptions write;
    write.existing = settings.overwrite ? ExistingFile::Replace : ExistingFile::Keep;
    write.markAsWebVersion = true;
    try {
        const PhotoSource source = OpenPhoto(job);
        if (settings.keepDates) {
            write.modified = ModificationTime(source, job.photo);
        }
        // The versions still to make, from one reading of the photo.
        ConversionOptions conversion = settings;
        conversion.sizes.clear();
        for (const PlannedVersion& planned : job.versions) {
            if (!planned.present) {
                conversion.sizes.push_back(planned.size);
            }
        }
        // The photo is read and converted in a worker where there are some: this process opens it
        // and writes what comes back.
        const ConvertedPhoto web =
            settings.workers != nullptr
                ? settings.workers->Convert(source.file.get(), job.photo, conversion, settings.formats,
                                            threads)
                : ConvertPhoto(source.file.get(), ContentFormat(source, job.photo, settings), conversion,
                               threads);
        result.before = web.before;
        result.beforeBytes = web.photoBytes;
        DescribeUpright(web, result);
        if (settings.format != &JpegOutputFormat()) {
            result.format = std::string(settings.format->title) + (settings.lossless ? " sans perte" : "");
        }
        std::size_t made = 0;
        for (const PlannedVersion& planned : job.versions) {
            result.versions.push_back(planned.present ? AlreadyThere(planned, settings)
                                                      : Store(job, planned, settings, source, write,
                                                              web.versions.at(made++), result));
        }
        Summarise(result);
    } catch (...) {
        FailureWords failure = CurrentFailure();
        result.message = std::move(failure.message);
        result.libraryMessage = std::move(failure.libraryReason);
    }
    return result;
}

} // namespace varnelio
