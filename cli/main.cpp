#include "BatchOptions.h"
#include "BatchRunner.h"
#include "PhotoImport.h"
#include "TemporaryFiles.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace varnelio;
    BatchOptions options;
    try {
        options = ParseBatchOptions(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "varnelio-batch : " << e.what() << "\nPour en savoir plus : varnelio-batch --help\n";
        return 2;
    }
    if (options.help) {
        std::cout << BatchHelpText();
        return 0;
    }
    if (options.version) {
        std::cout << BatchVersionText();
        return 0;
    }
    RegisterPhotoFormats();
    InstallTemporaryFileCleanup();
    const bool progress = isatty(STDERR_FILENO) != 0;
    const BatchCounts counts = RunBatch(options, std::cout, std::cerr, progress);
    return counts.failed > 0 ? 1 : 0;
}
