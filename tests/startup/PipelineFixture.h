// Shared by the pipeline tests: a fresh engine whose frames run until a
// condition holds (downloads are real, so a wall-clock limit guards them).
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "engine/web/HttpTransferPool.h"
#include "util/AppConst.h"
#include "startup/UpdatePanel.h"
#include "util/Util.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/UpdateSite.h"

namespace testsupport {

using namespace GameWork;
namespace fs = std::filesystem;

class PipelineTest : public EngineTest {
protected:
    void SetUp() override {
        AppConst::ResetDefaults();
        EngineTest::SetUp();
        AppConst::UpdateMode = true;
        AppConst::ResourcePublicKey.clear();
        allowError("下载用时间:");  // the updater's elapsed time, logged at error level
        // The hand-over to the hot-fix load that ends a pipeline run finds no
        // assembly unless a test serves one.
        allowError("//HotFix_Project.dll");
        allowError("//HotFix_Project.pdb");
        allowError("script domain: the assembly image is empty");
    }
    void TearDown() override {
        engine_.reset();
        // Late completions of this test must not reach the next one.
        engine::HttpTransferPool::shared().waitIdle();
        checkErrorLines();
        AppConst::ResetDefaults();
        AppConst::ResourcePublicKey.clear();
    }

    fs::path dataDir() const { return dir_.path() / "data/norhaven"; }
    fs::path appDir() const { return dir_.path() / "app"; }

    void boot(const std::string& baseUrl) {
        AppConst::UpdateServerAddress = baseUrl;
        ASSERT_TRUE(engine().loadScene("Main"));
    }
    bool initialized() const { return log_.contains("Initialize OK!!!"); }
    UpdateTipType tip() const {
        return UpdatePanel::Instance() ? UpdatePanel::Instance()->currentTip() : UpdateTipType::None;
    }
    bool tipVisible() const {
        auto* go = engine::GameObject::Find("UpdatePanel/TipsPanel");
        return go && go->activeSelf();
    }
    // Path -> MD5 of the data folder, without the saved version file.
    FileSet dataFiles() const {
        FileSet files;
        for (const auto& [path, content] : readTree(dataDir()))
            if (path != "unity-app-force-update") files[path] = Util::md5(content);
        return files;
    }
    void expectDataEquals(const FileSet& served, const std::string& list) {
        FileSet expected;
        for (const auto& [path, content] : served) expected[path] = Util::md5(content);
        expected["files.txt"] = Util::md5(list);
        EXPECT_EQ(dataFiles(), expected);
        EXPECT_EQ(readFile(dataDir() / "files.txt"), list);
    }
};

inline FileSet numberedFiles(int n, size_t size, const std::string& prefix = "f") {
    FileSet files;
    for (int i = 0; i < n; ++i)
        files[prefix + std::to_string(i) + ".bin"] =
            std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i);
    return files;
}

}  // namespace testsupport
