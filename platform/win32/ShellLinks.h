#pragma once
// The shell's special folders and its links (.lnk) to a program.
//
//   std::string sendTo = GetSpecialFolderPath(CSIDL_SENDTO);
//   CreateShellLink("\"C:\\Program Files\\Varnelio\\varnelio.exe\"", sendTo + "\\Varnelio");

#include "platform/core/Exceptions.h"

#include <windows.h>

#include <shlobj.h> // CSIDL_SENDTO and the other folders

#include <string>

namespace varnelio {

// The folder's path without a trailing "\" (SHGetSpecialFolderLocation), or "" when the system
// has none.
std::string GetSpecialFolderPath(int csidl);
// A shell link object that cannot be made or used: the system's words for it (or "Erreur OLE
// <code>"), or "Interface non supportée".
class EOleSysError : public Exception {
public:
    using Exception::Exception;
};

// Writes a shell link (IShellLinkW saved through IPersistFile) to target, which may come in double
// quotes, at linkPath, ".lnk" added unless its extension is that in any case. True when written:
// a folder that cannot be written is no error. The icon is the target's own.
bool CreateShellLink(const std::string& target, std::string linkPath, const std::string& icon = {});
// The target path a shell link holds, read back through the shell link object; "" when none.
std::string ShellLinkTarget(const std::string& linkFile);

} // namespace varnelio
