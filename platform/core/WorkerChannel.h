#pragma once
// One end of the connection between a program and a worker process of its own (WorkerProcess.h):
// whole messages each way, each with a file descriptor when one is handed over. A side that is
// gone ends the other's reading, never its writing with a signal.
//
//   WorkerChannel channel(std::move(socket));
//   channel.Send(request, photoFd);                        // the other side gets a copy of photoFd
//   std::optional<WorkerChannel::Message> reply = channel.Receive(kMaxReply);   // nullopt: gone

#include "platform/core/UniqueFd.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace varnelio {

class WorkerChannel {
public:
    WorkerChannel() = default;
    explicit WorkerChannel(UniqueFd socket) : socket_(std::move(socket)) {}

    struct Message {
        std::vector<std::uint8_t> bytes;
        UniqueFd descriptor; // the one sent with it, or none
    };

    // Whether the whole message went; `descriptor` -1 for none.
    bool Send(std::span<const std::uint8_t> message, int descriptor = -1);
    // The next message, nullopt once the other side is gone, the connection broke or a message
    // claims more than `maxBytes` (the other side is then no longer trusted).
    std::optional<Message> Receive(std::size_t maxBytes);

    explicit operator bool() const { return static_cast<bool>(socket_); }
    void Close() { socket_.Reset(); }

private:
    UniqueFd socket_;
};

} // namespace varnelio
