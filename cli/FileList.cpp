/*
 * Cuts a stream of bytes into photo paths, a window at a time. Next calls Take, which lets Fill
 * cut entries out of the block in buffer_ and reads another block once that one is used up;
 * EndEntry checks each finished entry and adds it to the window. The start of an entry cut by the
 * end of a block waits in entry_ for the rest. CheckAhead reads through the same descriptor from
 * its current offset, so it belongs before the first Next: what is already in buffer_ would be
 * missed.
 */
#include "cli/FileList.h"

#include "cli/BatchOptions.h"
#include "jobs/FailureText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelio {

namespace {

constexpr std::size_t kReadBlock = 1 << 16;

std::string ListError(const std::string& name, int error) {
    return "impossible de lire la liste " + name + " : " +
           SystemErrorText(std::error_code(error, std::generic_category()));
}

std::string HexByte(unsigned char byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

} // namespace

FileListReader::FileListReader(const std::string& path, bool nullSeparated)
    : name_(path == "-" ? "de l'entrée standard" : path), nullSeparated_(nullSeparated) {
    if (path == "-") {
        // owned_ stays empty here, so the reader does not close standard input when it is
        // destroyed.
        fd_ = STDIN_FILENO;
    } else {
        owned_ = UniqueFd(::openat(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!owned_) {
            throw UsageError(ListError(path, errno));
        }
        fd_ = owned_.Get();
    }
    Open();
}

FileListReader::FileListReader(int fd, const std::string& name, bool nullSeparated)
    : name_(name), fd_(fd), nullSeparated_(nullSeparated) {
    Open();
}

void FileListReader::Open() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        throw UsageError(ListError(name_, errno));
    }
    // open with O_RDONLY accepts a folder and only a later read would fail, so a folder is refused
    // here, before any entry is taken.
    if (S_ISDIR(info.st_mode)) {
        throw UsageError(ListError(name_, EISDIR));
    }
    regular_ = S_ISREG(info.st_mode);
}

void FileListReader::CheckAhead() {
    const off_t at = regular_ ? ::lseek(fd_, 0, SEEK_CUR) : -1;
    if (at < 0) {
        return;
    }
    // The second reader has its own buffer and entry count but shares the file offset, which is
    // why the offset is put back afterwards.
    FileListReader check(fd_, name_, nullSeparated_);
    check.checking_ = true;
    std::vector<BatchInput> window;
    // With checking_ set nothing enters the window and no bytes are counted, so neither limit is
    // reached: a single Next reads to the end and returns false, or throws at once because the
    // window is empty.
    while (check.Next(window, std::numeric_limits<std::size_t>::max(), kReadBlock)) {
    }
    ::lseek(fd_, at, SEEK_SET);
}

std::string FileListReader::Where() const {
    // number_ counts the entries already ended, so the one being read is number_ + 1, counted from
    // 1.
    return "la liste " + name_ + (nullSeparated_ ? ", entrée " : ", ligne ") + std::to_string(number_ + 1);
}

void FileListReader::EndEntry(std::vector<BatchInput>& window, std::size_t& bytes) {
    // This comes before the search for control characters, which would otherwise refuse the '\r'
    // of each "\r\n" line.
    if (!nullSeparated_ && entry_.ends_with('\r')) {
        entry_.pop_back();
    }
    // One pass without a branch finds whether any byte is wrong; only then is it looked for.
    bool wrong = false;
    for (const char c : entry_) {
        const auto byte = static_cast<unsigned char>(c);
        wrong |= byte < 0x20 || byte == 0x7F;
    }
    if (wrong && !nullSeparated_) {
        for (const char c : entry_) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte == 0) {
                throw UsageError(Where() + " : octet nul ; pour une liste de find -print0, ajoutez -0");
            }
            if (byte < 0x20 || byte == 0x7F) {
                throw UsageError(Where() + " : caractère de contrôle " + HexByte(byte) +
                                 " ; pour des noms qui en contiennent, séparez-les par des octets nuls "
                                 "(find -print0) et ajoutez -0");
            }
        }
    }
    if (!entry_.empty() && !checking_) {
        // A copy of the exact size: the entry's buffer grew by doubling, and is used again.
        BatchInput input;
        input.photo = entry_;
        bytes += entry_.size();
        window.push_back(std::move(input));
    }
    entry_.clear();
    // Empty entries count too, so that the number in a message matches the line in the list.
    ++number_;
}

