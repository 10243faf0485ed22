#pragma once
// Every library the batch's photo formats are read with opened at once, for a process that will
// open no file afterwards (a sealed conversion worker, WorkerSandbox.h). A library that cannot be
// opened is left: the photos that need it fail, saying so.
//
//   OpenPhotoFormatLibraries();
//   SealWorkerProcess();

namespace varnelio {

void OpenPhotoFormatLibraries();

} // namespace varnelio
