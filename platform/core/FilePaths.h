#pragma once
// Path rules shared by the loader, the save proposal and the remembered folder. A path delimiter
// is "/"; an extension is the part from the last "." that comes after the last delimiter.
//
//   ExtractFileExt("/photos/a.b.JPG") == ".JPG"     ExtractFileExt("/vacances.2004/plage") == ""
//   ExtractFilePath("/photos/a.jpg") == "/photos/"  ChangeFileExt("/photos/a.jpg", "_web.jpg")

#include <string>
#include <string_view>

namespace varnelio {

bool IsPathDelimiter(char c);
// The extension with its dot, or empty.
std::string ExtractFileExt(std::string_view path);
// The folder with its trailing delimiter, or empty.
std::string ExtractFilePath(std::string_view path);
// The path without its extension, followed by the new ending.
std::string ChangeFileExt(std::string_view path, std::string_view ending);
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);

} // namespace varnelio
