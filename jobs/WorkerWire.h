#pragma once
// The messages between the batch and its conversion workers (ConversionWorker.h), as bytes: the
// photo to convert with the options value, the estimate and the answer to it, the converted photo
// or its failure. Both ends are the same program: numbers go in the machine's order. Formats and
// kernels go by name, found again in the worker's own tables.
//
//   std::vector<std::uint8_t> task = WireTask({"a.jpg", options, formats, 2});
//   WorkerTask back = ReadWireTask(task, tables);        // EWireError when malformed

#include "pipeline/ConversionOptions.h"
#include "pipeline/PhotoConversion.h"
#include "pipeline/PhotoFormat.h"
#include "platform/core/Exceptions.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnelio {

// A message that is not what it claims: from a worker, a worker no longer to be trusted.
class EWireError : public Exception {
public:
    EWireError();
};

enum class WireKind : std::uint8_t {
    Task = 'T',     // to the worker: a photo
    Estimate = 'E', // from it: the memory it needs
    Admitted = 'A', // to it: go on, or the refusal
    Done = 'D',     // from it: the converted photo
    Failed = 'F',   // from it: the photo's failure
};

// What the worker finds the photo's formats among.
struct WireTables {
    std::span<const PhotoFormat* const> photoFormats;
    std::span<const OutputFormat* const> outputFormats;
    const Finishing* finishing = nullptr;
};

struct WorkerTask {
    std::string photo; // its path: its name picks its format among those of its content
    ConversionOptions options;
    std::span<const PhotoFormat* const> formats; // a view of the table's rows named
    std::vector<const PhotoFormat*> formatRows;  // what `formats` views, in the worker
    int threads = 1;
    // A first estimate up to this is admitted already: the worker goes on without asking.
    std::int64_t preAdmitted = 0;
};

WireKind KindOf(std::span<const std::uint8_t> message);

// A format as the preparation of a worker names it: "photo:HEIF", "output:avif".
std::string WireFormatKey(const PhotoFormat& format);
std::string WireFormatKey(const OutputFormat& format);
// What a prepared process is asked to have opened before it starts a worker: format keys.
std::vector<std::uint8_t> WirePreparation(const std::vector<std::string>& formatKeys);
std::vector<std::string> ReadWirePreparation(std::span<const std::uint8_t> preparation);

std::vector<std::uint8_t> WireTask(const std::string& photo, const ConversionOptions& options,
                                   std::span<const PhotoFormat* const> formats, int threads,
                                   std::int64_t preAdmitted);
WorkerTask ReadWireTask(std::span<const std::uint8_t> message, const WireTables& tables);

// The worker waits for the answer (WireAdmitted).
std::vector<std::uint8_t> WireEstimate(std::int64_t bytes);
std::int64_t ReadWireEstimate(std::span<const std::uint8_t> message);

// `refusal` empty: admitted.
std::vector<std::uint8_t> WireAdmitted(const std::string& refusal);
std::string ReadWireAdmitted(std::span<const std::uint8_t> message);

std::vector<std::uint8_t> WireDone(const ConvertedPhoto& photo);
// The versions' failures come back as Exception with their message and library reason.
ConvertedPhoto ReadWireDone(std::span<const std::uint8_t> message);

// `ending`: the worker ends once it is sent.
std::vector<std::uint8_t> WireFailed(const std::string& message, const std::string& libraryReason,
                                     bool ending);
// The photo needs a format whose libraries the worker has not opened (by WireFormatKey): a worker
// that has is to convert it.
std::vector<std::uint8_t> WireLacking(const std::string& formatKey);
struct WireFailure {
    Exception failure; // with its library reason
    bool ending = false;
    std::string lacking; // not empty: the format key it lacks, and no failure of the photo's
};
WireFailure ReadWireFailed(std::span<const std::uint8_t> message);

} // namespace varnelio
