// The window's start-up, as a user waits for it: from the moment the process is started to the
// moment its first window is mapped on the display (the main window; with a photo, the size
// report, which the preview shows before the main window). Each figure is the median of several
// starts, in a private home:
//   first start   the home holds nothing yet: the launchers, icons and MIME cache are written
//   later start   the home holds what a former start wrote, as on every start but the first
//   no launchers  the same program linked without its launcher step, the reference
// The later starts must stay within 10 % of the reference.
//
//   xvfb-run -a varnelio_startup_bench build/app/varnelio build/bench/varnelio_no_launchers PHOTO [RUNS]

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) != 0) {
            std::fprintf(stderr, "no display: run under xvfb-run\n");
            std::exit(2);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = Atom("_NET_WM_PID");
        xcb_flush(connection_);
    }
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Waits for a top-level window of the process to be mapped; false when the display closed.
    bool WaitForWindowOf(pid_t pid) {
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            std::free(event);
            if (mapped && OwnerOf(window) == pid) {
                return true;
            }
        }
        return false;
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    std::optional<pid_t> OwnerOf(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        std::optional<pid_t> pid;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
            pid = static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply)));
        }
        std::free(reply);
        return pid;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

// A private home: HOME and the XDG folders in a fresh folder, removed at the end.
class Home {
public:
    Home() {
        char pattern[] = "/tmp/varnelio-startup-XXXXXX";
        path_ = mkdtemp(pattern);
        for (const char* folder : {"home", "config", "data", "cache", "runtime"}) {
            std::filesystem::create_directories(path_ / folder);
        }
        std::filesystem::permissions(path_ / "runtime", std::filesystem::perms::owner_all);
    }
    ~Home() { std::filesystem::remove_all(path_); }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    std::vector<std::string> Environment() const {
        std::vector<std::string> variables = {
            "HOME=" + (path_ / "home").string(),
            "XDG_CONFIG_HOME=" + (path_ / "config").string(),
            "XDG_DATA_HOME=" + (path_ / "data").string(),
            "XDG_CACHE_HOME=" + (path_ / "cache").string(),
            "XDG_RUNTIME_DIR=" + (path_ / "runtime").string(),
        };
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            if (!variable.starts_with("HOME=") && !variable.starts_with("XDG_")) {
                variables.push_back(variable);
            }
        }
        return variables;
    }

private:
    std::filesystem::path path_;
};

// One start: seconds from the spawn to the first window of the process; the process is then ended.
double TimeOneStart(Display& display, const std::string& program, const std::string& photo,
                    const Home& home) {
    std::vector<std::string> arguments = {program};
    if (!photo.empty()) {
        arguments.push_back(photo);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = home.Environment();
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(2);
    }
    const bool shown = display.WaitForWindowOf(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!shown) {
        std::fprintf(stderr, "%s showed no window\n", program.c_str());
        std::exit(2);
    }
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

enum class Kind { FirstStart, LaterStart };

double MedianStart(Display& display, const std::string& program, const std::string& photo, Kind kind,
                   int runs) {
    std::vector<double> times;
    std::optional<Home> kept;
    if (kind == Kind::LaterStart) {
        kept.emplace();
        TimeOneStart(display, program, photo, *kept);
    }
    for (int run = 0; run < runs; ++run) {
        if (kind == Kind::FirstStart) {
            const Home fresh;
            times.push_back(TimeOneStart(display, program, photo, fresh));
        } else {
            times.push_back(TimeOneStart(display, program, photo, *kept));
        }
    }
    return Median(times);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PROGRAM PROGRAM_WITHOUT_LAUNCHERS PHOTO [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    const std::string withoutLaunchers = argv[2];
    const std::string photo = argv[3];
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 15;

    Display display;
    bool within = true;
    std::printf("Start-up to the first window, median of %d starts (ms)\n", runs);
    std::printf("%-12s %12s %12s %13s %10s\n", "", "first start", "later start", "no launchers", "later/ref");
    std::vector<std::pair<const char*, std::string>> cases = {{"no photo", ""}};
    if (std::filesystem::is_regular_file(photo)) {
        cases.emplace_back("photo", photo);
    } else {
        std::printf("(%s is absent: no start with a photo)\n", photo.c_str());
    }
    for (const auto& [label, argument] : cases) {
        const double first = MedianStart(display, program, argument, Kind::FirstStart, runs);
        const double later = MedianStart(display, program, argument, Kind::LaterStart, runs);
        const double reference = MedianStart(display, withoutLaunchers, argument, Kind::LaterStart, runs);
        std::printf("%-12s %12.1f %12.1f %13.1f %9.1f%%\n", label, first * 1e3, later * 1e3, reference * 1e3,
                    100.0 * later / reference);
        within = within && later <= reference * 1.10;
    }
    if (cases.size() > 1) {
        std::printf("photo: %s\n", photo.c_str());
    }
    if (!within) {
        std::printf("later starts are more than 10 %% slower than without the launcher step\n");
        return 1;
    }
    return 0;
}
