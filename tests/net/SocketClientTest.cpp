// The socket client against the dev game server on loopback.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "net/Protocal.h"
#include "tests/net/DevGameServer.h"
#include "tests/net/NetTestSupport.h"

using namespace GameWork;
using namespace testsupport;

namespace {

// Adds scripted servers to the shared network fixture: script() writes the steps to a file and
// returns its path for the --script option.
class SocketClientTest : public NetworkTest {
protected:
    // The file name is fixed, so a second call in the same test replaces the steps. Start the
    // server for one script before writing the next.
    std::string script(const nlohmann::json& steps) {
        const auto path = dir_ / "script.json";
        writeFile(path, steps.dump());
        return path.string();
    }
};

// A step entry whose bytes go out exactly as given. It allows broken or partial packets, which an
// entry with id and text cannot express.
nlohmann::json raw(const Bytes& b) { return {{"raw", hex(b)}}; }

}  // namespace

TEST_F(SocketClientTest, DeliversTheStreamInOrderAcrossReads) {
    // 21 bytes in all, sent as 11 and 10. The cut falls three bytes into the body, so the header
    // alone arrives complete in the first part.
    const Bytes third = serverPacket(3, 0, "split");
    const Bytes nineByte = {8, 1, 9, 0, 0, 0, 0, 0, 0x41};
    DevGameServer server(
        {"--no-echo", "--script",
         script(nlohmann::json::array({
             {{"send", {{{"id", 1}, {"text", "a"}}, {{"id", 2}, {"text", "b"}}}}, {"pause_ms", 30}},  // one write
             {{"send", {raw(Bytes(third.begin(), third.begin() + 11))}}, {"pause_ms", 30}},
             {{"send", {raw(Bytes(third.begin() + 11, third.end()))}}, {"pause_ms", 30}},
             {{"send", {raw({8, 1, 8, 0, 0, 0, 0, 0}), {{"id", 4}, {"text", "after empty"}}}}},
             {{"send", {{{"id", 5}, {"code", 7}}}}},
             {{"send", {raw(nineByte)}}},
             {{"wait_messages", 1}},
             {{"send", {{{"id", 6}, {"text", "last"}}}}},
         }))});
    connectTo(server.port());
    // The connect and five messages. The server then stops at wait_messages, with the 9-byte
    // packet as the last thing sent.
    ASSERT_TRUE(waitForEvents(6)) << ::testing::PrintToString(protos());
    idle(0.2);
    EXPECT_EQ(protos(), (std::vector<int>{Protocal::Connect, 1, 2, 3, 4, 5})) << "the 9-byte packet waits";
    EXPECT_FALSE(log_.contains("消息错误"));
    EXPECT_EQ(text(events_[3].args), "split");
    EXPECT_EQ(events_[5].args.errocode, 7);
    EXPECT_FALSE(events_[5].args.data.has_value()) << "an error code carries no data";
    // The connect event is raised by the client itself, so it has no packet header to show.
    EXPECT_FALSE(events_[0].args.ket.has_value());
    ASSERT_TRUE(events_[1].args.ket.has_value());
    EXPECT_EQ(events_[1].args.ket->hlen, 8);
    // 8 header bytes, 8 of body fields and the one byte of "a".
    EXPECT_EQ(events_[1].args.ket->tlen, 17);

    // Satisfies the server's wait_messages step. The server then sends packet 6, and those bytes
    // in turn push the waiting 9-byte packet through the framer.
    net_->SendMessage(9, std::nullopt);
    ASSERT_TRUE(waitForEvents(7));
    EXPECT_EQ(events_[6].args.proto, 6) << "the waiting packet was cut and dropped as too short";
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "消息错误"), 1u);
    expectError("消息错误");
    // A body that is too short costs its own packet and not the connection, unlike a malformed
    // header.
    EXPECT_TRUE(net_->IsConnect());
}

TEST_F(SocketClientTest, RandomlySplitWritesArriveWhole) {
    nlohmann::json packets = nlohmann::json::array();
    // Texts run from 0 to 117 bytes, so the splits hit many packet sizes, an empty text among
    // them.
    for (int i = 0; i < 40; ++i) packets.push_back({{"id", 100 + i}, {"text", std::string(i * 3, 'x')}});
    // The fixed seed makes the random splits repeat from run to run.
    DevGameServer server({"--no-echo", "--split", "--seed", "7", "--script", script({{{"send", packets}}})});
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(41, 20));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(events_[i + 1].args.proto, 100 + i);
        // The first packet's text is empty, and its data must still be present for this access to
        // hold.
        EXPECT_EQ(events_[i + 1].args.data->size(), size_t(i * 3));
    }
}

