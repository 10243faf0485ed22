#include "BatchHelp.h"
#include "BatchOptions.h"
#include "BatchRunner.h"
#include "FailureText.h"
#include "OutputChannel.h"
#include "PhotoImport.h"
#include "PrintableText.h"
#include "TemporaryFiles.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A standard descriptor left closed would go to the first file the batch opens, and results or
// errors would be written into an output photo: each closed one is held by /dev/null instead.
// Whether standard output was closed.
bool HoldClosedStandardDescriptors() {
    bool outputClosed = false;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            outputClosed = outputClosed || fd == STDOUT_FILENO;
            // The lowest free descriptor: this one, the lower ones being open by now.
            ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        }
    }
    return outputClosed;
}

// A walk holds one descriptor per folder it is in; a deep tree may need more than the default
// soft limit, which the system lets any program raise up to its hard limit.
void AllowAllOpenFiles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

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
    if (HoldClosedStandardDescriptors()) {
        std::cerr << "varnelio-batch : impossible d'écrire la sortie standard : elle est fermée\n";
        return 1;
    }
    AllowAllOpenFiles();
    OutputChannel channel(STDOUT_FILENO);
    std::ostream out(&channel);
    BatchOptions options;
    try {
        options = ParseBatchOptions(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "varnelio-batch : " << PrintableText(e.what())
                  << "\nPour en savoir plus : varnelio-batch --help\n";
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
