/*
 * Words, in French, why an output is not written: one function builds its sentence from the name
 * alone, the other asks the file system what holds that name.
 */
#include "jobs/BatchJob.h"

#include "jobs/FailureText.h"
#include "platform/core/FileStatus.h"

#include <cerrno>
#include <sys/stat.h>

namespace varnelio {

std::string OutputExistsReason(const std::string& output) {
    return "déjà convertie : " + output + " existe (--overwrite pour la refaire)";
}

std::string InTheWayReason(const std::string& output) {
    struct stat info {};
    // A failed status call returns first, so info is read only once filled in; a regular file
    // gives no reason either.
    if (PathStatus(output.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        return "";
    }
    const std::string cannot = "Impossible de créer le fichier " + output + " : ";
    if (S_ISDIR(info.st_mode)) {
        return cannot + SystemErrorText(std::error_code(EISDIR, std::generic_category()));
    }
    return cannot + "ce nom est celui d'un fichier spécial (tube, périphérique ou socket)";
}

} // namespace varnelio
