#pragma once
// What a name template's {largeur}, {hauteur} and {date} need of a photo, read when the plan names
// its versions: its stored size, the turn the finishing will give it, and the day it was taken.
// The conversion reads the same headers, so each name says what its file holds.
//
//   MemoryGate gate(ConversionMemoryBudget().bytes);
//   PhotoFacts facts = ReadPhotoFacts(job, settings, gate);   // throws as opening the photo does

#include "jobs/BatchJob.h"
#include "jobs/JobSettings.h"
#include "jobs/MemoryGate.h"
#include "platform/core/TSize.h"

#include <string>

namespace varnelio {

struct PhotoFacts {
    TSize stored;
    int turn = 1;     // the orientation tag the finishing turns the photo by
    std::string date; // "AAAA-MM-JJ": taken, by its camera data, else its file's day (local time)
};

// The photo of a planned job (its path, or its walked folder and name). A format read through a
// reader holds the reader's memory, within `gate`, while its headers are read.
PhotoFacts ReadPhotoFacts(const BatchJob& job, const JobSettings& settings, MemoryGate& gate);

// "AAAA-MM-JJ" of a time in seconds since 1970, in local time.
std::string LocalDay(std::int64_t seconds);

} // namespace varnelio
