#pragma once

namespace GameWork {

enum class UpdateTipType : int { None = 0, ForcedUpdate = 1, ConnenctionFailed = 2, DownLoadFailed = 3, CheckNet = 4, WriteTest = 5 };

}  // namespace GameWork
