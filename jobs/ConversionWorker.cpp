#include "jobs/ConversionWorker.h"

#include "jobs/FailureText.h"
#include "jobs/PhotoSource.h"
#include "pipeline/Finishing.h"
#include "platform/core/FileOpening.h"
#include "platform/core/FileStatus.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/OwnAddressSpace.h"
#include "platform/core/WorkerProcess.h"
#include "platform/core/WorkerSandbox.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <sys/stat.h>

namespace varnelio {

namespace {

// The most a task may claim: a path and the options value.
constexpr std::size_t kMaxTaskBytes = 1 << 20;
// After a photo that needed more than this, the heaps give what they hold back to the system: the
// next photos, mostly smaller, would not reuse it and the worker's memory would stay at its peak.
constexpr std::int64_t kGiveBackAbove = std::int64_t{256} << 20;

WorkerChannel* parent = nullptr;

// An allocation failure that escaped a library (through its C interface, past every handler) ends
// the worker, but the photo's failure is told as what it is.
[[noreturn]] void OnTerminate() {
    if (const std::exception_ptr failure = std::current_exception(); failure && parent != nullptr) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            parent->Send(WireFailed(EOutOfMemory().Message(), "std::bad_alloc", true));
            std::_Exit(0);
        } catch (...) {
        }
    }
    std::abort();
}

struct SelfTest {
    std::string what;
    std::string photoEnd;

    static SelfTest FromEnvironment() {
        const char* text = std::getenv("VARNELIO_WORKER_SELF_TEST");
        SelfTest test;
        if (text != nullptr) {
            const std::string value = text;
            const std::size_t colon = value.find(':');
            test.what = value.substr(0, colon);
            test.photoEnd = colon == std::string::npos ? "" : value.substr(colon + 1);
        }
        return test;
    }

    void RunFor(const std::string& photo) const {
        if (!what.empty() && photo.ends_with(photoEnd)) {
            MisbehaveForTest(what);
        }
    }
};

constexpr std::int64_t kMegabyte = 1 << 20;

// Beyond the estimate, the threads a photo starts: their stacks and the heaps the C library gives
// each (it reserves 64 MiB of addresses for one), and room for what the estimate rounds.
std::int64_t Slack(std::int64_t estimate, int threads) {
    return estimate / 4 + 256 * kMegabyte + (threads + 4) * 80 * kMegabyte;
}

// What the worker may map beyond what it maps already before its photo's estimate is known: the
// file (several formats read it whole before they know their picture) and the headers' reading,
// or what it was admitted for.
std::int64_t HeaderAllowance(std::int64_t fileBytes, std::int64_t preAdmitted, int threads) {
    return std::max(2 * fileBytes + 256 * kMegabyte, preAdmitted + Slack(preAdmitted, threads));
}

