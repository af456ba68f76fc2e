// The update against each server of the matrix (nginx, lighttpd, Apache, the
// dev server, Python's http.server): a normal update, partials left by a
// cut-off run (sound, or with a changed byte) resumed on their listed MD5 and
// size alone, and the same server ignoring ranges, which costs whole downloads
// and no error storm.
#include <gtest/gtest.h>

#include "engine/web/PartialDownload.h"
#include "engine/web/PartialIdentity.h"
#include "startup/ResLoaderManager.h"
#include "startup/UpdatePanel.h"
#include "tests/startup/PipelineFixture.h"
#include "tests/support/MatrixServer.h"

using namespace GameWork;
using namespace testsupport;

namespace {

class ServerMatrixTest : public PipelineTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        engine::GameObject::Create("UpdatePanel")->AddComponent<UpdatePanel>();
    }
    ResLoaderManager& loader() { return *ResLoaderManager::Instance(); }
    void update(const std::string& base) {
        log_.clear();
        AppConst::UpdateServerAddress = base;
        loader().StartUpdateRes("files.txt", false);
        ASSERT_TRUE(runUntil([&] { return !loader().isLoading; }));
    }
    // Half of the file as a cut-off run leaves it, tied to its listed MD5 and size.
    void plantHalf(const std::string& content, const std::string& list, bool flipByte) {
        const std::string target = (dataDir() / "big.bin").string();
        std::string half = content.substr(0, content.size() / 2);
        if (flipByte) half[100] ^= 0x01;
        writeFile(engine::PartialDownload::PartPath(target), half);
        const std::string listedKb = list.substr(list.find('|', list.find("big.bin|" + Util::md5(content))) + 34);
        engine::PartialIdentity::Write(
            target,
            engine::PartialIdentity::Of(Util::md5(content), ResLoaderManager::ListedBytes(std::stof(listedKb))));
    }
    FileSet expected(const FileSet& served, const std::string& list) {
        FileSet all = served;
        all["files.txt"] = list;
        return all;
    }
};

TEST_P(ServerMatrixTest, UpdatesAndResumesPartialsWithoutValidators) {
    MatrixServer server(GetParam());
    ASSERT_TRUE(server.available()) << GetParam() << " is not installed";
    UpdateSite site;
    auto bigFile = [](char c) {
        std::string s(400 * 1024 + 7, c);
        for (size_t i = 0; i < s.size(); i += 97) s[i] = static_cast<char>(i / 97);
        return s;
    };
    FileSet served = {{"big.bin", bigFile('a')}, {"small.txt", "small"}};
    std::string list = site.publish(2, served);
    ASSERT_TRUE(server.start(site.root())) << GetParam();
    update(server.baseUrl());
    EXPECT_EQ(readTree(dataDir()), expected(served, list));

    const struct {
        const char* name;
        bool flipByte;
        bool ignoreRanges;
        size_t md5Failures;
    } cases[] = {
        {"sound partial", false, false, 0}, {"a byte changed", true, false, 1}, {"ranges ignored", false, true, 0}};
    int version = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        served["big.bin"] = bigFile(static_cast<char>('a' + version));
        list = site.publish(version++, served);
        ASSERT_TRUE(server.start(site.root(), 0, c.ignoreRanges));
        plantHalf(served["big.bin"], list, c.flipByte);
        update(server.baseUrl());
        EXPECT_EQ(readTree(dataDir()), expected(served, list));
        const size_t md5Failures = server.honoursRanges() ? c.md5Failures : 0;  // a whole body is never spliced
        EXPECT_EQ(log_.count(engine::LogLevel::Error, "文件效验失败，重新下载文件："), md5Failures);
        EXPECT_EQ(log_.count(engine::LogLevel::Warning, "resumed without a server validator"), md5Failures);
        EXPECT_EQ(log_.count(engine::LogLevel::Error, "文件下载失败"), 0u);
        server.stop();
        if (!server.countsBytes()) continue;
        // The missing half, the whole file once more after a bad splice, or the whole file (headers aside).
        const uint64_t whole = served["big.bin"].size(), rest = whole - whole / 2;
        const uint64_t due = c.ignoreRanges ? whole : c.flipByte ? rest + whole : rest;
        const uint64_t bytes = server.bytesServed("/big.bin");
        EXPECT_GE(bytes, due) << server.accessLog();
        EXPECT_LE(bytes, due + 2048) << server.accessLog();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerMatrixTest, ::testing::ValuesIn(MatrixServer::Names()),
                         [](const auto& info) { return info.param; });

}  // namespace
