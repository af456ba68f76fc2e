/*
 * Holds typed settings in one JSON object in memory, loaded by the constructor and written back
 * only when Save() is called. Every getter and setter works on that object under the mutex. A
 * getter returns its default both when the key is absent and when the stored value has another
 * JSON type, so the type used to write a key must also be used to read it.
 */
#include "engine/platform/SettingsStore.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"

namespace engine {

namespace fs = std::filesystem;

// Starts as an explicit object, because a default json is null and erase() by key throws on null.
SettingsStore::SettingsStore() : values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

// Defined here because unique_ptr needs the complete json type to delete it.
SettingsStore::~SettingsStore() = default;

// Delegating first makes values_ usable on the early return, so a missing file simply leaves the
// store empty.
SettingsStore::SettingsStore(std::string path) : SettingsStore() {
    path_ = std::move(path);
    if (path_.empty() || !fs::exists(path_)) return;
    std::ifstream in(path_);
    try {
        nlohmann::json parsed = nlohmann::json::parse(in);
        // Valid JSON may also be an array or a plain number, which has no keys; throwing sends it
        // down the same path as a syntax error.
        if (!parsed.is_object()) throw std::runtime_error("not a JSON object");
        *values_ = std::move(parsed);
    } catch (const std::exception& e) {
        Log::warning("settings file " + path_ + " is damaged and reads as empty: " + e.what());
        *values_ = nlohmann::json::object();
    }
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->find(key);
    // A stored 3.0 is not an integer and gives the default, just as GetFloat gives its default for
    // a stored 3.
    return it != values_->end() && it->is_number_integer() ? it->get<int>() : defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->find(key);
    return it != values_->end() && it->is_number_float() ? it->get<float>() : defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->find(key);
    return it != values_->end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

void SettingsStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    (*values_)[key] = value;
}

void SettingsStore::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(mutex_);
    // Stored as a float even when whole, so GetFloat and GetInt keep their types apart.
    (*values_)[key] = static_cast<double>(value);
    if ((*values_)[key].is_number_integer()) (*values_)[key] = nlohmann::json(static_cast<double>(value));
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    (*values_)[key] = value;
}

// True for a value of any type, so a typed getter may still return its default for this key.
bool SettingsStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_->contains(key);
}

void SettingsStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_->erase(key);
}

void SettingsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    *values_ = nlohmann::json::object();
}

bool SettingsStore::Save() {
    // Without a path the store lives in memory only, and saving counts as a success.
    if (path_.empty()) return true;
    std::string text;
    {
        std::lock_guard lock(mutex_);
        // Only the dump needs the lock; other threads can use the store during the disk work
        // below.
        text = values_->dump(2);
    }
    std::error_code ec;
    const fs::path target(path_);
    // An error here is not reported by itself: if the directory is still missing, opening the
    // temporary file fails and returns false.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Sits beside the target so that the rename stays within one directory and swaps the file in
    // one step.
    const std::string temp = path_ + ".tmp";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(temp, std::ios::trunc);
        out << text << "\n";
        if (!out.good()) {
            Log::error("cannot write settings file " + temp);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        Log::error("cannot replace settings file " + path_ + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace engine
