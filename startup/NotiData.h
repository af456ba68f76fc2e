// The completion notice of a download: its name, file and URL.
#pragma once

#include <string>

class NotiData {
public:
    NotiData(std::string name, std::string path);

    std::string evName;
    std::string evUrl;
    std::string evPath;
    // The body continued a partial that had no server validator.
    bool resumedWithoutValidator = false;
};
