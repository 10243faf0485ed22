#pragma once
// What `varnelio --help` and `varnelio --version` print: answered on the terminal before any
// window or display is needed. Only the first argument counts, as for the photo; any other first
// argument leaves the start-up as it is.
//
//   if (const auto text = CommandLineInfo(argc, argv)) { print *text; return 0; }

#include <optional>
#include <string>

namespace varnelio {

std::optional<std::string> CommandLineInfo(int argc, const char* const* argv);

// Writes the text to standard output; false when it could not be written whole.
bool PrintInfo(const std::string& text);

} // namespace varnelio
