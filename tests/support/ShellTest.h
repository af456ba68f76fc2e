// EngineTest for shell classes: the static configuration starts and ends at
// the build's defaults, so no case leaks its switches into the next.
#pragma once

#include "util/AppConst.h"
#include "tests/support/EngineFixture.h"

namespace testsupport {

class ShellTest : public EngineTest {
protected:
    void SetUp() override {
        GameWork::AppConst::ResetDefaults();
        EngineTest::SetUp();
        // The updater logs its elapsed time at error level, success or not.
        allowError("下载用时间:");
    }
    void TearDown() override {
        EngineTest::TearDown();
        GameWork::AppConst::ResetDefaults();
    }
};

}  // namespace testsupport
