#pragma once
// On Windows the Send To shortcut is the program's one entry in the shell: there is no "Open With"
// entry to keep, so these do nothing.

#include <string>

namespace varnelio {

inline void InstallOpenWithEntry(const std::string&, const std::string&, const std::string&) {}
inline void FinishOpenWithUpdates() {}

} // namespace varnelio
