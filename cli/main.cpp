#include "BatchHelp.h"
#include "BatchOptions.h"
#include "BatchRunner.h"
#include "FailureText.h"
#include "OutputChannel.h"
#include "PhotoImport.h"
#include "TemporaryFiles.h"

#include <cerrno>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {

// A reader that went away (a closed pipe) ends the run quietly; any other failure to write the
// results is said on standard error.
int Finish(std::ostream& out, const varnelio::OutputChannel& channel, int status) {
    out.flush();
    if (channel.Error() == 0) {
        return status;
    }
    if (channel.Error() != EPIPE) {
        std::cerr << "varnelio-batch : impossible d'écrire la sortie standard : "
                  << varnelio::SystemErrorText(std::error_code(channel.Error(), std::generic_category()))
                  << "\n";
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace varnelio;
    // A closed pipe shows as a failed write, so that no photo is cut off in the middle of its
    // output file.
    std::signal(SIGPIPE, SIG_IGN);
    OutputChannel channel(STDOUT_FILENO);
    std::ostream out(&channel);
    BatchOptions options;
    try {
        options = ParseBatchOptions(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "varnelio-batch : " << e.what() << "\nPour en savoir plus : varnelio-batch --help\n";
        return 2;
    }
    if (options.help) {
        out << BatchHelpText();
        return Finish(out, channel, 0);
    }
    if (options.version) {
        out << BatchVersionText();
        return Finish(out, channel, 0);
    }
    RegisterPhotoFormats();
    InstallTemporaryFileCleanup();
    const bool progress = isatty(STDERR_FILENO) != 0;
    const BatchCounts counts = RunBatch(options, out, std::cerr, progress);
    return Finish(out, channel, counts.failed > 0 ? 1 : 0);
}
