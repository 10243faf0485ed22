#pragma once
// The desktop's special folders and its launchers for a program (freedesktop desktop entries,
// which play the part of shell links: ".desktop" for ".lnk").
//
//   std::string sendTo = GetSpecialFolderPath(CSIDL_SENDTO);     // no trailing "/"
//   CreateShellLink("\"/opt/varnelio/varnelio\"", sendTo + "/Varnelio");
//   // writes sendTo/Varnelio.desktop, whose Exec runs the program with the chosen file

#include <string>

namespace varnelio {

// The user's menu of programs, which file managers offer under "Open With":
// $XDG_DATA_HOME/applications.
inline constexpr int CSIDL_PROGRAMS = 2;
// The user's "Send To" menu of the file manager that has one: $XDG_DATA_HOME/Thunar/sendto.
inline constexpr int CSIDL_SENDTO = 9;

// The folder's path without a trailing "/", or the empty text for a folder this system lacks.
std::string GetSpecialFolderPath(int csidl);

// Writes a desktop entry that starts target with the chosen file, at linkPath with ".desktop"
// added unless it already ends so (in any case). The target may come in double quotes. The
// entry is named after the file. The folder is created when missing; a failure to write is not
// reported.
void CreateShellLink(const std::string& target, std::string linkPath);

// The entry's text: Type, Name, Exec (the program in quotes, escaped so that no character of its
// path can change what runs, then %f) and the photo types it takes.
std::string DesktopEntryText(const std::string& name, const std::string& program);

} // namespace varnelio