std::int64_t FileBytes(std::FILE* file) {
    struct stat info {};
    return FileStatus(::fileno(file), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

// The formats whose libraries this process has opened, by WireFormatKey; a worker forked from it
// has them too. A library that cannot be opened is left: the photos that need it fail, saying so.
class OpenedFormats {
public:
    explicit OpenedFormats(const WireTables& tables) : tables_(tables) {
        if (tables.finishing != nullptr) {
            Try([&] { tables.finishing->OpenLibraries(); });
        }
        for (const PhotoFormat* format : tables.photoFormats) {
            if (format->openLibraries == nullptr) {
                opened_.insert(WireFormatKey(*format));
            }
        }
        for (const OutputFormat* format : tables.outputFormats) {
            if (format->openLibraries == nullptr) {
                opened_.insert(WireFormatKey(*format));
            }
        }
    }

    void Open(const std::string& key) {
        if (!opened_.insert(key).second) {
            return;
        }
        for (const PhotoFormat* format : tables_.photoFormats) {
            if (WireFormatKey(*format) == key && format->openLibraries != nullptr) {
                Try(format->openLibraries);
            }
        }
        for (const OutputFormat* format : tables_.outputFormats) {
            if (WireFormatKey(*format) == key && format->openLibraries != nullptr) {
                Try(format->openLibraries);
            }
        }
    }

    bool Has(const std::string& key) const { return opened_.count(key) != 0; }

private:
    template <typename Call> static void Try(const Call& call) {
        try {
            call();
        } catch (const std::exception&) {
        }
    }

    const WireTables& tables_;
    std::set<std::string> opened_;
};

// The answer to an estimate, once the parent gives it; the worker ends with its parent.
void AskForMemory(WorkerChannel& channel, std::int64_t bytes) {
    if (!channel.Send(WireEstimate(bytes))) {
        std::_Exit(0);
    }
    const std::optional<WorkerChannel::Message> answer = channel.Receive(kMaxTaskBytes);
    if (!answer) {
        std::_Exit(0);
    }
    const std::string refusal = ReadWireAdmitted(answer->bytes);
    if (!refusal.empty()) {
        throw Exception(refusal);
    }
}

// The photo's conversion within what it is admitted for: its own memory limited a little above
// its estimate once it is known (until then, above what reading its headers may take).
std::vector<std::uint8_t> Convert(WorkerChannel& channel, WorkerChannel::Message& message,
                                  const ConversionWorkerSetup& setup, const OpenedFormats& opened,
                                  const SelfTest& test, OwnAddressSpace& space, std::int64_t& largest) {
    try {
        const WorkerTask task = ReadWireTask(message.bytes, setup.tables);
        if (!message.descriptor) {
            throw EWireError();
        }
        const FileStream file = StreamOf(std::move(message.descriptor), task.photo);
        const std::int64_t mapped = space.Mapped();
        space.Limit(mapped + HeaderAllowance(FileBytes(file.get()), task.preAdmitted, task.threads));
        test.RunFor(task.photo);
        const PhotoFormat& format = ContentFormat(file.get(), task.photo, task.formats);
        // A format this worker has no libraries for (a photo whose content is not what its name
        // says) goes to one that has.
        for (const std::string& key : {WireFormatKey(format), WireFormatKey(*task.options.format)}) {
            if (!opened.Has(key)) {
                space.Lift();
                return WireLacking(key);
            }
        }
        // Only the first estimate may have been admitted with the task: a later one (a gain map's)
        // asks.
        bool first = true;
        const ConvertedPhoto web =
            ConvertPhoto(file.get(), format, task.options, task.threads, [&](std::int64_t bytes) {
                largest = std::max(largest, bytes);
                if (!first || bytes > task.preAdmitted) {
                    AskForMemory(channel, bytes);
                }
                first = false;
                space.Limit(mapped + bytes + Slack(bytes, task.threads));
            });
        space.Lift();
        return WireDone(web);
    } catch (...) {
        space.Lift();
        const FailureWords failure = CurrentFailure();
        return WireFailed(failure.message, failure.libraryReason, false);
    }
}

} // namespace

int RunConversionWorker(const ConversionWorkerSetup& setup) {
    KeepFreedMemoryForReuse();
    // The libraries of the formats the batch asks for, opened once here for every worker forked
    // from this process from then on; the time zone too, which the C library would read from a
    // file later.
    OpenedFormats opened(setup.tables);
    ::tzset();
    const SelfTest test = SelfTest::FromEnvironment();
    const auto prepare = [&](std::span<const std::uint8_t> preparation) {
        for (const std::string& key : ReadWirePreparation(preparation)) {
            opened.Open(key);
        }
    };
    return ServeWorkers(prepare, [&](WorkerChannel& channel) {
        parent = &channel;
        std::set_terminate(OnTerminate);
        OwnAddressSpace space;
        std::string unsealed;
        try {
            SealWorkerProcess();
        } catch (const Exception& e) {
            unsealed = e.Message();
        }
        for (;;) {
            std::optional<WorkerChannel::Message> message = channel.Receive(kMaxTaskBytes);
            if (!message) {
                return 0;
            }
            std::int64_t largest = 0;
            // A worker that could not seal itself converts nothing.
            const std::vector<std::uint8_t> reply =
                unsealed.empty() ? Convert(channel, *message, setup, opened, test, space, largest)
                                 : WireFailed(unsealed, "", false);
            if (!channel.Send(reply)) {
                return 0;
            }
            if (largest > kGiveBackAbove) {
                GiveFreedMemoryBack();
            }
        }
    });
}

} // namespace varnelio
