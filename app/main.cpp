#include "app/DropWorker.h"
#include "app/Program.h"
#include "platform/core/WorkerProcess.h"

int main(int argc, char** argv) {
    using namespace varnelio;
    // Started again to convert a drop's photos, before anything of the window.
    if (IsWorkerStart(argc, argv)) {
        return RunDropConversionWorker();
    }
    ConvertDropsInWorkersOf(WorkerFactory::ThisProgram());
    return RunProgram(argc, argv);
}
