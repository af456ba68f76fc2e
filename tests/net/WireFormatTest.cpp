// The wire format checked against packets that Python's struct module builds.
#include <cstdio>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "net/Protocal.h"
#include "tests/net/DevGameServer.h"
#include "tests/net/NetTestSupport.h"

using namespace GameWork;
using namespace testsupport;

namespace {

// A pipe that cannot be opened gives a null value, on which contains() is false, so the caller's
// first assertion stops the test there.
nlohmann::json runPython() {
    const std::string command = "python3 '" + sourceDir() + "/tests/net/wire_format.py'";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return nlohmann::json::parse(out);
}

Bytes unhex(const std::string& h) {
    Bytes b;
    // Two digits make one byte, so "0a1f" gives 0x0a and 0x1f; the i + 1 bound leaves out a lone
    // last digit.
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        b.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
}

}  // namespace

TEST_F(NetworkTest, WireFormatMatchesPythonStruct) {
    const nlohmann::json wire = runPython();
    ASSERT_TRUE(wire.contains("outgoing")) << "python3 did not run";

    const auto record = dir_ / "received.bin";
    const auto script = dir_ / "script.json";
    writeFile(script, nlohmann::json::array({{{"send", {{{"raw", wire["incoming"]["hex"]}}}}}}).dump());
    DevGameServer server({"--no-echo", "--record", record.string(), "--script", script.string()});
    connectTo(server.port());

    // What the framer accepts: exactly the events Python expects, in order.
    const auto& expected = wire["incoming"]["events"];
    ASSERT_TRUE(waitForEvents(1 + expected.size()));
    // The wait above can end once the expected count is in; this pause gives a surplus event time
    // to show up in the exact count below.
    idle(0.05);
    ASSERT_EQ(events_.size(), 1 + expected.size());
    EXPECT_EQ(events_[0].args.proto, Protocal::Connect);
    for (size_t i = 0; i < expected.size(); ++i) {
        const NetArgs& a = events_[i + 1].args;
        const auto& e = expected[i];
        EXPECT_EQ(a.proto, e["id"].get<int>()) << i;
        EXPECT_EQ(a.errocode, e["code"].get<int>()) << i;
        if (e["data"].is_null()) {
            EXPECT_FALSE(a.data.has_value()) << i;
        } else {
            // Missing data reads as no bytes here, so where bytes are expected it fails as a
            // mismatch instead of throwing.
            EXPECT_EQ(hex(a.data.value_or(Bytes{})), e["data"].get<std::string>()) << i;
        }
        ASSERT_TRUE(a.ket.has_value());
        EXPECT_EQ(a.ket->seq, e["seq"].get<int>()) << i;
        EXPECT_EQ(a.ket->tlen, e["tlen"].get<int>()) << i;
    }

    // What SendMessage sends: byte for byte Python's packets.
    std::string sent;
    for (const auto& o : wire["outgoing"]) {
        std::optional<Bytes> data;
        // A null stays nullopt while an empty string becomes a present but empty payload, so the
        // two reach SendMessage as different arguments.
        if (!o["data"].is_null()) data = unhex(o["data"].get<std::string>());
        net_->SendMessage(static_cast<uint16_t>(o["id"].get<int>()), data);
        sent += o["hex"].get<std::string>();
    }
    // The hex has two digits a byte, so 10 recorded bytes answer 20 digits. With >= surplus bytes
    // end the wait too, and the full comparison below then reports them.
    ASSERT_TRUE(runUntil([&] { return readFile(record).size() * 2 >= sent.size(); }));
    const std::string got = readFile(record);
    EXPECT_EQ(hex(Bytes(got.begin(), got.end())), sent);
}
