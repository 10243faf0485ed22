/*
 * Opens a job's photo and takes from its headers what naming its versions needs. The memory a
 * reader would hold is worked out first, then the headers are read under that much of the gate;
 * both use the same stream, so it must be back at its start in between. The date falls back from
 * the camera data to the file's modification time.
 */
#include "jobs/PhotoFacts.h"

#include "jobs/PhotoSource.h"
#include "pipeline/ConversionMemory.h"
#include "pipeline/ExifDate.h"
#include "pipeline/Finishing.h"
#include "pipeline/PhotoHeaders.h"
#include "platform/core/Exceptions.h"

#include <cstdio>
#include <ctime>

namespace varnelio {

namespace {

// What a reader holds while its headers are read; nothing for a format read without one.
std::int64_t HeaderBytes(std::FILE* file, const PhotoFormat& format) {
    if (format.readHeaders != nullptr) {
        return 0;
    }
    const std::int64_t bytes = StreamedReadingBytes(format.readFrame(file));
    // The frame was read from the stream that ReadPhotoHeaders is given next, so a failed rewind
    // has to throw.
    if (::fseeko(file, 0, SEEK_SET) != 0) {
        throw EReadError();
    }
    std::clearerr(file);
    return bytes;
}

} // namespace

std::string LocalDay(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) {
        return "0000-00-00";
    }
    char day[40];
    // tm counts years from 1900 and months from 0: tm_year 119 and tm_mon 6 give "2019-07".
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return day;
}

PhotoFacts ReadPhotoFacts(const BatchJob& job, const JobSettings& settings, MemoryGate& gate) {
    const PhotoSource source = OpenPhoto(job);
    const PhotoFormat& format = ContentFormat(source, job.photo, settings);
    PhotoHeaders headers;
    {
        // `headers` is declared outside this block so that it outlives the lease.
        const MemoryGate::Lease lease = gate.Acquire(HeaderBytes(source.file.get(), format));
        headers = ReadPhotoHeaders(source.file.get(), format);
    }
    PhotoFacts facts;
    facts.stored = headers.stored;
    facts.turn =
        settings.finishing != nullptr ? settings.finishing->TurnOf(settings.photo, headers.metadata) : 1;
    facts.date = DateTakenOf(headers.metadata.exif);
    if (facts.date.empty()) {
        facts.date = LocalDay(ModificationTime(source, job.photo).seconds);
    }
    return facts;
}

} // namespace varnelio
