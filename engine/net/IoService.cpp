#include "engine/net/IoService.h"

#include <thread>
#include <vector>

namespace engine {

namespace {
// The context is never destroyed: handlers still queued at exit may own
// sockets, and tearing those down after the services would be unsafe. The
// threads are stopped and joined when the program ends.
struct Pool {
    asio::io_context* io = new asio::io_context();
    asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(*io);
    std::vector<std::thread> threads;

    Pool() {
        for (int i = 0; i < 2; ++i) threads.emplace_back([this] { io->run(); });
    }
    ~Pool() {
        guard.reset();
        io->stop();
        for (auto& t : threads) t.join();
    }
};
}  // namespace

asio::io_context& IoService::context() {
    static Pool pool;
    return *pool.io;
}

}  // namespace engine
