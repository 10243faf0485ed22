/*
 * Checks that opening an address runs the desktop's xdg-open with the right argument, and that a
 * missing xdg-open is reported as an exception. A test that wants the opener calls InstallXdgOpen
 * first, then ReadGiven after each Open, since the script's text waits in the FIFO for a reader.
 */
#include "platform/qt/Shell.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelio {
namespace {

// The desktop's own opener, with PATH holding only a folder of the test's: an xdg-open there, when
// the test puts one, writes what it was given into a FIFO the test reads.
class DesktopOpener : public ::testing::Test {
protected:
    DesktopOpener() {
        if (const char* path = std::getenv("PATH")) {
            savedPath_ = path;
        }
        setenv("PATH", bin_.Path().c_str(), 1);
    }
    ~DesktopOpener() override {
        if (savedPath_) {
            setenv("PATH", savedPath_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }

    void InstallXdgOpen() {
        mkfifo(Given().c_str(), 0600);
        const std::filesystem::path script = bin_.Path() / "xdg-open";
        // With PATH cut down to the test's folder, the script can rely only on the absolute path
        // of its shell and on printf, which the usual shells have built in.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << Given() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    // What the opener was given, one argument a line; waits up to a minute for it.
    std::string ReadGiven() const {
        // Without O_NONBLOCK this open would hang for ever if the script never ran.
        const int fd = open(Given().c_str(), O_RDONLY | O_NONBLOCK);
        std::string given;
        pollfd ready{fd, POLLIN, 0};
        // A read before the writer arrives would return 0 and look like the end of the text, hence
        // the wait first.
        if (fd >= 0 && poll(&ready, 1, 60000) == 1) {
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
                if (n > 0) {
                    given.append(buffer, static_cast<std::size_t>(n));
                } else if (poll(&ready, 1, 60000) != 1) {
                    break;
                }
            }
        }
        close(fd);
        return given;
    }

    std::string Given() const { return fifo_.File("given"); }

private:
    test::TempDir bin_;
    test::TempDir fifo_;
    // Holds nothing when PATH was not set, which the destructor must tell apart from an empty
    // PATH.
    std::optional<std::string> savedPath_;
};

TEST_F(DesktopOpener, HandsTheAddressToXdgOpen) {
    InstallXdgOpen();
    const std::pair<std::string, std::string> cases[] = {
        {"https://varnelio.example.org", "https://varnelio.example.org\n"},
        {" www.example.org ", "http://www.example.org\n"},
        {"/photos/plage été.jpg", "file:///photos/plage%20%C3%A9t%C3%A9.jpg\n"},
    };
    for (const auto& [text, given] : cases) {
        // Open must return without waiting for the script, which blocks on the FIFO until
        // ReadGiven opens the other end.
        DefaultPresenter<TShellOpener>().Open(text);
        EXPECT_EQ(ReadGiven(), given) << text;
    }
}

TEST_F(DesktopOpener, WithoutXdgOpenSaysSoInFrench) {
    try {
        DefaultPresenter<TShellOpener>().Open("https://varnelio.example.org");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Impossible d'ouvrir https://varnelio.example.org : le programme xdg-open est introuvable "
                  "(paquet xdg-utils)");
    }
}

} // namespace
} // namespace varnelio
