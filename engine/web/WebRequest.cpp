#include "engine/web/WebRequest.h"

#include <zip.h>

#include "engine/web/CurlApi.h"
#include "engine/web/HttpPolicy.h"

#include <filesystem>
#include <fstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string limitText(uint64_t maxBytes) {
    return "the response is larger than the limit of " + std::to_string(maxBytes) + " bytes";
}

bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& error, uint64_t maxBytes,
              std::atomic<bool>* tooLarge) {
    std::error_code ec;
    // Opening a folder as a stream can succeed on POSIX systems, so it is ruled out first. With ec
    // the test doesn't throw, and a missing path falls through to the open error below.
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
    // tellg gives -1 on failure. The size > 0 test keeps that out of the unsigned casts, where it
    // would turn into a huge length.
    if (maxBytes && size > 0 && static_cast<uint64_t>(size) > maxBytes) {
        error = limitText(maxBytes) + ": " + path;
        if (tooLarge) *tooLarge = true;
        return false;
    }
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    // An empty file skips the read and succeeds with an empty out.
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

bool readJar(const std::string& location, std::vector<uint8_t>& out, std::string& error, uint64_t maxBytes,
             std::atomic<bool>* tooLarge) {
    // The first '!' splits archive from entry: "/data/a.zip!/x/y.txt" gives archive "/data/a.zip"
    // and entry "x/y.txt", since the entry's leading slashes are dropped below.
    const auto bang = location.find('!');
    if (bang == std::string::npos) {
        error = "malformed jar URL (no '!'): jar:file://" + location;
        return false;
    }
    const std::string archive = filePath(location.substr(0, bang));
    std::string entry = location.substr(bang + 1);
    while (!entry.empty() && entry.front() == '/') entry.erase(0, 1);
    std::error_code ec;
    if (fs::is_directory(archive, ec)) return readFile(archive + "/" + entry, out, error, maxBytes, tooLarge);
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!zip) {
        error = "Couldn't open archive " + archive;
        return false;
    }
    zip_stat_t st;
    zip_file_t* file = nullptr;
    // zip_fopen runs only if zip_stat found the entry. On either failure file is null, so just the
    // archive has to be closed.
    if (zip_stat(zip, entry.c_str(), 0, &st) != 0 || !(file = zip_fopen(zip, entry.c_str(), 0))) {
        error = "Couldn't find " + entry + " in archive " + archive;
        zip_close(zip);
        return false;
    }
    // The limit is compared with the uncompressed size before out is resized, so an oversized
    // entry costs no allocation.
    if (maxBytes && st.size > maxBytes) {
        error = limitText(maxBytes) + ": " + entry;
        if (tooLarge) *tooLarge = true;
        zip_fclose(file);
        zip_close(zip);
        return false;
    }
    out.resize(static_cast<size_t>(st.size));
    const zip_int64_t n = out.empty() ? 0 : zip_fread(file, out.data(), out.size());
    zip_fclose(file);
    zip_close(zip);
    // One comparison catches both a short read and the -1 that zip_fread returns on error.
    if (n != static_cast<zip_int64_t>(out.size())) {
        error = "Couldn't read " + entry + " from archive " + archive;
        out.clear();
        return false;
    }
    return true;
}

// State shared by the two libcurl callbacks through their user pointer. It lives on readHttp's
// stack, which is enough because curl_easy_perform blocks until the transfer ends.
struct HttpBody {
    std::vector<uint8_t>* out;
    uint64_t maxBytes;
    bool tooLarge = false;
    const std::atomic<bool>* abort;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<HttpBody*>(user);
    const size_t n = size * count;
    // Checked before appending, so out never grows past the limit: with a limit of 100 and 90
    // bytes held, a chunk of 16 is refused whole. A limit of 0 turns the check off.
    if (body->maxBytes && body->out->size() + n > body->maxBytes) {
        body->tooLarge = true;
        return 0;  // makes libcurl abort the transfer
    }
    body->out->insert(body->out->end(), data, data + n);
    return n;
}

// libcurl calls it at least about once a second, also while nothing arrives.
int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* body = static_cast<HttpBody*>(user);
    return body->abort && body->abort->load() ? 1 : 0;
}