TEST_F(SocketClientTest, ConnectionEndsReachTheGame) {
    struct Case {
        const char* name;
        nlohmann::json steps;
        std::vector<int> protos;  // after the connect
        SocketFailure failure;
        std::vector<const char*> logs;
    };
    // A total of 2 with a header of 8 gives a body length of -6.
    const Bytes negative = {8, 1, 2, 0, 0, 0, 0, 0, 0, 0};
    // A reset ends as Exception with 102, an orderly close as Disconnect with 103. A header that
    // the framer refuses ends like the reset, as ConnectionLost, even though the server did not
    // close.
    const std::vector<Case> cases = {
        {"reset by the server",
         {{{"pause_ms", 20}, {"close", "reset"}}},
         {Protocal::Exception},
         SocketFailure::ConnectionLost,
         {"Distype:>102"}},
        {"closed by the server",
         {{{"pause_ms", 20}, {"close", "graceful"}}},
         {Protocal::Disconnect},
         SocketFailure::ServerClosed,
         {"包尺寸有问题：bytesRead < 1", "Distype:>103"}},
        {"negative body length",
         {{{"send", {raw(negative)}}}},
         {Protocal::Exception},
         SocketFailure::ConnectionLost,
         {"Connection was closed by the server:>Negative body length"}},
        // One write: the messages in front of the bad header, an empty
        // packet among them, arrive before the end.
        {"messages before a negative body length",
         {{{"send",
            {{{"id", 1}, {"text", "a"}}, raw({8, 1, 8, 0, 0, 0, 0, 0}), {{"id", 2}, {"text", "b"}}, raw(negative)}}}},
         {1, 2, Protocal::Exception},
         SocketFailure::ConnectionLost,
         {"Connection was closed by the server:>Negative body length"}},
    };
    for (const auto& c : cases) {
        events_.clear();
        checkErrorLines();
        DevGameServer server({"--script", script(c.steps)});
        connectTo(server.port());
        ASSERT_TRUE(waitForEvents(1 + c.protos.size())) << c.name;
        idle(0.05);
        std::vector<int> expected{Protocal::Connect};
        expected.insert(expected.end(), c.protos.begin(), c.protos.end());
        EXPECT_EQ(protos(), expected) << c.name;
        // Shows the cause where the event alone cannot: Exception also stands for a connect that
        // failed.
        EXPECT_EQ(net_->SocketClient()->LastFailure(), c.failure) << c.name;
        for (const char* line : c.logs) EXPECT_TRUE(expectedError(line)) << c.name << ": " << line;
        EXPECT_FALSE(net_->IsConnect()) << c.name;
    }
}

TEST_F(SocketClientTest, MisbehavingServerClosesWithAnException) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"reset after the first message", {"--no-echo", "--close-after", "1"}},
        // Random bytes soon hold a header the framer refuses.
        {"garbage", {"--no-echo", "--garbage", "4096", "--seed", "3"}},
    };
    for (const auto& c : cases) {
        events_.clear();
        DevGameServer server(c.options);
        connectTo(server.port());
        // Besides checking the connect, this makes sure that events_ is not empty, which
        // protos().back() below relies on.
        ASSERT_TRUE(waitForEvents(1)) << c.name;
        net_->SendMessage(1, std::nullopt);
        // Random bytes may decode to some messages before the framer gives up, so the test looks
        // at the last event and not at the whole list.
        ASSERT_TRUE(runUntil([&] { return protos().back() == Protocal::Exception; })) << c.name;
        EXPECT_FALSE(net_->IsConnect()) << c.name;
        EXPECT_TRUE(expectedError("Connection was closed by the server:>")) << c.name;
        // A send racing the end finds the socket closed.
        allowError("OnWriteMessage----client.connected----->>false");
        checkErrorLines();
    }
}

TEST_F(SocketClientTest, FailedConnectReportsAnException) {
    int port;
    {
        // Borrows a port from a server that ends with this block. Nobody listens there afterwards,
        // so the connect is refused.
        DevGameServer gone({});
        port = gone.port();
    }
    connectTo(port);
    ASSERT_TRUE(waitForEvents(1));
    idle(0.05);
    EXPECT_EQ(protos(), std::vector<int>{Protocal::Exception});
    EXPECT_TRUE(expectedError("Connection to the server failed:>"));
    EXPECT_EQ(net_->SocketClient()->LastFailure(), SocketFailure::ConnectFailed);
    EXPECT_FALSE(net_->IsConnect());
}

TEST_F(SocketClientTest, UnknownHostIsLoggedWithoutAnEvent) {
    // Names under .invalid are reserved and never resolve, so the attempt ends at the lookup and
    // the port plays no part.
    AppConst::SocketAddress = "no-such-host.invalid";
    AppConst::SocketPort = 1;
    net_->SendConnect();
    // No event is expected, so there is nothing to wait for. A fixed pause gives a wrong one the
    // chance to appear.
    idle(0.1);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(log_.lines(engine::LogLevel::Error).size(), 1u);
    expectError("Host not found");
    EXPECT_EQ(net_->SocketClient()->LastFailure(), SocketFailure::HostInvalid);
    EXPECT_FALSE(net_->IsConnect());
}

TEST_F(SocketClientTest, ConnectsOverIpv6) {
    // The dev server listens on IPv4 only: an IPv6 address must be tried with
    // an IPv6 socket and fail as a refused connection, not as a set-up error.
    AppConst::SocketAddress = "::1";
    AppConst::SocketPort = 1;
    net_->SendConnect();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events_[0].args.proto, Protocal::Exception);
    // The refusal text proves that the attempt reached the network. A socket of the wrong address
    // family would fail with a different message.
    EXPECT_TRUE(expectedError("Connection to the server failed:>Connection refused"));
}
