#pragma once

namespace GameWork {

enum class UpdateTipType : int {
    None = 0,
    ForcedUpdate = 1,
    ConnenctionFailed = 2,
    DownLoadFailed = 3,
    CheckNet = 4,
    WriteTest = 5,
    // Shown when the packaged resources cannot be copied; OK retries the extraction.
    ExtractFailed = 6,
    // Shown when the version file cannot be read; OK retries the check.
    CheckFailed = 7
};

}  // namespace GameWork
