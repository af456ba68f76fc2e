#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "util/AppConst.h"
#include "util/Util.h"
#include "tests/support/EngineFixture.h"
#include "tests/util/UtilInternals.h"

using GameWork::AppConst;
using GameWork::Util;
using GameWork::UtilInternals;

namespace {

// A loopback stand-in for the public IP-echo service: answers each request
// with a fixed reply after a delay, and keeps the request lines it saw.
class EchoServer {
public:
    // Port 0 lets the system pick a free port, which getsockname then reads back; the thread
    // starts only after that. If bind or listen fails, the port stays 0 and no thread runs. The
    // reply is sent byte for byte, so a test can pass a broken one.
    EchoServer(std::string reply, int delayMs = 0) : reply_(std::move(reply)), delayMs_(delayMs) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 8) != 0) return;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the thread polls fd_ until it sees the flag, so the socket may be closed
    // only after the join.
    ~EchoServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int requests() const { return requests_; }
    // A plain string without a lock. The server thread fills it before it replies or closes the
    // connection, so read it only once the first request has finished.
    std::string firstRequestLine() const { return firstLine_; }

    static std::string ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 1000) <= 0) break;
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, size_t(n));
            }
            if (requests_++ == 0) firstLine_ = request.substr(0, request.find("\r\n"));
            for (int waited = 0; waited < delayMs_ && !stop_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The client may close early (a reply past its limit): no SIGPIPE.
            if (!stop_) (void)!::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    std::string reply_;
    int delayMs_;
    int fd_ = -1;
    int port_ = 0;
    // Shared by the test thread and the server thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::string firstLine_;
    std::thread thread_;
};

class UtilWhiteListTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AppConst::AppState = 0;
    }
    // Both values outlive the test object, so leaving them set would carry over into whichever
    // test runs next.
    void TearDown() override {
        AppConst::IpEchoServerAddress.clear();
        AppConst::AppState = 0;
        EngineTest::TearDown();
    }
    // Uses the steady clock, which a change of the system time cannot disturb.
    static double secondsOf(const std::function<void()>& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

TEST_F(UtilWhiteListTest, GetIPAsksTheEchoPathAndGivesTheAddressOrNothing) {
    struct Row {
        const char* what;
        std::string reply;
        std::string ip;
        const char* error;  // "" when none
    };
    const Row rows[] = {
        {"an address with a line break", EchoServer::ok("203.0.113.7\n"), "203.0.113.7", ""},
        {"an IPv6 address", EchoServer::ok("2001:db8::5"), "2001:db8::5", ""},
        {"an error status", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nno", "",
         "GetIP: HTTP/1.1 500"},
        {"a page instead of an address", EchoServer::ok("<html>203.0.113.7</html>"), "",
         "bytes that are not an address"},
        {"a reply longer than any address", EchoServer::ok(std::string(4000, '1')), "", "GetIP:"},
        {"a connection closed without a reply", "", "", "GetIP:"},
        {"eight megabytes", EchoServer::ok(std::string(8 << 20, '7')), "", "GetIP:"},
        {"an address followed by binary", EchoServer::ok(std::string("203.0.113.7\0\x01\xff", 14)), "",
         "bytes that are not an address"},
        {"binary", EchoServer::ok(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), "",
         "bytes that are not an address"},
        {"an address with a port", EchoServer::ok("203.0.113.7:8080"), "", "bytes that are not an address"},
        {"an IPv6 address with a port", EchoServer::ok("[2001:db8::5]:443"), "", "bytes that are not an address"},
        {"a bracketed IPv6 address", EchoServer::ok("[2001:db8::5]"), "", "bytes that are not an address"},
        {"an IPv6 address with a zone", EchoServer::ok("fe80::1%eth0"), "", "bytes that are not an address"},
        {"an IPv4-mapped IPv6 address", EchoServer::ok("::ffff:203.0.113.7"), "::ffff:203.0.113.7", ""},
        {"two addresses", EchoServer::ok("203.0.113.7, 198.51.100.2"), "", "bytes that are not an address"},
    };
    for (const Row& r : rows) {
        EchoServer server(r.reply);
        AppConst::IpEchoServerAddress = server.address();
        EXPECT_EQ(UtilInternals::GetIP(), r.ip) << r.what;
        EXPECT_EQ(server.firstRequestLine(), "GET /dyndns/getip HTTP/1.1") << r.what;
        if (*r.error) {
            EXPECT_TRUE(expectedError(r.error)) << r.what;
        }
    }
    // Nothing listening, and an address that is no web address at all.
    {
        int port;
        {
            EchoServer gone("");
            port = std::stoi(gone.address().substr(17));
        }
        AppConst::IpEchoServerAddress = "http://127.0.0.1:" + std::to_string(port);
        EXPECT_EQ(UtilInternals::GetIP(), "");
    }
    AppConst::IpEchoServerAddress = "file:///etc/hostname";
    EXPECT_EQ(UtilInternals::GetIP(), "");
    EXPECT_TRUE(expectedError("the IP-echo address is not an http(s) address"));
}

TEST_F(UtilWhiteListTest, ASlowEchoServiceGivesNothingWithinTheTimeOut) {
    // The delay is four times the time-out. The address would match the list, so only the time-out
    // can make the answer false.
    EchoServer slow(EchoServer::ok("10.0.0.2"), 8000);
    AppConst::IpEchoServerAddress = slow.address();
    bool listed = true;
    const double took = secondsOf([&] { listed = Util::CheckIPWhiteList("white:10.0.0.2"); });
    EXPECT_FALSE(listed);
    // The lower bound shows that the call really waited, with 50 ms of slack for timer precision;
    // the upper one leaves half a second for a busy machine.
    EXPECT_GE(took, Util::kIpEchoTimeoutMs / 1000.0 - 0.05);
    EXPECT_LT(took, Util::kIpEchoTimeoutMs / 1000.0 + 0.5);
    EXPECT_TRUE(expectedError("the IP-echo service did not answer within 2000 ms"));
    // The address line is logged even when there is no address to show.
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "本机外网IP:"));
    // The abandoned request does not hold the next frame either.
    EXPECT_LT(secondsOf([&] { frames(1); }), 0.5);
}

