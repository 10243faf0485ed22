#pragma once
// Photo paths read from a list (--files-from): one per line, or each ended by a NUL byte
// (find -print0). Each path is taken as it stands, as a photo given as an argument would be: a
// folder in a list is not walked. A list of any length is read a window at a time, so that a
// batch's memory does not grow with it.
//
//   FileListReader list("liste.txt", false);              // throws UsageError
//   list.CheckAhead();                                     // a file: the whole list, now
//   std::vector<BatchInput> window;
//   while (list.Next(window, 16384, 4 << 20)) { ... }      // throws UsageError at a wrong entry
//
// Empty entries are passed over; a line may end with "\r\n". A line holding a control character,
// a NUL byte without -0, or an entry longer than any path is refused: such a list is most likely
// not a list. A list that can be read again (a file) is checked whole before any photo is
// converted; one from a pipe is checked as it comes, so a wrong entry stops the run there.

#include "cli/BatchOptions.h"
#include "jobs/PhotoWalk.h"
#include "platform/core/UniqueFd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnelio {

inline constexpr std::size_t kMaxFileListEntry = 4096;

class FileListReader {
public:
    // "-" reads standard input.
    FileListReader(const std::string& path, bool nullSeparated);
    // An open descriptor, which `name` names in messages; the reader does not close it.
    FileListReader(int fd, const std::string& name, bool nullSeparated);

    // Reads the whole list once and goes back to where it was, when the list can be read again;
    // throws UsageError at its first wrong entry. A pipe is left alone.
    void CheckAhead();

    // Adds to `window` (emptied first) the next entries, up to `maxEntries` of them or about
    // `maxBytes` of paths; false once the list is over and nothing was added.
    bool Next(std::vector<BatchInput>& window, std::size_t maxEntries, std::size_t maxBytes);
    // Whether the list is known to be over: the next Next gives nothing.
    bool AtEnd() const { return ended_ && taken_ >= buffer_.size(); }

private:
    void Open();
    bool Take(std::vector<BatchInput>& window, std::size_t maxEntries, std::size_t maxBytes);
    // Takes entries from what was read until the window is full; whether it is.
    bool Fill(std::vector<BatchInput>& window, std::size_t maxEntries, std::size_t maxBytes,
              std::size_t& bytes);
    // The entry read so far is over: checked, and added when not empty.
    void EndEntry(std::vector<BatchInput>& window, std::size_t& bytes);
    std::string Where() const;

    std::string name_;
    UniqueFd owned_;
    int fd_ = -1;
    bool nullSeparated_;
    bool regular_ = false;
    std::string buffer_;    // bytes read and not yet taken
    std::size_t taken_ = 0; // of buffer_
    std::string entry_;     // the entry being read, cut by the end of a read
    std::size_t number_ = 0;
    bool ended_ = false;
    bool checking_ = false;             // CheckAhead's reader: entries are checked, not kept
    std::optional<UsageError> pending_; // a wrong entry met after the window's others
};

// The whole list at once (for tests and small lists).
std::vector<BatchInput> ReadFileList(const std::string& path, bool nullSeparated);
std::vector<BatchInput> ReadFileList(int fd, const std::string& name, bool nullSeparated);

} // namespace varnelio
