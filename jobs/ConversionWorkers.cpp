#include "jobs/ConversionWorkers.h"

#include "jobs/WorkerWire.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <optional>

namespace varnelio {

namespace {

// The most a worker's reply may claim: every version of a photo encoded, far within one
// conversion's memory.
constexpr std::size_t kMaxReplyBytes = std::size_t{1} << 30;

constexpr std::int64_t kMegabyte = 1 << 20;

// What most photos need at most (a camera photo's conversion to 600 pixels takes about 50 MB):
// admitted with the photo when there is room, so that its worker does not wait for an answer to
// its estimate.
constexpr std::int64_t kPreAdmitted = 64 * kMegabyte;

// The most a worker may ever map beyond what it maps when it starts: the most a photo may be
// admitted for, and its threads' stacks and heaps, whatever the worker does.
std::int64_t Ceiling(std::int64_t budget) {
    return 2 * budget + 4 * 1024 * kMegabyte;
}

[[noreturn]] void ThrowEnded(WorkerProcess& worker) {
    const WorkerEnd end = worker.Wait();
    throw EWorkerEnded(end.exited, end.code, end.signal, SignalName(end.signal));
}

} // namespace

ConversionWorkers::ConversionWorkers(std::string program)
    : factory_(std::move(program)), budget_(ConversionMemoryBudget()), gate_(budget_.bytes) {
    // Its libraries load while the inputs are walked and planned.
    factory_.Prepare();
}

ConversionWorkers::~ConversionWorkers() = default;

bool ConversionWorkers::Available() {
    return WorkerFactory::Available();
}

std::optional<ConversionWorkers::Worker> ConversionWorkers::TakeIdle() {
    // A worker without the libraries the run has come to need is of no more use.
    for (auto at = idle_.begin(); at != idle_.end();) {
        if (std::includes(at->formats.begin(), at->formats.end(), wanted_.begin(), wanted_.end())) {
            Worker worker = std::move(*at);
            idle_.erase(at);
            return worker;
        }
        at = idle_.erase(at);
    }
    return std::nullopt;
}

ConversionWorkers::Worker ConversionWorkers::Take(const std::set<std::string>& needed) {
    {
        const std::lock_guard lock(mutex_);
        wanted_.insert(needed.begin(), needed.end());
        if (std::optional<Worker> worker = TakeIdle()) {
            return std::move(*worker);
        }
        ++waiting_;
    }
    const struct Waited {
        ConversionWorkers& workers;
        ~Waited() {
            const std::lock_guard lock(workers.mutex_);
            --workers.waiting_;
        }
    } waited{*this};
    // Every photo waiting when a start begins gets a worker from it: at a run's start its threads
    // all wait for the prepared process, and one request then forks a worker for each.
    const std::lock_guard starting(starting_);
    factory_.AwaitReady();
    std::vector<std::string> keys;
    int count = 1;
    {
        const std::lock_guard lock(mutex_);
        if (std::optional<Worker> worker = TakeIdle()) {
            return std::move(*worker);
        }
        keys.assign(wanted_.begin(), wanted_.end());
        count = waiting_;
    }
    std::vector<std::unique_ptr<WorkerProcess>> started = factory_.Start(WirePreparation(keys), count);
    if (started.empty()) {
        throw Exception("Impossible de lancer un processus de conversion");
    }
    for (const std::unique_ptr<WorkerProcess>& process : started) {
        const std::int64_t mapped = process->AddressSpace();
        process->CapAddressSpace(mapped > 0 ? mapped + Ceiling(budget_.bytes) : 0);
    }
    Worker worker{std::move(started.front()), {keys.begin(), keys.end()}};
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 1; i < started.size(); ++i) {
        idle_.push_back({std::move(started[i]), {keys.begin(), keys.end()}});
    }
    return worker;
}

void ConversionWorkers::GiveBack(Worker worker) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(worker));
}

ConvertedPhoto ConversionWorkers::Convert(std::FILE* file, const std::string& photo,
                                          const ConversionOptions& options,
                                          std::span<const PhotoFormat* const> formats, int threads) {
    // The libraries of the format the photo's name gives, and of the output's, are opened for its
    // worker; one whose content is of another format comes back to go to a worker that has it.
    std::set<std::string> needed{WireFormatKey(*options.format)};
    if (const PhotoFormat* named = FindPhotoFormat(formats, photo)) {
        needed.insert(WireFormatKey(*named));
    }
    for (int attempt = 0;; ++attempt) {
        std::string lacking;
        std::optional<ConvertedPhoto> web =
            ConvertIn(Take(needed), file, photo, options, formats, threads, lacking);
        if (web) {
            return std::move(*web);
        }
        if (attempt > 0 || !needed.insert(lacking).second) {
            throw EWireError();
        }
    }
}

std::optional<ConvertedPhoto> ConversionWorkers::ConvertIn(Worker worker, std::FILE* file,
                                                           const std::string& photo,
                                                           const ConversionOptions& options,
                                                           std::span<const PhotoFormat* const> formats,
                                                           int threads, std::string& lacking) {
    // Room taken for most photos' needs when there is some, so that the worker need not wait for
    // an answer to its estimate.
    std::optional<MemoryGate::Lease> lease = gate_.TryAcquire(kPreAdmitted);
    const std::int64_t preAdmitted = lease ? kPreAdmitted : 0;
    if (!worker.process->Channel().Send(WireTask(photo, options, formats, threads, preAdmitted),
                                        ::fileno(file))) {
        ThrowEnded(*worker.process);
    }
    for (;;) {
        std::optional<WorkerChannel::Message> reply = worker.process->Channel().Receive(kMaxReplyBytes);
        if (!reply) {
            ThrowEnded(*worker.process);
        }
        switch (KindOf(reply->bytes)) {
        case WireKind::Estimate: {
            const std::int64_t estimate = ReadWireEstimate(reply->bytes);
            std::string refusal;
            if (budget_.Refuses(estimate)) {
                refusal = budget_.RefusalText(estimate);
            } else {
                // A larger estimate of the same photo takes the place of the earlier one.
                lease.reset();
                lease.emplace(gate_.Acquire(estimate));
            }
            if (!worker.process->Channel().Send(WireAdmitted(refusal))) {
                ThrowEnded(*worker.process);
            }
            break;
        }
        case WireKind::Done: {
            ConvertedPhoto web = ReadWireDone(reply->bytes);
            if (web.versions.size() != options.sizes.size()) {
                throw EWireError();
            }
            GiveBack(std::move(worker));
            return web;
        }
        case WireKind::Failed: {
            WireFailure failed = ReadWireFailed(reply->bytes);
            if (!failed.ending) {
                GiveBack(std::move(worker));
            }
            if (!failed.lacking.empty()) {
                lacking = std::move(failed.lacking);
                return std::nullopt;
            }
            throw failed.failure;
        }
        default:
            throw EWireError();
        }
    }
}

} // namespace varnelio