bool FileListReader::Fill(std::vector<BatchInput>& window, std::size_t maxEntries, std::size_t maxBytes,
                          std::size_t& bytes) {
    const char separator = nullSeparated_ ? '\0' : '\n';
    while (taken_ < buffer_.size()) {
        const char* data = buffer_.data() + taken_;
        const std::size_t size = buffer_.size() - taken_;
        const auto* end = static_cast<const char*>(std::memchr(data, separator, size));
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - data) : size;
        // Tested before the append, so entry_ never grows past the limit even when no separator
        // ever comes. An entry of exactly 4096 bytes still passes.
        if (entry_.size() + length > kMaxFileListEntry) {
            throw UsageError(Where() + " : plus de " + std::to_string(kMaxFileListEntry) + " octets sans " +
                             (nullSeparated_ ? "octet nul (une liste séparée par des fins de ligne ? sans -0)"
                                             : "fin de ligne"));
        }
        entry_.append(data, length);
        if (end == nullptr) {
            taken_ = buffer_.size();
            return false;
        }
        taken_ += length + 1;
        EndEntry(window, bytes);
        // Tested after the entry is added, so the paths may pass maxBytes by part of the last one.
        if (window.size() >= maxEntries || bytes >= maxBytes) {
            return true;
        }
    }
    return false;
}

bool FileListReader::Next(std::vector<BatchInput>& window, std::size_t maxEntries, std::size_t maxBytes) {
    window.clear();
    // pending_ is not cleared, so each later call throws the same error again.
    if (pending_) {
        throw *pending_;
    }
    // The entries before a wrong one are handed out first; the next call says what is wrong.
    try {
        return Take(window, maxEntries, maxBytes);
    } catch (const UsageError& e) {
        if (window.empty()) {
            throw;
        }
        pending_ = e;
        return true;
    }
}

bool FileListReader::Take(std::vector<BatchInput>& window, std::size_t maxEntries, std::size_t maxBytes) {
    std::size_t bytes = 0;
    while (!Fill(window, maxEntries, maxBytes, bytes)) {
        // Once the end was seen, read is not called again; on a terminal it would wait for more
        // input.
        if (ended_) {
            return !window.empty();
        }
        buffer_.resize(kReadBlock);
        taken_ = 0;
        ssize_t n = 0;
        do {
            n = ::read(fd_, buffer_.data(), buffer_.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            throw UsageError(ListError(name_, errno));
        }
        // Fill takes buffer_.size() as the number of bytes read, so the block is cut down to what
        // read gave.
        buffer_.resize(static_cast<std::size_t>(n));
        if (n == 0) {
            ended_ = true;
            // The last entry, with no separator after it.
            EndEntry(window, bytes);
            return !window.empty();
        }
    }
    return true;
}

namespace {

std::vector<BatchInput> Whole(FileListReader& list) {
    std::vector<BatchInput> all;
    std::vector<BatchInput> window;
    // The byte limit keeps each window small; Next empties the window, so its moved-from entries
    // are not seen again.
    while (list.Next(window, std::numeric_limits<std::size_t>::max(), kReadBlock)) {
        all.insert(all.end(), std::make_move_iterator(window.begin()), std::make_move_iterator(window.end()));
    }
    return all;
}

} // namespace

std::vector<BatchInput> ReadFileList(int fd, const std::string& name, bool nullSeparated) {
    FileListReader list(fd, name, nullSeparated);
    return Whole(list);
}

std::vector<BatchInput> ReadFileList(const std::string& path, bool nullSeparated) {
    FileListReader list(path, nullSeparated);
    return Whole(list);
}

} // namespace varnelio
