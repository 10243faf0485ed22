#pragma once
// The lines the batch prints, in French: one result per photo and the closing summary.
//
//   out << ResultText(job, result);   // "a.jpg -> a_web.jpg : 4032 x 3024, ... octets\nAVANT ..."
//   out << SummaryText(counts);       // "2 converties, 1 ignorée, 0 en échec"

#include "BatchJob.h"

#include <string>

namespace varnelio {

struct BatchCounts {
    int converted = 0;
    int skipped = 0;
    int failed = 0;
};

std::string ResultText(const BatchJob& job, const BatchResult& result);
std::string SummaryText(const BatchCounts& counts);

} // namespace varnelio
