#include "engine/web/HttpTransferPool.h"

#include <curl/curl.h>

#include "engine/web/HttpPolicy.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace engine {

namespace {

struct Transfer {
    std::string url;
    std::string file;
    FILE* out = nullptr;
    HttpTransferPool::Handler handler;
    uint64_t bytes = 0;
    uint64_t maxBytes = 0;  // 0: no limit
    bool writeFailed = false;
    bool tooLarge = false;
    char message[CURL_ERROR_SIZE] = {0};
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->maxBytes && t->bytes + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (std::fwrite(data, 1, n, t->out) != n) {
        t->writeFailed = true;
        return 0;  // makes libcurl abort the transfer
    }
    t->bytes += n;
    return n;
}

bool validHttpUrl(const std::string& url, std::string& error) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        error = "unsupported URL (http:// or https:// expected): " + url;
        return false;
    }
    CURLU* parsed = curl_url();
    const CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    curl_url_cleanup(parsed);
    if (rc != CURLUE_OK) {
        error = "malformed URL: " + url;
        return false;
    }
    return true;
}

}  // namespace

struct HttpTransferPool::Impl {
    CURLM* multi = nullptr;
    std::thread io;
    std::vector<std::thread> completers;

    mutable std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> pending;  // waiting for the I/O thread
    std::deque<std::pair<std::unique_ptr<Transfer>, HttpTransferResult>> finished;
    std::condition_variable finishedReady;
    mutable std::condition_variable idle;
    size_t inFlight = 0;
    bool stopping = false;
    std::string caFile;
    std::atomic<int> maxPerHost{128};
    int appliedPerHost = -1;
    bool ioDone = false;
    std::set<CURL*> active;  // I/O thread only

    void ioLoop();
    void completionLoop();
    void startPending();
    void collectDone();
    void hand(std::unique_ptr<Transfer> t, HttpTransferResult result);
};

HttpTransferPool& HttpTransferPool::shared() {
    // Never destroyed: late completions may still arrive while the process exits.
    static HttpTransferPool* pool = new HttpTransferPool();
    return *pool;
}

HttpTransferPool::HttpTransferPool(int completionThreads) : impl_(std::make_unique<Impl>()) {
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
    impl_->multi = curl_multi_init();
    if (completionThreads <= 0)
        completionThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
    for (int i = 0; i < completionThreads; ++i) impl_->completers.emplace_back([this] { impl_->completionLoop(); });
    impl_->io = std::thread([this] { impl_->ioLoop(); });
}

HttpTransferPool::~HttpTransferPool() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    impl_->io.join();
    impl_->finishedReady.notify_all();
    for (auto& t : impl_->completers) t.join();
    curl_multi_cleanup(impl_->multi);
}

void HttpTransferPool::setMaxConnectionsPerHost(int limit) {
    impl_->maxPerHost.store(std::max(1, limit));
    curl_multi_wakeup(impl_->multi);
}

int HttpTransferPool::maxConnectionsPerHost() const { return impl_->maxPerHost.load(); }

void HttpTransferPool::setCaFile(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->caFile = path;
}

bool HttpTransferPool::download(const std::string& url, const std::string& file, Handler handler, std::string* error) {
    return download(url, file, HttpDownloadOptions{}, std::move(handler), error);
}

bool HttpTransferPool::download(const std::string& url, const std::string& file, const HttpDownloadOptions& options,
                                Handler handler, std::string* error) {
    std::string why;
    if (!validHttpUrl(url, why)) {
        if (error) *error = why;
        return false;
    }
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        if (error) *error = "cannot open " + file + " for writing: " + std::strerror(errno);
        return false;
    }
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->file = file;
    t->out = out;
    t->maxBytes = options.maxBytes;
    t->handler = std::move(handler);
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping) {
            std::fclose(out);
            if (error) *error = "the transfer pool is stopping";
            return false;
        }
        impl_->pending.push_back(std::move(t));
        ++impl_->inFlight;
    }
    curl_multi_wakeup(impl_->multi);
    return true;
}

size_t HttpTransferPool::inFlight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->inFlight;
}

