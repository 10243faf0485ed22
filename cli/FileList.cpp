/*
 * Turns the bytes of a list into a vector of BatchInput, one for each entry that is not empty.
 * ReadFileList by path opens the file, or picks standard input, and hands the descriptor to the
 * overload that checks it and reads it block by block. Each block goes to a ListReader, which
 * keeps an unfinished entry until the next block completes it. Finish has to follow the last
 * block, since it closes an entry that no separator ends. Failures to open or read, and refusals
 * of the content, leave as UsageError.
 */
#include "FileList.h"

#include "BatchOptions.h"
#include "FailureText.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelio {

namespace {

std::string ListError(const std::string& name, std::error_code code) {
    return "impossible de lire la liste " + name + " : " + SystemErrorText(code);
}

// The high four bits pick the first digit and the low four the second: 27 gives 1 and 11, hence
// "0x1B".
std::string HexByte(unsigned char byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

// Collects the entries of a list as its bytes arrive, refusing what no list of paths holds.
class ListReader {
public:
    ListReader(const std::string& name, bool nullSeparated) : name_(name), nullSeparated_(nullSeparated) {}

    void Take(const char* data, std::size_t size) {
        while (size > 0) {
            const auto* end = static_cast<const char*>(std::memchr(data, Separator(), size));
            const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - data) : size;
            // Tested before the append, so entry_ never grows past the limit: with 3000 bytes
            // held, 1096 more pass and 1097 throw. A carriage return before the line feed counts
            // too.
            if (entry_.size() + length > kMaxFileListEntry) {
                throw UsageError(
                    Where() + " : plus de " + std::to_string(kMaxFileListEntry) + " octets sans " +
                    (nullSeparated_ ? "octet nul (une liste séparée par des fins de ligne ? sans -0)"
                                    : "fin de ligne"));
            }
            entry_.append(data, length);
            // No separator in what is left: the piece stays in entry_ for the next call or for
            // Finish.
            if (end == nullptr) {
                return;
            }
            EndEntry();
            data = end + 1;
            // The separator is consumed as well: "ab\ncd" has length 2, so 5 bytes become 2.
            size -= length + 1;
        }
    }

    std::vector<BatchInput> Finish() {
        // After a final separator entry_ is empty, so this adds nothing. The entries are then
        // moved out, which leaves the reader spent.
        EndEntry();
        return std::move(inputs_);
    }

private:
    char Separator() const { return nullSeparated_ ? '\0' : '\n'; }

    std::string Where() const {
        return "la liste " + name_ + (nullSeparated_ ? ", entrée " : ", ligne ") +
               std::to_string(number_ + 1);
    }

    void EndEntry() {
        // Must run before the control character check, which would refuse the carriage return.
        // Only one is removed, so a second one is still refused.
        if (!nullSeparated_ && entry_.ends_with('\r')) {
            entry_.pop_back();
        }
        if (!nullSeparated_) {
            for (const char c : entry_) {
                // Without the cast, bytes from 0x80 up could be negative and be refused as below
                // 0x20, accented letters among them.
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
        if (!entry_.empty()) {
            // A copy of the exact size: the entry's buffer grew by doubling, and is used again.
            BatchInput input;
            input.photo = entry_;
            inputs_.push_back(std::move(input));
        }
        entry_.clear();
        // Empty entries count too, so that the number in a message matches the line in the file.
        ++number_;
    }

    // A reference: the name must outlive the reader.
    const std::string& name_;
    const bool nullSeparated_;
    std::string entry_;
    std::size_t number_ = 0;
    std::vector<BatchInput> inputs_;
};

} // namespace

std::vector<BatchInput> ReadFileList(int fd, const std::string& name, bool nullSeparated) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw UsageError(ListError(name, std::error_code(errno, std::generic_category())));
    }
    if (S_ISDIR(info.st_mode)) {
        throw UsageError(ListError(name, std::error_code(EISDIR, std::generic_category())));
    }
    const auto tooLarge = [&] {
        return UsageError("la liste " + name + " dépasse " + std::to_string(kMaxFileListBytes >> 20) +
                          " Mio ; coupez-la en plusieurs listes (split)");
    };
    // Only a regular file tells its size beforehand; for a pipe, the running total below sets the
    // limit.
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxFileListBytes) {
        throw tooLarge();
    }
    ListReader reader(name, nullSeparated);
    std::uint64_t total = 0;
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw UsageError(ListError(name, std::error_code(errno, std::generic_category())));
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::uint64_t>(n);
        // Also catches a regular file that grew after fstat.
        if (total > kMaxFileListBytes) {
            throw tooLarge();
        }
        reader.Take(buffer.data(), static_cast<std::size_t>(n));
    }
    return reader.Finish();
}

std::vector<BatchInput> ReadFileList(const std::string& path, bool nullSeparated) {
    if (path == "-") {
        return ReadFileList(STDIN_FILENO, "de l'entrée standard", nullSeparated);
    }
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        throw UsageError(ListError(path, std::error_code(errno, std::generic_category())));
    }
    return ReadFileList(fd.Get(), path, nullSeparated);
}

} // namespace varnelio
