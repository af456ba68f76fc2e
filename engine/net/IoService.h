// The process-wide asio I/O service behind engine TCP connections: one
// io_context served by a small pool of I/O threads, started on first use.
// Only engine/net sources include this header.
#pragma once

// A standard header first: asio picks its allocator from the library's
// configuration, and every file must see the same choice.
#include <cstddef>

#define ASIO_STANDALONE 1
#include <asio.hpp>

namespace engine {

class IoService {
public:
    static asio::io_context& context();
};

}  // namespace engine
