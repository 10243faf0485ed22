#pragma once
// Standard output as a stream that remembers why a write failed, so that the batch can tell a
// closed pipe (end quietly) from a full disk (say so).
//
//   OutputChannel channel(STDOUT_FILENO);
//   std::ostream out(&channel);
//   ...
//   if (channel.Error() == EPIPE) ...

#include <array>
#include <streambuf>

namespace varnelio {

class OutputChannel : public std::streambuf {
public:
    explicit OutputChannel(int fd);

    // The errno of the first write that failed, or 0.
    int Error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool WriteAll(const char* data, std::size_t size);
    bool FlushBuffer();

    int fd_;
    int error_ = 0;
    std::array<char, 1 << 16> buffer_;
};

} // namespace varnelio
