// The dev game server's city timeline: each event goes out as its packet
// (time on the city clock, then int32 fields), in time order, a lead before
// its time; a timeline that does not parse stops the server with the reason.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/net/DevGameServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

using namespace testsupport;

namespace {

// One packet as the test client decodes it. An id of 0 means that no complete packet came in time.
struct Packet {
    int id = 0;
    std::vector<int32_t> ints;  // the body as int32s (a mark's text as its bytes after the length)
    std::string text;
    double arrivedAfter = 0;  // seconds after connecting
};

// A plain blocking TCP client on loopback that takes packets apart by hand, so the server is
// checked without the game's own network code. It owns its descriptor and closes it at the end, so
// it must not be copied.
class Client {
public:
    explicit Client(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // Taken once connect has returned, so arrivedAfter leaves out the time spent connecting.
        start_ = std::chrono::steady_clock::now();
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }

    // The next packet, or one with id 0 after the time-out.
    Packet next(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        Packet p;
        std::vector<uint8_t> head;
        if (!read(head, 8, timeout)) return p;
        // The total is stored low byte first and includes the 8 header bytes already read.
        const size_t total = head[2] | head[3] << 8;
        std::vector<uint8_t> rest;
        // 16 bytes is the least a packet with data can have: 8 of header, then id (2), error code
        // (4) and data length (2). The check comes before the indexing below, which reaches
        // rest[7].
        if (total < 16 || !read(rest, total - 8, timeout)) return p;
        p.arrivedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        p.id = rest[0] | rest[1] << 8;
        const size_t len = rest[6] | rest[7] << 8;
        // Takes whole int32s and leaves a tail of one to three bytes. A mark with 9 bytes of text
        // has 17 bytes of data and yields four values, of which the first two are time and text
        // length.
        for (size_t i = 8; i + 4 <= 8 + len; i += 4) {
            int32_t v;
            // Copied instead of cast, because the bytes need not be aligned for an int32.
            std::memcpy(&v, rest.data() + i, 4);
            p.ints.push_back(v);
        }
        // The text of a mark starts after the 8 bytes of body fields, the 4-byte time and the
        // 4-byte text length.
        if (p.id == 207) p.text.assign(rest.begin() + 16, rest.begin() + 8 + static_cast<long>(len));
        return p;
    }

private:
    // Loops because recv may return less than was asked for. The time-out applies to each wait and
    // not to the whole read. A closed connection counts as failure, just like a time-out.
    bool read(std::vector<uint8_t>& out, size_t n, std::chrono::milliseconds timeout) {
        out.resize(n);
        size_t at = 0;
        while (at < n) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0) return false;
            const ssize_t r = ::recv(fd_, out.data() + at, n - at, 0);
            if (r <= 0) return false;
            at += static_cast<size_t>(r);
        }
        return true;
    }
    int fd_ = -1;
    bool connected_ = false;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

TEST(TimelineTest, SendsEveryEventAsItsPacketInTimeOrder) {
    TempDir dir;
    const auto file = dir / "timeline.json";
    // Written out of order: the server sorts by time, keeping the file's order within one time.
    writeFile(file, R"([
        {"at": 2.0, "mark": "雪 night"},
        {"at": 0.5, "heat": {"7": 1, "12": 4}},
        {"at": 0.5, "weather": 3},
        {"at": 1.25, "day": false},
        {"at": 1.0, "progress": {"building": 4, "res": 2, "value": 35, "max": 60}},
        {"at": 1.0, "construction": {"building": 9, "on": true}},
        {"at": 1.5, "heatmap": true},
        {"at": 1.5, "boiler": {"building": 171, "working": false}}
    ])");
    // A lead of 1000 s makes all events due at once, so the test checks order and content without
    // waiting two seconds.
    DevGameServer server({"--no-echo", "--timeline", file.string(), "--lead", "1000"});
    Client client(server.port());
    ASSERT_TRUE(client.connected());
    // Times are in milliseconds: 0.5 becomes 500. Heat and weather share a time and keep the
    // file's order. The heat pairs do not: "12" precedes "7", as the keys compare as text.
    const std::vector<std::pair<int, std::vector<int32_t>>> expected{
        {201, {500, 2, 12, 4, 7, 1}},  // heat: count, then (building, level) pairs
        {202, {500, 3}},
        {204, {1000, 4, 2, 35, 60}},
        {205, {1000, 9, 1}},
        {203, {1250, 0}},
        {206, {1500, 1}},
        {208, {1500, 171, 0}},
    };
    for (const auto& [id, ints] : expected) {
        const Packet p = client.next();
        EXPECT_EQ(p.id, id);
        EXPECT_EQ(p.ints, ints) << "packet " << id;
    }
    const Packet mark = client.next();
    EXPECT_EQ(mark.id, 207);
    ASSERT_GE(mark.ints.size(), 2u);
    EXPECT_EQ(mark.ints[0], 2000);
    // The length counts UTF-8 bytes, not characters: 3 for the first character, 1 for the space
    // and 5 for "night" make 9.
    EXPECT_EQ(mark.ints[1], int(std::string("雪 night").size()));
    EXPECT_EQ(mark.text, "雪 night");
}

TEST(TimelineTest, AnEventGoesOutItsLeadBeforeItsTime) {
    TempDir dir;
    const auto file = dir / "timeline.json";
    writeFile(file, R"([{"at": 0, "weather": 1}, {"at": 0.9, "weather": 2}])");
    DevGameServer server({"--no-echo", "--timeline", file.string(), "--lead", "0.5"});
    Client client(server.port());
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.next().ints, (std::vector<int32_t>{0, 1}));
    const Packet later = client.next();
    // The packet carries the event's own time, 900 ms, and not the earlier moment at which it was
    // sent.
    EXPECT_EQ(later.ints, (std::vector<int32_t>{900, 2}));
    EXPECT_GE(later.arrivedAfter, 0.35);  // 0.9 s less the 0.5 s lead, with room for the connect
}

TEST(TimelineTest, ATimelineThatDoesNotParseStopsTheServerWithTheReason) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> rows{
        {R"({"at": 1, "weather": 1})", "must be a JSON array"},
        {R"([{"weather": 1}])", "needs \"at\""},
        {R"([{"at": -1, "weather": 1}])", "needs \"at\""},
        {R"([{"at": 1, "storm": 1}])", "unknown timeline event"},
        {R"([{"at": 1, "heat": {"3": "warm"}}])", "heat levels are integers"},
        {R"([{"at": 1, "progress": {"building": 1, "value": 2}}])", "needs an integer \"res\""},
        {"[{\"at\": 1,", "must be a JSON array"},
    };
    // The last row is cut off in the middle of the JSON and must give the same reason as a
    // document that is not an array.
    for (const auto& [text, reason] : rows) {
        const auto file = dir / "bad.json";
        writeFile(file, text);
        ChildProcess p;
        const auto err = (dir / "err.txt").string();
        // Port 0 asks the system for any free port. The error output goes to a file, which is read
        // after the process has ended.
        ASSERT_TRUE(p.start({devServerTool(), "game", "--port", "0", "--timeline", file.string()}, err));
        // A server that accepted the timeline would keep running, so the limit turns that case
        // into a failure instead of a hang.
        EXPECT_EQ(p.wait(std::chrono::seconds(10)), 2) << text;
        EXPECT_NE(readFile(err).find(reason), std::string::npos) << text << ": " << readFile(err);
    }
}
