// Alone in its file: a benchmark measures the start-up without this step by linking its own.
#include "app/Unit1.h"

#include "platform/core/FilePaths.h"
namespace varnelio {

void InstallSendToShortcut(const std::string& name, const std::string& target) {
    const std::string folder = GetSpecialFolderPath(CSIDL_SENDTO);
    if (!folder.empty()) {
        CreateShellLink(target, JoinPath(folder, name), Application->DesktopFileName());
    }
    // The "Open With" menus of every file manager, and the applications menu.
    InstallOpenWithEntry(name, target, Application->DesktopFileName());
}

} // namespace varnelio
