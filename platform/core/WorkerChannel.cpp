#include "platform/core/WorkerChannel.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

namespace varnelio {

namespace {

// Each message: its length on 8 bytes (the machine's order: both ends are this program), then
// its bytes; a descriptor rides with the length.
constexpr std::size_t kHeaderBytes = 8;

bool SendAll(int socket, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool ReceiveAll(int socket, std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(socket, bytes, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

bool WorkerChannel::Send(std::span<const std::uint8_t> message, int descriptor) {
    if (!socket_) {
        return false;
    }
    std::uint8_t header[kHeaderBytes];
    const std::uint64_t size = message.size();
    std::memcpy(header, &size, sizeof size);
    // The header and the message in one go, so that the other side wakes once for both.
    iovec parts[2] = {{header, sizeof header}, {const_cast<std::uint8_t*>(message.data()), message.size()}};
    msghdr envelope{};
    envelope.msg_iov = parts;
    envelope.msg_iovlen = message.empty() ? 1 : 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (descriptor >= 0) {
        envelope.msg_control = control;
        envelope.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&envelope);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &descriptor, sizeof descriptor);
    }
    ssize_t sent = 0;
    do {
        sent = ::sendmsg(socket_.Get(), &envelope, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent <= 0) {
        return false;
    }
    // What the first send did not take, should the socket's buffer have been full.
    auto done = static_cast<std::size_t>(sent);
    if (done < sizeof header) {
        if (!SendAll(socket_.Get(), header + done, sizeof header - done)) {
            return false;
        }
        done = sizeof header;
    }
    done -= sizeof header;
    return SendAll(socket_.Get(), message.data() + done, message.size() - done);
}

std::optional<WorkerChannel::Message> WorkerChannel::Receive(std::size_t maxBytes) {
    if (!socket_) {
        return std::nullopt;
    }
    Message message;
    // The header first: the message came with it (one send), so reading it blocks no more.
    std::uint8_t first[kHeaderBytes];
    iovec part{first, sizeof first};
    msghdr envelope{};
    envelope.msg_iov = &part;
    envelope.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    envelope.msg_control = control;
    envelope.msg_controllen = sizeof control;
    ssize_t got = 0;
    do {
        got = ::recvmsg(socket_.Get(), &envelope, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return std::nullopt;
    }
    // The first descriptor is the message's; any other one sent along is closed.
    for (cmsghdr* c = CMSG_FIRSTHDR(&envelope); c != nullptr; c = CMSG_NXTHDR(&envelope, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(c) + i * sizeof(int), sizeof descriptor);
            UniqueFd received(descriptor);
            if (!message.descriptor) {
                message.descriptor = std::move(received);
            }
        }
    }
    auto done = static_cast<std::size_t>(got);
    if (done < kHeaderBytes) {
        if (!ReceiveAll(socket_.Get(), first + done, kHeaderBytes - done)) {
            return std::nullopt;
        }
        done = kHeaderBytes;
    }
    std::uint64_t size = 0;
    std::memcpy(&size, first, sizeof size);
    if (size > maxBytes) {
        socket_.Reset();
        return std::nullopt;
    }
    message.bytes.resize(static_cast<std::size_t>(size));
    if (!ReceiveAll(socket_.Get(), message.bytes.data(), message.bytes.size())) {
        return std::nullopt;
    }
    return message;
}

} // namespace varnelio
