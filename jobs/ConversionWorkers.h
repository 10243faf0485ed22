#pragma once
// Where a batch's photos are converted when they are not converted in its own process: worker
// processes of the program (ConversionWorker.h), each sealed against doing anything but reading
// the photo it is handed and giving back its web versions. A photo that crashes, aborts, runs out
// of memory in a library or is killed fails alone, with a French message saying so; its worker is
// replaced for the next photo. The workers are kept from photo to photo, as many as photos run at
// once.
//
// A worker opens the libraries of the formats its run has needed so far (by the photos' names and
// the output format), not every library there is: a run of JPEG photos loads none. Each worker tells its
// photo's memory estimate before the picture is allocated: the photo waits for room in the gate the workers
// share, is refused when it could never fit what the process is granted (MemoryBudget.h), and its worker's
// address space is then limited a little above it, so that a decoder that goes past what the file claimed
// fails its photo alone.
//
//   ConversionWorkers workers("/proc/self/exe");          // started as photos need them
//   settings.workers = &workers;                           // ConvertJob converts there
//   ConvertedPhoto web = workers.Convert(file, "a.jpg", options, formats, 1);   // throws the failure

#include "jobs/MemoryBudget.h"
#include "jobs/MemoryGate.h"
#include "pipeline/ConversionOptions.h"
#include "pipeline/PhotoConversion.h"
#include "pipeline/PhotoFormat.h"
#include "platform/core/WorkerProcess.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace varnelio {

class ConversionWorkers {
public:
    explicit ConversionWorkers(std::string program);
    ~ConversionWorkers();
    ConversionWorkers(const ConversionWorkers&) = delete;
    ConversionWorkers& operator=(const ConversionWorkers&) = delete;

    // Whether this system converts in workers at all; where not, photos are converted in the
    // program's own process.
    static bool Available();

    // The photo of the open file converted in a worker; throws its failure (the conversion's own,
    // with its library reason, or EWorkerEnded). Any thread may call it.
    ConvertedPhoto Convert(std::FILE* file, const std::string& photo, const ConversionOptions& options,
                           std::span<const PhotoFormat* const> formats, int threads);

private:
    // A worker and the formats whose libraries it has (WireFormatKey).
    struct Worker {
        std::unique_ptr<WorkerProcess> process;
        std::set<std::string> formats;
    };

    // A worker with the libraries of every format the run has needed so far and of these.
    Worker Take(const std::set<std::string>& needed);
    void GiveBack(Worker worker);
    // The photo's conversion in the worker; nullopt, with the format key it lacks, when its content
    // is of a format whose libraries the worker has not opened.
    std::optional<ConvertedPhoto> ConvertIn(Worker worker, std::FILE* file, const std::string& photo,
                                            const ConversionOptions& options,
                                            std::span<const PhotoFormat* const> formats, int threads,
                                            std::string& lacking);

    // An idle worker with the libraries of every format the run has needed so far; none: empty.
    std::optional<Worker> TakeIdle();

    WorkerFactory factory_;
    MemoryBudget budget_;
    MemoryGate gate_;
    std::mutex mutex_;
    std::set<std::string> wanted_; // every format the run has needed so far
    std::vector<Worker> idle_;     // gone before their factory
    int waiting_ = 0;              // photos waiting for a worker to be started
    std::mutex starting_;          // one start at a time, for every photo waiting then
};

} // namespace varnelio
