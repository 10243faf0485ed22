#pragma once
// Text at the Windows boundary: UTF-8 inside the program, UTF-16 at every system call (the W
// functions), and the system's error codes as the errno values the program's French texts know.
//
//   HANDLE file = CreateFileW(Wide(path).c_str(), ...);
//   std::string name = Utf8(data.cFileName);
//   errno = ErrnoOf(GetLastError());

#include <string>
#include <string_view>

namespace varnelio {

// Invalid sequences become U+FFFD.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

// The errno value closest to a Win32 error code (GetLastError) or an NTSTATUS.
int ErrnoOf(unsigned long windowsError);
int ErrnoOfStatus(long status);

// "erreur Windows n° 5" for codes no errno value stands for.
std::string SystemMessage(unsigned long windowsError);

} // namespace varnelio