void HttpTransferPool::waitIdle() const {
    std::unique_lock lock(impl_->mutex);
    impl_->idle.wait(lock, [this] { return impl_->inFlight == 0; });
}

void HttpTransferPool::Impl::startPending() {
    std::deque<std::unique_ptr<Transfer>> batch;
    std::string ca;
    {
        std::lock_guard lock(mutex);
        batch.swap(pending);
        ca = caFile;
    }
    const HttpPolicy policy = HttpPolicy::current();
    const int limit = maxPerHost.load();
    if (limit != appliedPerHost) {
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(limit));
        appliedPerHost = limit;
    }
    for (auto& t : batch) {
        CURL* easy = curl_easy_init();
        if (!easy) {
            HttpTransferResult r{t->url, t->file, false, false, 0, 0, "cannot create an HTTP transfer"};
            hand(std::move(t), std::move(r));
            continue;
        }
        curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
        // A server that stops sending without closing must not hang the update.
        policy.applyTo(easy, ca);
        if (t->maxBytes) curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBytes));
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->message);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            HttpTransferResult r{t->url, t->file, false, false, 0, 0, "cannot start the HTTP transfer"};
            hand(std::move(t), std::move(r));
            continue;
        }
        active.insert(easy);
        t.release();  // owned by the easy handle until it is done
    }
}

void HttpTransferPool::Impl::collectDone() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode rc = msg->data.result;
        Transfer* raw = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        std::unique_ptr<Transfer> t(raw);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        active.erase(easy);

        HttpTransferResult r;
        r.url = t->url;
        r.file = t->file;
        r.status = status;
        r.bytes = t->bytes;
        const bool closeFailed = std::fclose(t->out) != 0;
        t->out = nullptr;
        if (t->tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            r.error = "the response is larger than the limit of " + std::to_string(t->maxBytes) + " bytes";
        } else if (rc != CURLE_OK) {
            r.error = t->writeFailed ? "cannot write " + t->file
                                     : (t->message[0] ? std::string(t->message) : std::string(curl_easy_strerror(rc)));
            r.error += " (" + std::string(curl_easy_strerror(rc)) + ")";
        } else if (status >= 400 || status == 0) {
            r.error = "The remote server returned an error: (" + std::to_string(status) + ")";
        } else if (closeFailed) {
            r.error = "cannot write " + t->file;
        } else {
            r.ok = true;
        }
        hand(std::move(t), std::move(r));
    }
}

void HttpTransferPool::Impl::hand(std::unique_ptr<Transfer> t, HttpTransferResult result) {
    if (t->out) {
        std::fclose(t->out);
        t->out = nullptr;
    }
    {
        std::lock_guard lock(mutex);
        finished.emplace_back(std::move(t), std::move(result));
    }
    finishedReady.notify_one();
}

void HttpTransferPool::Impl::ioLoop() {
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
        }
        startPending();
        int running = 0;
        curl_multi_perform(multi, &running);
        collectDone();
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Whatever is still running or queued is reported as cancelled.
    startPending();
    for (CURL* easy : std::vector<CURL*>(active.begin(), active.end())) {
        Transfer* raw = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        std::unique_ptr<Transfer> t(raw);
        HttpTransferResult r{t->url, t->file, false, true, 0, t->bytes, "The request was aborted: the transfer pool stopped"};
        hand(std::move(t), std::move(r));
    }
    active.clear();
    {
        std::lock_guard lock(mutex);
        ioDone = true;
    }
    finishedReady.notify_all();
}

void HttpTransferPool::Impl::completionLoop() {
    for (;;) {
        std::unique_ptr<Transfer> t;
        HttpTransferResult r;
        {
            std::unique_lock lock(mutex);
            finishedReady.wait(lock, [this] { return !finished.empty() || ioDone; });
            if (finished.empty()) return;
            t = std::move(finished.front().first);
            r = std::move(finished.front().second);
            finished.pop_front();
        }
        if (t->handler) t->handler(r);
        t.reset();
        {
            std::lock_guard lock(mutex);
            --inFlight;
        }
        idle.notify_all();
    }
}

}  // namespace engine
