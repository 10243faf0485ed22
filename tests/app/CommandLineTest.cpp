#include "tests/platform/qt/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace varnelio::test {
namespace {

struct ProgramRun {
    int Status = -1;
    std::string Output;
};

// No display at all: a window the program tried to open would end it in failure.
constexpr const char* kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb";

// The program on a terminal, with the environment's display changed as `display` says (env's
// arguments).
ProgramRun RunProgram(const std::string& arguments, const std::string& display = kNoDisplay) {
    const std::string command = "env " + display + " '" + VARNELIO_EXE + "' " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.Output.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CommandLine, HelpAndVersionAnswerOnTheTerminalWithoutAWindow) {
    const TempHome home;
    const ProgramRun help = RunProgram("--help");
    EXPECT_EQ(help.Status, 0) << help.Output;
    EXPECT_TRUE(help.Output.starts_with("Utilisation : varnelio [PHOTO]\n")) << help.Output;
    EXPECT_NE(help.Output.find("--version"), std::string::npos);

    const ProgramRun version = RunProgram("--version ignoré.jpg");
    EXPECT_EQ(version.Status, 0) << version.Output;
    EXPECT_EQ(version.Output, std::string("varnelio ") + VARNELIO_VERSION + "\n");

    EXPECT_TRUE(std::filesystem::is_empty(home.DataHome())) << "no launcher is written";
    EXPECT_TRUE(std::filesystem::is_empty(home.ConfigHome()));
}

// Said before anything is written, in French, pointing to the tool that needs no display; no Qt
// abort.
TEST(CommandLine, WithoutADisplayItSaysSoAndPointsToTheBatch) {
    const TempHome home;
    const char* const displays[] = {
        "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE", // none set
        "-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:59999",                 // one that cannot be opened
        "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland",
    };
    for (const char* display : displays) {
        const ProgramRun run = RunProgram("photo.jpg", display);
        EXPECT_EQ(run.Status, 1) << display;
        EXPECT_EQ(run.Output,
                  "varnelio : aucun affichage graphique n'a pu être ouvert, et la fenêtre de Varnelio "
                  "en a besoin.\nSans affichage, varnelio-batch convertit les photos "
                  "(varnelio-batch --help).\n")
            << display;
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.DataHome())) << "no launcher is written";
}

TEST(CommandLine, AnyOtherFirstArgumentIsStillThePhoto) {
    const TempHome home;
    // Without a display the window cannot start: the argument was not taken as an option.
    EXPECT_NE(RunProgram("photo.jpg --help").Status, 0);
    EXPECT_NE(RunProgram("--aide").Status, 0);
}

} // namespace
} // namespace varnelio::test
