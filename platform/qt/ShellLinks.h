#pragma once
// The desktop's special folders and its launchers for a program (freedesktop desktop entries,
// which play the part of shell links: ".desktop" for ".lnk").
//
//   std::string sendTo = GetSpecialFolderPath(CSIDL_SENDTO);     // no trailing "/"
//   CreateShellLink("\"/opt/varnelio/varnelio\"", sendTo + "/Varnelio", "org.example.Varnelio");
//   // writes sendTo/Varnelio.desktop, whose Exec runs the program with the chosen file

#include <string>
#include <vector>

namespace varnelio {

// The user's menu of programs, which file managers offer under "Open With":
// $XDG_DATA_HOME/applications.
inline constexpr int CSIDL_PROGRAMS = 2;
// The user's "Send To" menu of the file manager that has one: $XDG_DATA_HOME/Thunar/sendto.
inline constexpr int CSIDL_SENDTO = 9;

// The folder's path without a trailing "/", or the empty text for a folder this system lacks.
std::string GetSpecialFolderPath(int csidl);

// The kinds of file a launcher of the program takes.
inline const std::vector<std::string> PhotoMimeTypes = {"image/jpeg", "image/bmp"};

// Writes a desktop entry that starts target with the chosen file, at linkPath with ".desktop"
// added unless it already ends so (in any case). The target may come in double quotes. The
// entry is named after the file, shows the icon of that name (none when empty) and pairs with the
// windows of the application's name. The folder is created when missing. The file is written
// only when it does not already hold that entry; whether it was (a failure to write is not
// reported, and gives false).
bool CreateShellLink(const std::string& target, std::string linkPath, const std::string& icon = {});

// The entry's text: Type, Name, Exec (the program in quotes, escaped so that no character of its
// path can change what runs, then %f), the icon, start-up notification, the class of the
// program's windows (none when empty), the menu categories and the photo types it takes.
std::string DesktopEntryText(const std::string& name, const std::string& program, const std::string& icon,
                             const std::string& windowClass = {});

} // namespace varnelio
