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

// The message for the exception being handled; call it only inside a catch block.
std::string CurrentFailureText();

} // namespace varnelio
