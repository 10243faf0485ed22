#pragma once
// Folders of the file system and of the user, as the program needs them.

#include <string>

namespace varnelio {

// The path made absolute against the current folder, without "." steps ("" stays ""): a name
// given on the command line keeps meaning the same file wherever the program later looks.
std::string ExpandFileName(const std::string& path);
// True for an existing folder (a file, a missing path or the empty text give false).
bool DirectoryExists(const std::string& path);
// True when files can be created in the folder.
bool FolderIsWritable(const std::string& path);
// True for the "bin" folder of an installed program: one beside share/applications/<name>.desktop,
// as an install under any prefix lays it out (a build folder or a portable copy is none).
bool IsInstalledProgramFolder(const std::string& programFolder, const std::string& desktopFileName);
// The user's home folder with a trailing "/": where the program looks first for photos.
std::string DefaultPhotoFolder();
// The per-user folder for data files ($XDG_DATA_HOME), no trailing "/".
std::string UserDataFolder();
// The per-user folder for files a program can make again ($XDG_CACHE_HOME), no trailing "/".
std::string UserCacheFolder();

} // namespace varnelio
