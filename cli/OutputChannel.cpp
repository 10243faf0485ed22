/*
 * Collects a stream's characters in a fixed buffer and writes them to the descriptor when it is
 * full or the stream is flushed. The first error stays in error_, and from then on bytes are
 * dropped without another write.
 */
#include "cli/OutputChannel.h"

#include "platform/core/FullTransfer.h"

namespace varnelio {

OutputChannel::OutputChannel(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool OutputChannel::WriteAll(const char* data, std::size_t size) {
    if (error_ == 0) {
        error_ = WriteFull(fd_, {reinterpret_cast<const std::uint8_t*>(data), size}).error;
    }
    return error_ == 0;
}

bool OutputChannel::FlushBuffer() {
    const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Emptied after a failure too, so the same bytes are not tried again.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written;
}

OutputChannel::int_type OutputChannel::overflow(int_type c) {
    if (!FlushBuffer()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // A call with eof only flushes; not_eof keeps its success from looking like a failure.
    return traits_type::not_eof(c);
}

int OutputChannel::sync() {
    return FlushBuffer() ? 0 : -1;
}

} // namespace varnelio
