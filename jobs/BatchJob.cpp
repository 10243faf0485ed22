#include "jobs/BatchJob.h"

namespace varnelio {

std::string OutputExistsReason(const std::string& output) {
    return "déjà convertie : " + output + " existe (--overwrite pour la refaire)";
}

} // namespace varnelio