TEST_F(UtilWhiteListTest, TheListAfterTheFirstColonIsMatchedEntryByEntry) {
    EchoServer server(EchoServer::ok("10.0.0.2\n"));
    AppConst::IpEchoServerAddress = server.address();
    struct Row {
        const char* list;
        bool listed;
    };
    const Row rows[] = {
        {"white:10.0.0.1, 10.0.0.2", true},  // entries are trimmed
        {"10.0.0.2", false},                 // no list part
        {"white:10.0.0.3:10.0.0.2", false},  // only the second piece is the list
        {":10.0.0.2:", true},
        {"white:10.0.0.20,10.0.0.", false},  // whole entries only
    };
    int fetched = 0;
    for (const Row& r : rows) {
        EXPECT_EQ(Util::CheckIPWhiteList(r.list), r.listed) << r.list;
        EXPECT_EQ(server.requests(), ++fetched) << r.list << ": the address is fetched every time";
    }
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "白名单IP:10.0.0.2"));
    EXPECT_EQ(log_.count(engine::LogLevel::Info, "白名单用户"), 2u);
}

TEST_F(UtilWhiteListTest, NoAddressNeverMatchesAndSomeDevicesNeverAsk) {
    EchoServer failing("HTTP/1.1 503 Unavailable\r\nContent-Length: 0\r\n\r\n");
    AppConst::IpEchoServerAddress = failing.address();
    // The entries trim to empty texts and the failed request gives an empty address. The two must
    // not count as equal.
    EXPECT_FALSE(Util::CheckIPWhiteList("white:, "));
    EXPECT_TRUE(expectedError("GetIP: HTTP/1.1 503"));
    EXPECT_EQ(failing.requests(), 1);

    EchoServer server(EchoServer::ok("10.0.0.2"));
    AppConst::IpEchoServerAddress = server.address();
    AppConst::AppState = 1;  // held by the version check
    EXPECT_FALSE(Util::CheckIPWhiteList("white:10.0.0.2"));
    // Cleared again so that the network type alone decides the next refusal.
    AppConst::AppState = 0;
    startEngine({.reachability = engine::NetworkReachability::ReachableViaCarrierDataNetwork});
    EXPECT_FALSE(Util::CheckIPWhiteList("white:10.0.0.2"));
    startEngine({.platform = engine::RuntimePlatform::IPhonePlayer});
    EXPECT_FALSE(Util::CheckIPWhiteList("white:10.0.0.2"));
    // None of the three refused calls reached the server: the device state is checked before the
    // request is made.
    EXPECT_EQ(server.requests(), 0);
    startEngine({});
    // The same list now matches, so the refusals above came from the state, the network and the
    // platform.
    EXPECT_TRUE(Util::CheckIPWhiteList("white:10.0.0.2"));
}

}  // namespace
