#pragma once
// Files the program keeps up to date at every start (its launchers, its icons): written only when
// what is there differs, so that an unchanged start touches nothing on disk.
//
//   if (WriteFileIfChanged(path, bytes)) { /* something now reads a new file */ }

#include <cstdint>
#include <span>
#include <string>

namespace varnelio {

// Writes the bytes at path (creating its folder) unless a regular file there already holds
// exactly them; whether it wrote. A link or any other kind of file is replaced. Throws the
// writer's errors (EFCreateError, EWriteError).
bool WriteFileIfChanged(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace varnelio
