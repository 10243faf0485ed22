// Windows has no conversion workers yet: WorkerFactory::Available() says so, and photos are
// converted in the program's own process. A Windows counterpart would start the program with
// kWorkerArgument (CreateProcessW), reach it through a pipe with the photo's handle duplicated
// into it (DuplicateHandle), cap its memory with a job object (JOB_OBJECT_LIMIT_PROCESS_MEMORY)
// and seal it with a restricted token in a low-integrity or AppContainer sandbox and the process
// mitigation policies (no child processes, no dynamic code).

#include "platform/core/OwnAddressSpace.h"
#include "platform/core/WorkerChannel.h"
#include "platform/core/WorkerProcess.h"
#include "platform/core/WorkerSandbox.h"

namespace varnelio {

bool WorkerChannel::Send(std::span<const std::uint8_t>, int) {
    return false;
}

std::optional<WorkerChannel::Message> WorkerChannel::Receive(std::size_t) {
    return std::nullopt;
}

WorkerProcess::~WorkerProcess() = default;

std::int64_t WorkerProcess::AddressSpace() const {
    return 0;
}

void WorkerProcess::CapAddressSpace(std::int64_t) {}

WorkerEnd WorkerProcess::Wait() {
    return end_;
}

WorkerFactory::~WorkerFactory() = default;

bool WorkerFactory::Available() {
    return false;
}

std::string WorkerFactory::ThisProgram() {
    return {};
}

void WorkerFactory::Prepare() {}

void WorkerFactory::AwaitReady() {}

std::vector<std::unique_ptr<WorkerProcess>> WorkerFactory::Start(std::span<const std::uint8_t>, int) {
    return {};
}

WorkerEnd WorkerFactory::Reap(int) {
    return {};
}

void WorkerFactory::Forget(int) {}

bool WorkerFactory::StartPrepared() {
    return false;
}

bool WorkerFactory::AwaitReadyLocked() {
    return false;
}

std::string SignalName(int signal) {
    return std::to_string(signal);
}

bool IsWorkerStart(int, char**) {
    return false;
}

int ServeWorkers(const std::function<void(std::span<const std::uint8_t>)>&,
                 const std::function<int(WorkerChannel& channel)>&) {
    return 1;
}

void SealWorkerProcess() {}

bool WorkerSealed() {
    return false;
}

void MisbehaveForTest(const std::string&) {}

OwnAddressSpace::OwnAddressSpace() = default;

std::int64_t OwnAddressSpace::Mapped() const {
    return 0;
}

void OwnAddressSpace::Limit(std::int64_t) {}

void OwnAddressSpace::Lift() {}

} // namespace varnelio
