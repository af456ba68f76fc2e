#include "engine/web/WebRequest.h"

#include <curl/curl.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = "Couldn't open file " + path + ": is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Couldn't open file " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    in.seekg(0);
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    if (!out.empty()) in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!in) {
        error = "Couldn't read file " + path;
        out.clear();
        return false;
    }
    return true;
}

// "file:///a//b" -> "/a//b"; the doubled slashes a path may carry are harmless to the OS.
std::string filePath(const std::string& rest) {
    std::string path = rest;
    // "file://" is followed by an absolute path; collapse a leading run of slashes to one.
    size_t i = 0;
    while (i < path.size() && path[i] == '/') ++i;
    return "/" + path.substr(i);
}

bool readJar(const std::string& location, std::vector<uint8_t>& out, std::string& error) {
    const auto bang = location.find('!');
    if (bang == std::string::npos) {
        error = "malformed jar URL (no '!'): jar:file://" + location;
        return false;
    }
    const std::string archive = filePath(location.substr(0, bang));
    std::string entry = location.substr(bang + 1);
    while (!entry.empty() && entry.front() == '/') entry.erase(0, 1);
    std::error_code ec;
    if (fs::is_directory(archive, ec)) return readFile(archive + "/" + entry, out, error);
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!zip) {
        error = "Couldn't open archive " + archive;
        return false;
    }
    zip_stat_t st;
    zip_file_t* file = nullptr;
    if (zip_stat(zip, entry.c_str(), 0, &st) != 0 || !(file = zip_fopen(zip, entry.c_str(), 0))) {
        error = "Couldn't find " + entry + " in archive " + archive;
        zip_close(zip);
        return false;
    }
    out.resize(static_cast<size_t>(st.size));
    const zip_int64_t n = out.empty() ? 0 : zip_fread(file, out.data(), out.size());
    zip_fclose(file);
    zip_close(zip);
    if (n != static_cast<zip_int64_t>(out.size())) {
        error = "Couldn't read " + entry + " from archive " + archive;
        out.clear();
        return false;
    }
    return true;
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    out->insert(out->end(), data, data + size * count);
    return size * count;
}

bool readHttp(const std::string& url, std::vector<uint8_t>& out, std::string& error) {
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "cannot start an HTTP request";
        return false;
    }
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        error = message[0] ? message : curl_easy_strerror(rc);
        out.clear();
        return false;
    }
    if (status >= 400) {
        error = "HTTP/1.1 " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace

bool WebRequest::load(const std::string& url, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    error.clear();
    if (url.rfind("file://", 0) == 0) return readFile(filePath(url.substr(7)), out, error);
    if (url.rfind("jar:file://", 0) == 0) return readJar(url.substr(11), out, error);
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return readHttp(url, out, error);
    error = "unsupported URL: " + url;
    return false;
}

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {}

namespace {
std::atomic<bool> inlineLocalRequests{false};
}

void WebRequest::setLocalRequestsInline(bool inlineLocal) { inlineLocalRequests = inlineLocal; }
bool WebRequest::localRequestsInline() { return inlineLocalRequests; }

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(url));
    WebRequest* raw = request.get();
    const bool local = url.rfind("file://", 0) == 0 || url.rfind("jar:file://", 0) == 0;
    if (local && inlineLocalRequests) {
        load(raw->url_, raw->bytes_, raw->error_);
        raw->done_.store(true, std::memory_order_release);
        return request;
    }
    raw->worker_ = std::thread([raw] {
        std::vector<uint8_t> bytes;
        std::string error;
        load(raw->url_, bytes, error);
        {
            std::lock_guard lock(raw->mutex_);
            raw->bytes_ = std::move(bytes);
            raw->error_ = std::move(error);
        }
        raw->done_.store(true, std::memory_order_release);
    });
    return request;
}

WebRequest::~WebRequest() {
    if (worker_.joinable()) worker_.join();
}

std::string WebRequest::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

const std::vector<uint8_t>& WebRequest::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::string WebRequest::text() const {
    std::lock_guard lock(mutex_);
    return std::string(bytes_.begin(), bytes_.end());
}

void WebRequest::wait() const {
    if (worker_.joinable()) const_cast<std::thread&>(worker_).join();
}

void WebRequest::Dispose() {
    wait();
    std::lock_guard lock(mutex_);
    bytes_.clear();
    bytes_.shrink_to_fit();
}

}  // namespace engine
