/*
 * Opens the loopback TCP socket that the server modes accept clients on, and turns waiting
 * connections into client sockets. A mode calls listenOnLoopback once, then acceptClient in a
 * loop, and closes the sockets it gets.
 */
#include "tools/devserver/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace devserver {

int listenOnLoopback(int port, int backlog, const char* who) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) {
        std::fprintf(stderr, "%s: cannot open a socket: %s\n", who, std::strerror(errno));
        return -1;
    }
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, backlog) != 0) {
        std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%d: %s\n", who, port, std::strerror(errno));
        ::close(listener);
        return -1;
    }
    // With port 0 the system picks the port during bind, so the real number has to be read back
    // before it is printed.
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::printf("listening 127.0.0.1:%d\n", ntohs(addr.sin_port));
    // Stdout is buffered when it is a pipe; without the flush a waiting parent would not see the
    // line.
    std::fflush(stdout);
    return listener;
}

int acceptClient(int listener) {
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        // A signal only interrupts the wait, so accept is tried again.
        if (client < 0 && errno == EINTR) continue;
        if (client < 0) return -1;
        int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return client;
    }
}

}  // namespace devserver
