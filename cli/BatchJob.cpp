#include "BatchJob.h"

#include "Exceptions.h"
#include "FileBytes.h"
#include "FilePaths.h"
#include "PhotoImport.h"
#include "SizeReport.h"
#include "StreamingExport.h"
#include "TPicture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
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

} // namespace

std::string WebOutputPath(const std::string& photo, const std::string& outputDir) {
    const std::string web = ChangeFileExt(photo, "_web.jpg");
    if (outputDir.empty()) {
        return web;
    }
    return (fs::path(outputDir) / fs::path(web).filename()).string();
}

std::vector<BatchJob> PlanBatch(const BatchOptions& options) {
    std::vector<BatchJob> jobs;
    std::map<std::string, std::string> writers; // canonical output -> photo writing it
    for (const std::string& photo : options.photos) {
        BatchJob job{photo, WebOutputPath(photo, options.outputDir), {}};
        std::error_code ec;
        const std::string key = fs::weakly_canonical(job.output, ec).string();
        if (const auto it = writers.find(key); it != writers.end()) {
            job.skipReason = "same web version as " + it->second;
        } else {
            for (const std::string& other : options.photos) {
                if (SameFile(job.output, other)) {
                    job.skipReason = job.output + " is one of the photos";
                    break;
                }
            }
            if (job.skipReason.empty() && !options.overwrite && fs::exists(job.output, ec)) {
                job.skipReason = job.output + " exists (use --overwrite to replace it)";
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
            if (result.beforeBytes == 0 && std::filesystem::is_regular_file(job.photo)) {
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
                throw Exception("the photo is empty (0 x 0 pixels)");
            }
            ExportWebJpeg(work, options.longSide, options.quality, job.output, *options.kernel, threads);
            result.after = OutputSize(work.Width(), work.Height(), options.longSide);
        }
        result.afterBytes = SizeOnDisk(job.output);
        result.report = SizeReportText(result.before.Width, result.before.Height, options.longSide, job.photo,
                                       job.output);
        std::replace(result.report.begin(), result.report.end(), '\r', '\n');
        result.report += '\n';
        result.status = BatchStatus::Converted;
    } catch (const Exception& e) {
        result.message = e.Message();
    } catch (const std::bad_alloc&) {
        result.message = "not enough memory for this photo";
    } catch (const std::exception& e) {
        result.message = e.what();
    }
    return result;
}

} // namespace varnelio
