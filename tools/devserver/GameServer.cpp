// The game mode of norhaven-devserver: a game server on 127.0.0.1 that speaks
// the shell's packet format. Per connection it plays an optional script of
// packets, then a timeline of city events (heat, weather, day and night,
// construction progress), then pushes, echoes or misbehaves as its options
// say. Plain blocking sockets, one thread per connection.
#include "tools/devserver/GameServer.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli/CommandLine.h"
#include "tools/devserver/LoopbackListener.h"

namespace devserver {

namespace {

using Bytes = std::vector<uint8_t>;

// Filled once by parse before the server listens, then read by the connection threads through a
// const reference, so nothing may change it while clients are connected.
struct Options {
    int port = 0;
    bool echo = true;
    bool split = false;
    unsigned seed = 1;
    size_t garbage = 0;
    // The -1 means no such close. A count of 0 is handled at the end of run(), a positive count in
    // readLoop.
    long closeAfter = -1;  // messages received before an abrupt close
    long push = 0;
    bool flood = false;  // push without end
    size_t pushBody = 16;
    std::string recordFile;
    nlohmann::json script = nlohmann::json::array();
    std::vector<std::pair<int, Bytes>> timeline;  // (ms after the connection, packet), in time order
    int leadMs = 1000;
};

// The formats of --script and --timeline, shown under the options by --help.
const char* kFormats =
    "--script FILE: JSON steps played on every connection before anything else:\n"
    "  {\"send\": [PACKET...], \"pause_ms\": N}  the packets go out in one write\n"
    "  {\"wait_messages\": N}                   wait until N messages have come in\n"
    "  {\"close\": \"reset\"|\"graceful\"}\n"
    "  PACKET: {\"id\": N, \"code\": C, \"text\": \"...\" | \"hex\": \"...\",\n"
    "           \"seq\", \"tos\", \"hlen\", \"tlen\" to override the header} or {\"raw\": \"hex bytes\"}\n"
    "--timeline FILE: JSON array of city events, each sent LEAD before its time \"at\" (seconds on the\n"
    "gameplay's city clock, which the packet carries); one event a packet:\n"
    "  {\"at\": S, \"heat\": {\"BID\": LEVEL, ...}}         id 201\n"
    "  {\"at\": S, \"weather\": W}                        id 202 (0 clear, 1 snow, 2 heavy snow, 3 rain, 4 rain and "
    "ice)\n"
    "  {\"at\": S, \"day\": true|false}                   id 203\n"
    "  {\"at\": S, \"progress\": {\"building\": B, \"res\": R, \"value\": V, \"max\": M}}  id 204\n"
    "  {\"at\": S, \"construction\": {\"building\": B, \"on\": true|false}}  id 205\n"
    "  {\"at\": S, \"heatmap\": true|false}               id 206\n"
    "  {\"at\": S, \"mark\": \"TEXT\"}                      id 207 (a named moment, e.g. a picture)\n"
    "  {\"at\": S, \"boiler\": {\"building\": B, \"working\": true|false}}  id 208\n"
    "body: int32 time in ms, then int32 fields in the order above (little-endian;\n"
    "heat: count, then building and level pairs; mark: byte count, then UTF-8)\n";

// Low byte first: 0x1234 becomes 34 12. The client's packets are read back in the same order in
// readLoop.
void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes fromHex(const std::string& hex) {
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// One packet in the format the client reads: 8-byte header, message id,
// error code and, when the code is 0, the data with its 2-byte length.
Bytes incomingPacket(uint16_t id, int32_t code, const Bytes& data, int32_t seq) {
    Bytes p;
    // With 3 data bytes and code 0 this is 8 + 2 + 4 + 2 + 3 = 19. With any other code the data
    // and its length field are left out and the packet is 14 bytes, whatever was passed as data.
    const size_t total = 8 + 2 + 4 + (code == 0 ? 2 + data.size() : 0);
    p.push_back(8);
    p.push_back(1);
    // The field has 16 bits. Echoed and pushed packets are limited by their callers to a total of
    // 32767, so their length fits.
    put16(p, static_cast<uint16_t>(total));
    put32(p, static_cast<uint32_t>(seq));
    put16(p, id);
    put32(p, static_cast<uint32_t>(code));
    if (code == 0) {
        put16(p, static_cast<uint16_t>(data.size()));
        p.insert(p.end(), data.begin(), data.end());
    }
    return p;
}

// One timeline event as its packet. Every field is an int32, so the
// gameplay code reads them with ByteBuffer.ReadInt.
std::pair<int, Bytes> timelinePacket(const nlohmann::json& e) {
    if (!e.is_object() || !e.contains("at") || !e["at"].is_number() || e["at"].get<double>() < 0)
        throw std::runtime_error("every timeline event needs \"at\", seconds of 0 or more: " + e.dump());
    const int at = static_cast<int>(std::lround(e["at"].get<double>() * 1000));
    Bytes body;
    put32(body, static_cast<uint32_t>(at));
    auto integer = [&](const nlohmann::json& j, const char* key) {
        if (!j.contains(key) || !(j[key].is_number_integer() || j[key].is_boolean()))
            throw std::runtime_error(std::string("timeline event needs an integer \"") + key + "\": " + e.dump());
        return j[key].is_boolean() ? int(j[key].get<bool>()) : j[key].get<int>();
    };
    uint16_t id = 0;
    if (e.contains("heat")) {
        id = 201;
        if (!e["heat"].is_object()) throw std::runtime_error("\"heat\" maps building ids to levels: " + e.dump());
        put32(body, static_cast<uint32_t>(e["heat"].size()));
        for (auto& [building, level] : e["heat"].items()) {
            if (!level.is_number_integer()) throw std::runtime_error("heat levels are integers: " + e.dump());
            put32(body, static_cast<uint32_t>(std::stoi(building)));
            put32(body, static_cast<uint32_t>(level.get<int>()));
        }
    } else if (e.contains("weather")) {
        id = 202;
        put32(body, static_cast<uint32_t>(integer(e, "weather")));
    } else if (e.contains("day")) {
        id = 203;
        put32(body, static_cast<uint32_t>(integer(e, "day")));
    } else if (e.contains("progress")) {
        id = 204;
        for (const char* key : {"building", "res", "value", "max"})
            put32(body, static_cast<uint32_t>(integer(e["progress"], key)));
    } else if (e.contains("construction")) {
        id = 205;
        for (const char* key : {"building", "on"}) put32(body, static_cast<uint32_t>(integer(e["construction"], key)));
    } else if (e.contains("heatmap")) {
        id = 206;
        put32(body, static_cast<uint32_t>(integer(e, "heatmap")));
    } else if (e.contains("boiler")) {
        id = 208;
        for (const char* key : {"building", "working"}) put32(body, static_cast<uint32_t>(integer(e["boiler"], key)));
    } else if (e.contains("mark")) {
        id = 207;
        if (!e["mark"].is_string() || e["mark"].get<std::string>().size() > 1000)
            throw std::runtime_error("\"mark\" is a short text: " + e.dump());
        const std::string text = e["mark"].get<std::string>();
        put32(body, static_cast<uint32_t>(text.size()));
        body.insert(body.end(), text.begin(), text.end());
    } else {
        throw std::runtime_error("unknown timeline event: " + e.dump());
    }
    return {at, incomingPacket(id, 0, body, 0)};
}

// Builds a well-formed packet first and then overwrites single header fields, so a script can send
// a header that contradicts the bytes after it. A "raw" packet skips the format entirely. When
// "text" and "hex" are both present, "text" wins.
Bytes scriptedPacket(const nlohmann::json& j) {
    if (j.contains("raw")) return fromHex(j["raw"].get<std::string>());
    Bytes data;
    if (j.contains("text")) {
        auto t = j["text"].get<std::string>();
        data.assign(t.begin(), t.end());
    } else if (j.contains("hex")) {
        data = fromHex(j["hex"].get<std::string>());
    }
    Bytes p = incomingPacket(j.value("id", 1), j.value("code", 0), data, j.value("seq", 0));
    // The offsets are those incomingPacket writes: byte 0, byte 1, and the total length in bytes 2
    // and 3.
    if (j.contains("hlen")) p[0] = static_cast<uint8_t>(j["hlen"].get<int>());
    if (j.contains("tos")) p[1] = static_cast<uint8_t>(j["tos"].get<int>());
    if (j.contains("tlen")) {
        const auto tlen = static_cast<uint16_t>(j["tlen"].get<int>());
        // Only the announced length changes, not the number of bytes sent. A tlen of 300 (0x012C)
        // is stored as 2C 01.
        p[2] = static_cast<uint8_t>(tlen);
        p[3] = static_cast<uint8_t>(tlen >> 8);
    }
    return p;
}

class Connection {
public:
    Connection(int fd, const Options& o, unsigned seed) : fd_(fd), o_(o), rng_(seed) {}
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }

    // The phases run in a fixed order, and each one returns false once the connection is finished,
    // which skips the rest. The reader is joined in either case, because it uses this object and
    // its socket.
    void run() {
        // Reading starts before the script, so that a wait_messages step can see the count rise
        // and echoes are already going out during the script.
        reader_ = std::thread([this] { readLoop(); });
        bool open = playScript();
        if (open) open = playTimeline();
        if (open && o_.garbage > 0) {
            Bytes junk(o_.garbage);
            for (auto& b : junk) b = static_cast<uint8_t>(rng_());
            open = send(junk);
        }
        if (open && (o_.push > 0 || o_.flood)) open = pushPackets();
        if (open && o_.closeAfter == 0) reset();
        // Without a close of its own, the connection stays here after the last phase and goes on
        // echoing until the client leaves or readLoop resets it.
        reader_.join();
    }

private:
    // Within one step the order is send, wait, pause, close, no matter how the keys are ordered in
    // the JSON. A step may hold several of them. False means that the connection has ended.
    bool playScript() {
        for (const auto& step : o_.script) {
            if (step.contains("send")) {
                // The packets are joined first so that the client can receive several of them in
                // one read. With --split, send() still cuts the joined bytes apart.
                Bytes out;
                for (const auto& p : step["send"]) {
                    Bytes b = scriptedPacket(p);
                    out.insert(out.end(), b.begin(), b.end());
                }
                if (!send(out)) return false;
            }
            if (step.contains("wait_messages")) {
                // The count runs from the start of the connection, not from this step: after a
                // step that waited for 2, a step with 3 waits for one more message. The loop also
                // ends when the connection closes, or it would wait forever for a client that has
                // left.
                const long n = step["wait_messages"].get<long>();
                while (messages_ < n && !closed_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (step.contains("pause_ms"))
                std::this_thread::sleep_for(std::chrono::milliseconds(step["pause_ms"].get<int>()));
            if (step.contains("close")) {
                // Any value other than "reset" takes the orderly path. That shutdown makes the
                // reader's recv return, so run() can join it.
                if (step["close"] == "reset") {
                    reset();
                } else {
                    ::shutdown(fd_, SHUT_RDWR);
                }
                return false;
            }
        }
        return true;
    }

    bool playTimeline() {
        // The clock starts when the script has ended, so script waits and pauses push the timeline
        // back as a whole. Sleeping until absolute times from this one start keeps slow sends from
        // adding up to a drift.
        const auto start = std::chrono::steady_clock::now();
        for (const auto& [at, packet] : o_.timeline) {
            // With a lead of 1000, an event at 5000 goes out 4000 ms after the start. One at 500
            // would be due at -500, is raised to 0 and goes out at once.
            std::this_thread::sleep_until(start + std::chrono::milliseconds(std::max(0, at - o_.leadMs)));
            if (!send(packet)) return false;
        }
        return true;
    }

    // Packets go out in chunks of about 256 KiB built once; only each
    // packet's index and sequence number change, so the server outruns any
    // client it is measured with.
    bool pushPackets() {
        const size_t body = std::max<size_t>(o_.pushBody, 4);
        const Bytes one = incomingPacket(1, 0, Bytes(body, 0x5A), 0);
        const size_t perChunk = std::max<size_t>(1, (size_t{1} << 18) / one.size());
        Bytes chunk;
        chunk.reserve(perChunk * one.size());
        for (size_t i = 0; i < perChunk; ++i) chunk.insert(chunk.end(), one.begin(), one.end());
        for (long sent = 0; o_.flood || sent < o_.push;) {
            const size_t n =
                o_.flood ? perChunk : static_cast<size_t>(std::min<long>(o_.push - sent, static_cast<long>(perChunk)));
            for (size_t k = 0; k < n; ++k) {
                const auto index = static_cast<uint32_t>(sent + static_cast<long>(k));
                uint8_t* p = chunk.data() + k * one.size();
                std::memcpy(p + 4, &index, 4);   // seq
                std::memcpy(p + 16, &index, 4);  // the first data bytes
            }
            if (!send(chunk.data(), n * one.size())) return false;
            sent += static_cast<long>(n);
        }
        return true;
    }

    bool send(const Bytes& bytes) { return send(bytes.data(), bytes.size()); }

    bool send(const uint8_t* bytes, size_t size) {
        // The lock is held for the whole buffer, with --split even through the pauses. Without it
        // an echo from the reader thread could land in the middle of a pushed packet.
        std::lock_guard lock(writeLock_);
        if (closed_) return false;
        if (!o_.split) return writeAll(bytes, size);
        size_t at = 0;
        while (at < size) {
            // Pieces have 1 to 13 bytes, so a cut can fall inside the 8-byte header. A packet of
            // 32 bytes may go out as 13, 13 and 6.
            const size_t n = std::min<size_t>(size - at, 1 + rng_() % 13);
            if (!writeAll(bytes + at, n)) return false;
            at += n;
            // The pause gives the client time to read a piece before the next one comes; written
            // back to back, the pieces could arrive as one.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool writeAll(const uint8_t* p, size_t n) {
        while (n > 0) {
            // A send may take only part of the bytes, hence the loop. With MSG_NOSIGNAL a client
            // that has left shows up as an error here instead of a signal.
            const ssize_t w = ::send(fd_, p, n, MSG_NOSIGNAL);
            // Checking closed_ after each part stops a long write soon after the other thread has
            // called reset().
            if (w <= 0 || closed_) return false;
            p += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }

    // Ends the connection with a reset instead of the orderly end of stream:
    // reading stops at once, and the socket is closed with no linger (which
    // sends the reset) as soon as the reader has let go of it.
    void reset() {
        // Linger switched on with a time of 0 makes the later close drop unsent data and send the
        // reset. The close itself is left to the destructor, so the descriptor's number cannot be
        // reused while the other thread may still be using it.
        linger l{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        // This needs no writeLock_, so a reset is not held up by a thread that is blocked in a
        // send.
        closed_ = true;
        ::shutdown(fd_, SHUT_RD);
    }

    // Runs on reader_. Received bytes gather in pending, and complete packets are cut from its
    // front, so a packet may arrive in pieces or together with others. Whichever way the loop is
    // left, closed_ ends up true, which ends a waiting script step and makes later sends fail.
    void readLoop() {
        Bytes pending;
        uint8_t buf[65536];
        std::ofstream record;
        // Append mode keeps what earlier connections and runs have recorded.
        if (!o_.recordFile.empty()) record.open(o_.recordFile, std::ios::binary | std::ios::app);
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // 0 is the client's orderly end, or the result of a shutdown from our side; a negative
            // value is an error.
            if (n <= 0) break;
            if (record.is_open()) {
                record.write(reinterpret_cast<const char*>(buf), n);
                // Flushed per read so that another process can follow the file while the
                // connection is open.
                record.flush();
            }
            pending.insert(pending.end(), buf, buf + n);
            // Outgoing packets: header, message id, and data with its length when tlen > 10.
            while (pending.size() >= 8) {
                const size_t tlen = pending[2] | (pending[3] << 8);
                // A packet has at least the 8-byte header and the 2-byte id. A smaller length
                // would let the id be read past the packet, and a length of 0 would never move
                // pending forward.
                if (tlen < 10) {
                    std::fprintf(stderr, "devserver game: bad packet length %zu, closing\n", tlen);
                    reset();
                    closed_ = true;
                    return;
                }
                // The rest of the packet has not arrived; what is there stays in pending for the
                // next recv.
                if (pending.size() < tlen) break;
                // The top byte is made unsigned before the shift, because a set high bit would not
                // fit a shifted int.
                const int32_t seq = static_cast<int32_t>(pending[4] | pending[5] << 8 | pending[6] << 16 |
                                                         static_cast<uint32_t>(pending[7]) << 24);
                const uint16_t id = static_cast<uint16_t>(pending[8] | pending[9] << 8);
                Bytes data;
                if (tlen >= 12) {
                    const size_t len = pending[10] | (pending[11] << 8);
                    // The inner length is capped by the packet's own size so that data never takes
                    // bytes of the next packet: with tlen 20 and an inner length of 50, 8 bytes
                    // are taken.
                    data.assign(pending.begin() + 12, pending.begin() + 12 + std::min(len, tlen - 12));
                }
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(tlen));
                // Counted before the echo is written, so a waiting script step may continue before
                // the client has its echo.
                ++messages_;
                if (o_.echo) {
                    // An echo has 16 bytes around its data, 4 more than the client's packet,
                    // because of the error code. Data of 32751 bytes is still echoed; longer data
                    // is reported and skipped, but the message counts and the connection goes on.
                    if (data.size() + 16 > 32767) {
                        std::fprintf(stderr, "devserver game: %zu data bytes are too long to echo\n", data.size());
                    } else if (!send(incomingPacket(id, 0, data, seq))) {
                        // This leaves only the packet loop; the next recv decides whether reading
                        // is over.
                        break;
                    }
                }
                // Checked after the echo, so the Nth message is answered before the reset, though
                // the reset may still discard that answer on its way.
                if (o_.closeAfter > 0 && messages_ >= o_.closeAfter) {
                    reset();
                    return;
                }
            }
        }
        closed_ = true;
    }

    int fd_;
    const Options& o_;
    std::mt19937 rng_;
    std::mutex writeLock_;
    std::thread reader_;
    // Atomic because the reader raises it while a script step polls it from the other thread.
    std::atomic<long> messages_{0};
    std::atomic<bool> closed_{false};
};

Options options;
std::string scriptFile, timelineFile;
double leadSeconds = 1;

// Reads the script and the timeline named on the command line; throws with the reason.
void loadFiles(Options& o) {
    if (!scriptFile.empty()) {
        std::ifstream in(scriptFile);
        if (!in) throw std::runtime_error("cannot read the script file " + scriptFile);
        o.script = nlohmann::json::parse(in);
        if (!o.script.is_array()) throw std::runtime_error("the script must be a JSON array of steps");
    }
    if (!timelineFile.empty()) {
        std::ifstream in(timelineFile);
        if (!in) throw std::runtime_error("cannot read the timeline file " + timelineFile);
        const auto events = nlohmann::json::parse(in, nullptr, false);
        if (!events.is_array()) throw std::runtime_error("the timeline must be a JSON array of events");
        o.timeline.clear();
        for (const auto& e : events) o.timeline.push_back(timelinePacket(e));
        std::stable_sort(o.timeline.begin(), o.timeline.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    o.leadMs = static_cast<int>(std::min(leadSeconds * 1000, 1e9));
}

}  // namespace

CLI::App* addGameCommand(CLI::App& app) {
    Options& o = options;
    CLI::App* c = app.add_subcommand("game", "a game server on 127.0.0.1 that speaks the shell's packet format");
    c->add_option("--port", o.port, "listen on 127.0.0.1:P (0: any free port); prints \"listening 127.0.0.1:PORT\"")
        ->check(CLI::Range(0, 65535));
    c->add_option("--script", scriptFile, "JSON steps played on every connection before anything else (below)");
    c->add_option("--timeline", timelineFile, "JSON array of city events, each sent LEAD before its time (below)");
    c->add_option("--lead", leadSeconds, "seconds an event goes out before its time (default 1; large: all at once)")
        ->check(CLI::Range(0.0, 1e9));
    c->add_flag("--no-echo{false}", o.echo,
                "do not echo messages (default: echo each message, code 0, same id and data)");
    c->add_option("--push", o.push, "push N packets (id 1, code 0, data = 4-byte index then filler) at full speed")
        ->check(CLI::NonNegativeNumber);
    c->add_flag("--flood", o.flood, "push such packets without end, as fast as the client reads");
    c->add_option("--body", o.pushBody, "data bytes of each pushed packet (default 16, at least 4)")
        ->check(CLI::Range(size_t{4}, size_t{32767 - 16}));
    c->add_flag("--split", o.split, "split every write at random byte boundaries (see --seed)");
    c->add_option("--garbage", o.garbage, "send N random bytes after the script");
    c->add_option("--close-after", o.closeAfter,
                  "reset the connection abruptly after N received messages (0: at once)");
    c->add_option("--record", o.recordFile, "append every received byte to FILE");
    c->add_option("--seed", o.seed, "random seed for --split and --garbage");
    c->add_flag_callback(
        "--exit-with-parent", [] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); },
        "stop when the process that started the server ends");
    c->footer(kFormats);
    return c;
}

int runGameServer(const CLI::App& command) {
    Options& o = options;
    try {
        loadFiles(o);
    } catch (const std::exception& e) {
        return cli::usageError(command, e.what());
    }
    ::signal(SIGPIPE, SIG_IGN);
    const int listener = listenOnLoopback(o.port, 16, "norhaven-devserver game");
    if (listener < 0) return 1;

    unsigned connections = 0;
    for (;;) {
        const int fd = acceptClient(listener);
        if (fd < 0) break;
        const unsigned seed = o.seed + connections++;
        std::thread([fd, &o, seed] { Connection(fd, o, seed).run(); }).detach();
    }
    ::close(listener);
    return 0;
}

}  // namespace devserver
