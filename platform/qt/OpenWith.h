#pragma once
// The program among the user's applications, so that file managers offer it under "Open With"
// for photos and menus list it with its icon, without ever taking the place of the program the
// user or the system opens photos with.
//
//   InstallOpenWithEntry("Varnelio", "\"/opt/varnelio/varnelio\"", "org.example.Varnelio");

#include <string>

namespace varnelio {

// When the program is installed for the whole system (a desktop file named desktopFileName +
// ".desktop" in the system's applications folders), that entry is the one menus show, and the
// user's own entry is taken away. Otherwise writes $XDG_DATA_HOME/applications/<name>.desktop
// starting target, puts the icon into the user's icon theme folder, brings that folder's MIME
// cache up to date (which GIO-based file managers read), and keeps as the user's default, for
// each photo type the entry newly takes, the program that opened it by default until then.
// Files are written only when they change, and the MIME cache is brought up to date beside the
// start-up rather than before it goes on. Nothing here is reported: the program runs as well
// without these entries.
void InstallOpenWithEntry(const std::string& name, const std::string& target,
                          const std::string& desktopFileName);

// Waits for the MIME cache updates still running and does what follows them; the program calls
// it before it ends.
void FinishOpenWithUpdates();

// Whether the MIME cache of an applications folder lists the entry for the type.
bool MimeCacheLists(const std::string& folder, const std::string& type, const std::string& entry);

} // namespace varnelio