bool readHttp(const std::string& url, std::vector<uint8_t>& out, std::string& error, uint64_t maxBytes,
              const std::atomic<bool>* abort, std::atomic<bool>* tooLarge) {
    const CurlApi* api = CurlApi::get(&error);
    if (!api) return false;
    CURL* curl = api->easyInit();
    if (!curl) {
        error = "cannot start an HTTP request";
        return false;
    }
    HttpBody body{&out, maxBytes, false, abort};
    char message[CURL_ERROR_SIZE] = {0};
    HttpPolicy::current().applyTo(curl);
    api->easySetopt(curl, CURLOPT_URL, url.c_str());
    if (maxBytes) api->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    api->easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    api->easySetopt(curl, CURLOPT_WRITEDATA, &body);
    api->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
    api->easySetopt(curl, CURLOPT_XFERINFODATA, &body);
    api->easySetopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode rc = api->easyPerform(curl);
    long status = 0;
    api->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api->easyCleanup(curl);
    if (body.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        error = limitText(maxBytes);
        if (tooLarge) *tooLarge = true;
        out.clear();
        return false;
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
        error = "The request was aborted";
        out.clear();
        return false;
    }
    if (rc != CURLE_OK) {
        error = message[0] ? message : api->easyStrerror(rc);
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

bool WebRequest::load(const std::string& url, std::vector<uint8_t>& out, std::string& error, uint64_t maxBytes,
                      const std::atomic<bool>* abort, std::atomic<bool>* tooLarge) {
    out.clear();
    error.clear();
    if (url.rfind("file://", 0) == 0) return readFile(filePath(url.substr(7)), out, error, maxBytes, tooLarge);
    if (url.rfind("jar:file://", 0) == 0) return readJar(url.substr(11), out, error, maxBytes, tooLarge);
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0)
        return readHttp(url, out, error, maxBytes, abort, tooLarge);
    error = "unsupported URL: " + url;
    return false;
}

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {}

namespace {
// Process-wide and read in Get, so a change affects only requests made afterwards.
std::atomic<bool> inlineLocalRequests{false};
}

void WebRequest::setLocalRequestsInline(bool inlineLocal) { inlineLocalRequests = inlineLocal; }
bool WebRequest::localRequestsInline() { return inlineLocalRequests; }

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, uint64_t maxBytes) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(url));
    WebRequest* raw = request.get();
    raw->maxBytes_ = maxBytes;
    const bool local = url.rfind("file://", 0) == 0 || url.rfind("jar:file://", 0) == 0;
    // The request has not been handed out yet, so the fields are filled without the lock and there
    // is no abort flag to watch.
    if (local && inlineLocalRequests) {
        load(raw->url_, raw->bytes_, raw->error_, raw->maxBytes_, nullptr, &raw->tooLarge_);
        raw->done_.store(true, std::memory_order_release);
        return request;
    }
    // The worker holds a plain pointer, which stays valid because the destructor joins it. A
    // shared_ptr here could make the worker drop the last reference and try to join itself.
    raw->worker_ = std::thread([raw] {
        std::vector<uint8_t> bytes;
        std::string error;
        load(raw->url_, bytes, error, raw->maxBytes_, &raw->aborted_, &raw->tooLarge_);
        {
            std::lock_guard lock(raw->mutex_);
            raw->bytes_ = std::move(bytes);
            raw->error_ = std::move(error);
        }
        // Set last, with release order: a reader that sees isDone() true through its acquire load
        // also sees the bytes and the error.
        raw->done_.store(true, std::memory_order_release);
    });
    return request;
}

WebRequest::~WebRequest() {
    // Nobody waits for the answer any more: a stalled transfer must not hold the caller.
    Abort();
    // Not joinable after an inline request or an earlier wait().
    if (worker_.joinable()) worker_.join();
}

std::string WebRequest::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Gives a reference to the member, not a copy: read it once the request is done, and don't keep it
// past Dispose() or the request's lifetime.
const std::vector<uint8_t>& WebRequest::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::string WebRequest::text() const {
    std::lock_guard lock(mutex_);
    return std::string(bytes_.begin(), bytes_.end());
}

void WebRequest::wait() const {
    // join() isn't const, hence the cast. After it the thread is no longer joinable, so a later
    // wait() returns at once.
    if (worker_.joinable()) const_cast<std::thread&>(worker_).join();
}

void WebRequest::Dispose() {
    // Waiting first keeps the worker from storing its bytes after they were cleared.
    wait();
    std::lock_guard lock(mutex_);
    bytes_.clear();
    bytes_.shrink_to_fit();
}

}  // namespace engine
