#pragma once
// Opening a photo for reading. Only a regular file is opened: a pipe, a device or a folder that
// bears a photo's name fails with EFOpenError ("Impossible d'ouvrir le fichier <path>") at once,
// and nothing here can block on opening.
//
//   UniqueFd fd = OpenRegularFile(path);          // read(fd.Get(), ...)
//   FileStream file = OpenRegularFileStream(path); // std::fread(..., file.get())

#include "platform/core/UniqueFd.h"

#include <cstdio>
#include <memory>
#include <string>

namespace varnelio {

struct FileStreamCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileStream = std::unique_ptr<std::FILE, FileStreamCloser>;

UniqueFd OpenRegularFile(const std::string& path);
FileStream OpenRegularFileStream(const std::string& path);
// The file `name` of an open folder (a link to a file is followed); `path` names it in errors.
UniqueFd OpenRegularFileAt(int folder, const std::string& name, const std::string& path);
// A stream over an open file, which it then owns.
FileStream StreamOf(UniqueFd fd, const std::string& path);

} // namespace varnelio
