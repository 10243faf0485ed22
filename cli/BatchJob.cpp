#include "BatchJob.h"

#include "Exceptions.h"
#include "FailureText.h"
#include "FileBytes.h"
#include "FilePaths.h"
#include "PhotoImport.h"
#include "SizeReport.h"
#include "StreamingExport.h"
#include "TPicture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

std::int64_t SizeOnDisk(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

// Two names for one file (same path, or links to one file).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ea;
    std::error_code eb;
    if (fs::weakly_canonical(a, ea) == fs::weakly_canonical(b, eb) && !ea && !eb) {
        return true;
    }
    return fs::equivalent(a, b, ea) && !ea;
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

std::string WebOutputPath(const std::string& photo, const std::string& outputDir, const std::string& suffix) {
    const std::string web = ChangeFileExt(photo, suffix + ".jpg");
    if (outputDir.empty()) {
        return web;
    }
    return (fs::path(outputDir) / fs::path(web).filename()).string();
}

std::vector<BatchJob> PlanBatch(const BatchOptions& options) {
    std::vector<BatchJob> jobs;
    std::map<std::string, std::string> writers; // canonical output -> photo writing it
    for (const std::string& photo : options.photos) {
        BatchJob job{photo, WebOutputPath(photo, options.outputDir, options.suffix), {}};
        std::error_code ec;
        const std::string key = fs::weakly_canonical(job.output, ec).string();
        if (const auto it = writers.find(key); it != writers.end()) {
            job.skipReason = job.output + " est déjà la version web de " + it->second;
        } else {
            for (const std::string& other : options.photos) {
                if (SameFile(job.output, other)) {
                    job.skipReason = job.output + " est l'une des photos";
                    break;
                }
            }
            if (job.skipReason.empty() && !options.overwrite && fs::exists(job.output, ec)) {
                job.skipReason = job.output + " existe déjà (--overwrite pour la remplacer)";
            }
            writers.emplace(key, photo);
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

BatchResult ConvertPhoto(const BatchJob& job, const BatchOptions& options, int threads) {
    BatchResult result;
    if (!job.skipReason.empty()) {
        result.status = BatchStatus::Skipped;
        result.message = job.skipReason;
        return result;
    }
    try {
        const std::string extension = LowerCaseAscii(ExtractFileExt(job.photo));
        if (extension == ".jpg" || extension == ".jpeg") {
            result.beforeBytes = SizeOnDisk(job.photo);
            if (result.beforeBytes == 0 && IsRegularFile(job.photo)) {
                // What the picture classes say of an empty JPEG when they draw it.
                TPicture picture;
                picture.LoadFromFile(job.photo);
                TBitmap work;
                FlattenPhoto(picture, work);
            }
            const StreamedPhoto web = ConvertJpegFileStreaming(job.photo, options.longSide, options.quality,
                                                               *options.kernel, threads);
            result.before = web.before;
            result.after = web.after;
            WriteFileReplacing(job.output, web.jpeg);
        } else {
            TBitmap work;
            {
                TPicture picture;
                picture.LoadFromFile(job.photo);
                FlattenPhoto(picture, work);
            }
            result.before = {work.Width(), work.Height()};
            result.beforeBytes = SizeOnDisk(job.photo);
            if (work.Width() == 0 || work.Height() == 0) {
                throw Exception("la photo est vide (0 x 0 pixels)");
            }
            ExportWebJpeg(work, options.longSide, options.quality, job.output, *options.kernel, threads);
            result.after = OutputSize(work.Width(), work.Height(), options.longSide);
        }
        result.afterBytes = SizeOnDisk(job.output);
        // The window's report under a French interface, whatever locale the C library has.
        result.report = SizeReportText(result.before.Width, result.before.Height, options.longSide, job.photo,
                                       job.output, ",");
        std::replace(result.report.begin(), result.report.end(), '\r', '\n');
        result.report += '\n';
        result.status = BatchStatus::Converted;
    } catch (...) {
        result.message = CurrentFailureText();
    }
    return result;
}

} // namespace varnelio
