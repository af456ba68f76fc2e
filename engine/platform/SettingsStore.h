// The settings store: int, float and string keys kept in one JSON file.
// Save() writes it (atomically, through a temporary file); a missing or
// damaged file reads as empty with a warning. Thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class SettingsStore {
public:
    SettingsStore();
    explicit SettingsStore(std::string path);
    ~SettingsStore();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // False (with an error log) if the file cannot be written.
    bool Save();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    mutable std::mutex mutex_;
    // Behind a pointer so that includers need not parse the JSON library.
    std::unique_ptr<nlohmann::json> values_;
};

}  // namespace engine
