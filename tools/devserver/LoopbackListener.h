// The listening socket of every dev-server mode: 127.0.0.1 only, so nothing
// beyond this machine reaches a test server.
#pragma once

namespace devserver {
// Listens on 127.0.0.1:port (0 picks a free port) and prints
// "listening 127.0.0.1:P" for the process that started the server. Returns the
// socket, or -1 after an error message prefixed with `who`.
int listenOnLoopback(int port, int backlog, const char* who);
// The next client of the listener, with no-delay set so small packets go out
// at once; -1 when the listener fails.
int acceptClient(int listener);
}  // namespace devserver
