#pragma once
// Every library the batch's output formats are written (and read back, for a quality search)
// with opened at once, for a process that will open no file afterwards (FormatLibraries.h).
//
//   OpenEncoderLibraries();

namespace varnelio {

void OpenEncoderLibraries();

} // namespace varnelio
