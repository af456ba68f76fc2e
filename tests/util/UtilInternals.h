// The private steps of Util that tests reach directly (Util befriends this).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "util/Util.h"

namespace GameWork {
struct UtilInternals {
    static std::string GetIP() { return Util::GetIP(); }
    static engine::Bytes MergeImage(const std::vector<std::shared_ptr<engine::Texture>>& tex) {
        return Util::MergeImage(tex);
    }
};
}  // namespace GameWork
