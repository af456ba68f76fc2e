// Static helpers of the start-up pipeline: where the application's files
// live, MD5 of texts and files, network state, the cache-busting time
// stamp, logging and the start-up screen orientation.
#pragma once

#include <cstdint>
#include <string>

namespace GameWork {

class Util {
public:
    static std::string DataPath();
    static std::string AppContentPath();
    static std::string GetRelativePath();
    static std::string md5(const std::string& source);
    // "" (with an error log) when the file cannot be read.
    static std::string md5file(const std::string& file);
    static int CheckNetWork();
    static bool NetAvailable();
    static bool IsWifi();
    static int CheckRuntimeFile();
    static bool CheckEnvironment();
    static std::string GetFileText(const std::string& path);
    static int64_t GetTime();
    static void Log(const std::string& str);
    static void LogWarning(const std::string& str);
    static void LogError(const std::string& str);
    static void SetScreenOrientation(bool isHeight);
};

}  // namespace GameWork
