#pragma once
// Folders of the file system and of the user, as the program needs them.

#include <string>

namespace varnelio {

// The path made absolute against the current folder ("" stays "").
std::string ExpandFileName(const std::string& path);
// True for an existing folder.
bool DirectoryExists(const std::string& path);
// True when files can be created in the folder.
bool FolderIsWritable(const std::string& path);
// Always false on Windows: a program's folder that can be written is its own (a portable copy,
// or the per-user install), and previews go beside it there.
bool IsInstalledProgramFolder(const std::string& programFolder, const std::string& desktopFileName);
// "c:\": where the program looks first for photos.
std::string DefaultPhotoFolder();
// The per-user folders for data and for files a program can make again: %APPDATA% and
// %LOCALAPPDATA%, no trailing "\".
std::string UserDataFolder();
std::string UserCacheFolder();

} // namespace varnelio
