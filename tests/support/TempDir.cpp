#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace varnelio::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnelio-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

} // namespace varnelio::test
