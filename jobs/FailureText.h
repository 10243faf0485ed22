#pragma once
// French words for failures that do not come with a message of their own: the system's error
// codes and the standard library's exceptions.
//
//   catch (...) { result.message = CurrentFailureText(); }

#include <string>
#include <system_error>

namespace varnelio {

// "permission refusée", "trop de niveaux de liens symboliques", ...
std::string SystemErrorText(std::error_code code);

// What the user is told of the exception being handled, and the library's own words for it where
// a library gave some (for --json); call these only inside a catch block.
struct FailureWords {
    std::string message;
    std::string libraryReason;
};
FailureWords CurrentFailure();
std::string CurrentFailureText();

} // namespace varnelio
