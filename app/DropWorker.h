#pragma once
// The window's program started as a conversion worker for its drops (ConversionWorker.h): the
// batch's photo formats read, JPEG written, the photo options' finishing, every library they use
// opened before the worker seals itself. Drops convert in such workers once the program says it
// can start them.
//
//   if (IsWorkerStart(argc, argv)) { return RunDropConversionWorker(); }
//   ConvertDropsInWorkersOf(WorkerFactory::ThisProgram());   // else drops convert in the window's process

#include <string>

namespace varnelio {

int RunDropConversionWorker();

// The program drops start their workers from; empty (the default, as in tests): none.
void ConvertDropsInWorkersOf(std::string program);
const std::string& DropWorkersProgram();

} // namespace varnelio
