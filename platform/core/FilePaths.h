#pragma once
// Path rules shared by the loader, the save proposal and the remembered folder. A path delimiter
// is "/" (on Windows also "\" and ":"); an extension is the part from the last "." that comes
// after the last delimiter. Paths are UTF-8; PathOf hands one to std::filesystem, which on Windows
// would read a std::string in the system's code page.
//
//   ExtractFileExt("/photos/a.b.JPG") == ".JPG"     ExtractFileExt("/vacances.2004/plage") == ""
//   ExtractFilePath("/photos/a.jpg") == "/photos/"  ChangeFileExt("/photos/a.jpg", "_web.jpg")

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace varnelio {

bool IsPathDelimiter(char c);
// Where the path's last delimiter is, or npos.
std::size_t LastPathDelimiter(std::string_view path);
// The folder part of a path as written ("" for none; a root keeps its delimiter: "/", on Windows
// also "C:\\" and "C:") and its name, which is empty when the path ends with a delimiter.
std::pair<std::string_view, std::string_view> SplitFolderAndName(std::string_view path);
// The extension with its dot, or empty.
std::string ExtractFileExt(std::string_view path);
// The folder with its trailing delimiter, or empty.
std::string ExtractFilePath(std::string_view path);
// The path without its extension, followed by the new ending.
std::string ChangeFileExt(std::string_view path, std::string_view ending);
std::string UpperCaseAscii(std::string_view text);
// The folder, a delimiter unless it ends with one or is empty, then the name. The delimiter is "/",
// or on Windows the last one the folder has ("\" in "C:\Photos"), so that a path prints as its
// folder was typed.
std::string JoinPath(std::string_view folder, std::string_view name);
// The delimiter JoinPath puts after that folder.
char PathSeparatorFor(std::string_view folder);
inline std::filesystem::path PathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
std::string LowerCaseAscii(std::string_view text);

} // namespace varnelio
