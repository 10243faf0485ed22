/*
 * Makes a uniquely named folder when constructed and deletes it with its content when destroyed;
 * names passed to the other methods are resolved below it.
 */
#include "tests/support/TempDir.h"

#include "platform/core/FilePaths.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace varnelio::test {

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so the path is taken only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "varnelio-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code these calls report failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    // Gives the owner access again in case a test took it away; without it the folder could not be
    // emptied.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

// Names are UTF-8, which Windows reads only as a path's UTF-8.
std::string TempDir::File(const std::string& name) const {
    return (path_ / PathOf(name)).string();
}

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::filesystem::path path = path_ / PathOf(name);
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

} // namespace varnelio::test
