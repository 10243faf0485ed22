#include "BatchJob.h"

#include "BatchPlan.h"
#include "Exceptions.h"
#include "FailureText.h"
#include "FilePaths.h"
#include "FileWriting.h"
#include "Orientation.h"
#include "PhotoImport.h"
#include "SizeReport.h"
#include "StreamingExport.h"
#include "TPicture.h"

#include <algorithm>
#include <filesystem>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The output folder and the folders above it, made when the batch writes under an output folder.
void MakeOutputFolder(const std::string& output) {
    const fs::path folder = fs::path(output).parent_path();
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) {
        return;
    }
    fs::create_directories(folder, ec);
    if (ec) {
        throw Exception("Impossible de créer le dossier " + folder.string() + " : " + SystemErrorText(ec));
    }
}

// The photo's modification time, for --keep-dates.
std::filesystem::file_time_type ModificationTime(const std::string& photo) {
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(photo, ec);
    if (ec) {
        throw Exception("Impossible de lire la date de " + photo + " : " + SystemErrorText(ec));
    }
    return time;
}

// Writes the finished web version and records what the result line says of it. A picture that
// was turned upright is described upright, as a viewer shows the photo.
void Write(const BatchJob& job, const BatchOptions& options, FileWriteOptions write, const FinishedPhoto& web,
           BatchResult& result) {
    if (options.keepDates) {
        write.modified = ModificationTime(job.photo);
    }
    MakeOutputFolder(job.output);
    WriteFile(job.output, web.jpeg, write);
    result.afterBytes = static_cast<std::int64_t>(web.jpeg.size());
    if (SwapsSides(web.orientation)) {
        std::swap(result.before.Width, result.before.Height);
    }
    result.after = web.size;
    if (options.photo.maxBytes > 0) {
        result.quality = web.quality;
    }
}

} // namespace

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
        const std::string extension = LowerCaseAscii(ExtractFileExt(job.photo));
        if (extension == ".jpg" || extension == ".jpeg") {
            if (FileSizeOf(job.photo) == 0 && IsRegularFile(job.photo)) {
                // What the picture classes say of an empty JPEG when they draw it.
                TPicture picture;
                picture.LoadFromFile(job.photo);
                TBitmap work;
                FlattenPhoto(picture, work);
            }
            ResampledPhoto web =
                ResampleJpegFileStreaming(job.photo, options.longSide, *options.kernel, threads,
                                          ReadOptionsFor(options.photo, options.longSide));
            result.before = web.before;
            result.beforeBytes = web.photoBytes;
            Write(job, options, write,
                  FinishWebVersion(std::move(web.picture), web.exif, web.iccProfile, options.photo,
                                   options.quality),
                  result);
        } else {
            TBitmap work;
            {
                TPicture picture;
                picture.LoadFromFile(job.photo);
                FlattenPhoto(picture, work);
            }
            result.before = {work.Width(), work.Height()};
            result.beforeBytes = FileSizeOf(job.photo);
            if (work.Width() == 0 || work.Height() == 0) {
                throw Exception("la photo est vide (0 x 0 pixels)");
            }
            Write(job, options, write,
                  FinishWebVersion(ResampleToWebSize(work, options.longSide, *options.kernel, threads), {},
                                   {}, options.photo, options.quality),
                  result);
        }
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
