#include "cli/BatchHelp.h"
#include "cli/BatchInputs.h"
#include "cli/BatchOptions.h"
#include "cli/BatchRunner.h"
#include "cli/BatchWorker.h"
#include "cli/ExitStatus.h"
#include "cli/OutputChannel.h"
#include "cli/PrintableText.h"
#include "jobs/ConversionWorkers.h"
#include "jobs/FailureText.h"
#include "pipeline/PhotoImport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FullTransfer.h"
#include "platform/core/ProgramStart.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/core/WorkerProcess.h"

#include <cerrno>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Standard error, written out after each message as std::cerr is, but set up when first used:
// <iostream>'s standard streams, and the locale that any stream sets up first, take a tenth of a
// bare start, which --version and --help do without.
struct ErrorOutput {
    varnelio::OutputChannel channel{STDERR_FILENO};
    std::ostream stream{&channel};
    ErrorOutput() { stream.setf(std::ios::unitbuf); }
};

std::ostream& Errors() {
    static ErrorOutput errors;
    return errors.stream;
}

// A reader that went away (a closed pipe) ends the run quietly; any other failure to write the
// results is said on standard error.
int AfterWriting(int error, int status) {
    if (error == 0) {
        return status;
    }
    if (error != EPIPE) {
        Errors() << "varnelio-batch : impossible d'écrire la sortie standard : "
                 << varnelio::SystemErrorText(std::error_code(error, std::generic_category())) << "\n";
    }
    return varnelio::kExitSomeFailed;
}

int Finish(std::ostream& out, const varnelio::OutputChannel& channel, int status) {
    out.flush();
    return AfterWriting(channel.Error(), status);
}

// --version and --help, written straight to standard output.
int Print(const std::string& text) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return AfterWriting(varnelio::WriteFull(STDOUT_FILENO, bytes).error, varnelio::kExitSuccess);
}

int UsageFailure(const varnelio::UsageError& e) {
    Errors() << "varnelio-batch : " << varnelio::PrintableText(e.what())
             << "\nPour en savoir plus : varnelio-batch --help\n";
    return varnelio::kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    using namespace varnelio;
    if (IsWorkerStart(argc, argv)) {
        return RunBatchConversionWorker();
    }
    // A closed pipe shows as a failed write, so that no photo is cut off in the middle of its
    // output file.
    const ProgramStart start(argc, argv);
    if (start.outputClosed()) {
        Errors() << "varnelio-batch : impossible d'écrire la sortie standard : elle est fermée\n";
        return kExitSomeFailed;
    }
    BatchOptions options;
    try {
        options = ParseBatchOptions(start.argc(), start.argv());
    } catch (const UsageError& e) {
        return UsageFailure(e);
    }
    if (options.help) {
        return Print(BatchHelpText());
    }
    if (options.version) {
        return Print(BatchVersionText());
    }
    OutputChannel channel(STDOUT_FILENO);
    std::ostream out(&channel);
    InstallTemporaryFileCleanup();
    // Each photo's own failures are on its line; what is left is the lists, the walk and the plan
    // outgrowing the memory there is.
    try {
        std::optional<BatchInputs> inputs;
        try {
            inputs.emplace(options);
        } catch (const UsageError& e) {
            return UsageFailure(e);
        }
        RegisterPhotoFormats();
        // Each photo read and converted in a sealed worker process of this program.
        std::optional<ConversionWorkers> workers;
        if (!options.dryRun && ConversionWorkers::Available()) {
            options.workers = &workers.emplace(WorkerFactory::ThisProgram());
        }
        const bool progress = !options.quiet && isatty(STDERR_FILENO) != 0;
        BatchCounts counts;
        try {
            counts = RunBatch(options, *inputs, out, Errors(), progress);
        } catch (const UsageError& e) {
            out.flush();
            return UsageFailure(e);
        }
        return Finish(out, channel, counts.failed > 0 ? kExitSomeFailed : kExitSuccess);
    } catch (const std::bad_alloc&) {
        out.flush();
        Errors() << "varnelio-batch : " << varnelio::kOutOfMemoryText
                 << " pour la liste des photos à convertir ; donnez-les en plusieurs fois\n";
        return kExitSomeFailed;
    }
}
