#pragma once
// varnelio-batch started as a conversion worker (ConversionWorker.h): the batch's photo and output
// formats and photo options, every library they take opened before the worker seals itself.
//
//   if (IsWorkerStart(argc, argv)) { return RunBatchConversionWorker(); }

namespace varnelio {

int RunBatchConversionWorker();

} // namespace varnelio
