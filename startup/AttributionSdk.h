// Stand-in for the attribution/statistics SDK: initialised once per run
// with the developer key (a setting, never logged) and the application id.
#pragma once

#include <string>

namespace GameWork {

class AttributionSdk {
public:
    static constexpr const char* AppId = "com.kestrin.varo";

    // The developer key from the settings file.
    static void Configure(const std::string& developerKey);
    static const std::string& ConfiguredKey();

    // Returns false when already initialised in this run or the key is missing.
    static bool Init(const std::string& developerKey, const std::string& appId);
    static bool IsInitialised();
    static void Reset();
};

}  // namespace GameWork
