// Alone in its file: a benchmark measures the start-up without this step by linking its own.
#include "app/Unit1.h"

namespace varnelio {

void InstallSendToShortcut(const std::string& name, const std::string& target) {
    std::string folder = GetSpecialFolderPath(CSIDL_SENDTO);
    if (!folder.empty()) {
        if (folder.back() != '/') {
            folder += '/';
        }
        CreateShellLink(target, folder + name, Application->DesktopFileName());
    }
    // The "Open With" menus of every file manager, and the applications menu.
    InstallOpenWithEntry(name, target, Application->DesktopFileName());
}

} // namespace varnelio
