#pragma once
// The worker's side of a conversion in a process of its own (ConversionWorkers.h): started as a
// worker (WorkerProcess.h), it opens every library its tables' rows take, seals itself (WorkerSandbox.h),
// then converts the photos its parent sends one at a time, each read through the descriptor it
// comes with, its memory estimate told to the parent before the picture is allocated, and hands
// the encoded versions back. It ends when its parent closes the channel.
//
//   int main(int argc, char** argv) {
//       if (IsWorkerStart(argc, argv)) {
//           return RunConversionWorker({{BatchPhotoFormats(), BatchOutputFormats(), &finishing},
//           OpenLibraries});
//       }
//       ...
//
// For tests, VARNELIO_WORKER_SELF_TEST="<what>:<end of a photo's name>" makes the worker, once
// sealed, do `what` in place of converting that photo: open (a file), socket, crash, abort,
// allocate (until memory runs out), kill (itself), exit.

#include "jobs/WorkerWire.h"

namespace varnelio {

// The tables' rows and the finishing open every library they take (openLibraries) before the
// worker seals itself.
struct ConversionWorkerSetup {
    WireTables tables;
};

// The worker's exit status.
int RunConversionWorker(const ConversionWorkerSetup& setup);

} // namespace varnelio
