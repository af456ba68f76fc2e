/*
 * Downloads URLs into files on one I/O thread that drives a libcurl multi handle, and reports
 * results on separate completion threads. A Transfer passes from download() through the pending
 * queue to its easy handle, then through the finished queue to a completer, which runs the
 * handler. Partial files are resumed with a range request, and the answer's status and headers
 * decide whether the body is appended, replaces the partial or is ignored. One mutex guards the
 * queues, the count of transfers in flight and the set of files being written. On shutdown the I/O
 * thread cancels what is left before the completers drain their queue.
 */
#include "engine/web/HttpTransferPool.h"

#include "engine/web/CurlApi.h"
#include "engine/web/HttpPolicy.h"
#include "engine/web/PartialDownload.h"
#include "engine/web/PartialIdentity.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace engine {

namespace {

// Why a transfer was cut short by our own callbacks.
enum class Cut { None, Write, TooLarge, BadRange };

// Lives on the heap because libcurl holds raw pointers to it and to its message buffer: moving the
// unique_ptr between queues leaves those addresses unchanged. The easy handle must be cleaned up
// before this is destroyed, since it also uses the header list.
struct Transfer {
    std::string url;
    std::string file;
    HttpDownloadOptions options;
    PartialDownload out;
    HttpTransferPool::Handler handler;
    curl_slist* headers = nullptr;
    // Body bytes written by this transfer, without those a resumed partial already held.
    uint64_t bytes = 0;
    uint64_t resumedFrom = 0;
    bool withoutValidator = false;
    bool claimed = false;  // holds the target in the pool's set of targets being written
    // From the headers of the latest answer (a redirect's are replaced).
    long status = 0;
    std::string etag, lastModified;
    bool hasContentRange = false;
    uint64_t rangeStart = 0;
    bool begun = false;       // the first body byte (or the end) decided where the body goes
    bool ignoreBody = false;  // an error answer's body is not the file
    Cut cut = Cut::None;
    char message[CURL_ERROR_SIZE] = {0};

    ~Transfer() {
        if (headers) CurlApi::get()->slistFreeAll(headers);
    }
};

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// libcurl calls this once per header line and aborts the transfer if the result differs from n, so
// lines of no interest also return n.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string line = trim(std::string(data, n));
    // A status line opens a new answer, so what a redirect sent is forgotten here. "HTTP/1.1 206
    // Partial Content" gives 206, read after the first space.
    if (line.rfind("HTTP/", 0) == 0) {
        t->status = 0;
        t->etag.clear();
        t->lastModified.clear();
        t->hasContentRange = false;
        const size_t space = line.find(' ');
        if (space != std::string::npos) t->status = std::strtol(line.c_str() + space + 1, nullptr, 10);
        return n;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return n;
    std::string name = line.substr(0, colon);
    // Header names are case-insensitive, and HTTP/2 sends them in lower case.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string value = trim(line.substr(colon + 1));
    if (name == "etag") {
        t->etag = value;
    } else if (name == "last-modified") {
        t->lastModified = value;
    } else if (name == "content-range") {
        // "bytes FIRST-LAST/LENGTH"
        if (value.rfind("bytes ", 0) == 0 && std::isdigit(static_cast<unsigned char>(value[6]))) {
            t->hasContentRange = true;
            t->rangeStart = std::strtoull(value.c_str() + 6, nullptr, 10);
        }
    }
    return n;
}

// Decides, once the answer's headers are in, where its body goes.
bool beginBody(Transfer& t) {
    t.begun = true;
    // 206 is accepted just for a transfer that asked for a range and got the start it asked for;
    // appending at another place would corrupt the file.
    if (t.status == 206) {
        // Only a continuation of exactly our bytes may be appended.
        if (t.out.Offset() == 0 || !t.hasContentRange || t.rangeStart != t.out.Offset()) {
            t.cut = Cut::BadRange;
            return false;
        }
        t.resumedFrom = t.out.Offset();
        // Without a validator no If-Range was sent, so the server could not tell whether its file
        // had changed since the partial was started. The result passes this on to the caller.
        t.withoutValidator = t.out.Validator().empty();
        return true;
    }
    if (t.status < 200 || t.status >= 300) {
        // The body is still read to its end, so that the transfer finishes normally and is
        // reported by its status and not as a write error.
        t.ignoreBody = true;
        return true;
    }
    // A whole body: start over. A weak ETag cannot guard a range; the date can.
    const bool strongTag = !t.etag.empty() && t.etag.rfind("W/", 0) != 0;
    if (!t.out.Restart(strongTag ? t.etag : t.lastModified)) {
        t.cut = Cut::Write;
        return false;
    }
    return true;
}

std::atomic<uint64_t> bodyBytesOfProcess{0};

// A return value other than n makes libcurl fail the transfer with a write error; cut records the
// real reason for collectDone. Where the body goes is settled on the first call, when the headers
// are complete.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (!t->begun && !beginBody(*t)) return 0;
    if (t->ignoreBody) return n;
    // A limit of 0 means none. With a limit of 1000, an offset of 600 and 300 bytes received, a
    // block of 200 makes 1100 and is refused before any of it is written.
    if (t->options.maxBytes && t->out.Offset() + t->bytes + n > t->options.maxBytes) {
        t->cut = Cut::TooLarge;
        return 0;  // makes libcurl abort the transfer
    }
    if (!t->out.Write(data, n)) {
        t->cut = Cut::Write;
        return 0;
    }
    t->bytes += n;
    // Relaxed order is enough for a plain counter that no other data depends on.
    bodyBytesOfProcess.fetch_add(n, std::memory_order_relaxed);
    return n;
}

bool validHttpUrl(const CurlApi& curl, const std::string& url, std::string& error) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        error = "unsupported URL (http:// or https:// expected): " + url;
        return false;
    }
    CURLU* parsed = curl.url();
    const CURLUcode rc = curl.urlSet(parsed, CURLUPART_URL, url.c_str(), 0);
    curl.urlCleanup(parsed);
    if (rc != CURLUE_OK) {
        error = "malformed URL: " + url;
        return false;
    }
    return true;
}

}  // namespace

// State shared by callers, the I/O thread and the completers. Once the threads run, the multi
// handle belongs to the I/O thread; others may just call multiWakeup on it, which libcurl allows
// from any thread.
struct HttpTransferPool::Impl {
    const CurlApi* curl = nullptr;  // null: libcurl cannot be had, for the reason in unavailable
    std::string unavailable;
    CURLM* multi = nullptr;
    std::thread io;
    std::vector<std::thread> completers;

    mutable std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> pending;  // waiting for the I/O thread
    std::deque<std::pair<std::unique_ptr<Transfer>, HttpTransferResult>> finished;
    std::condition_variable finishedReady;
    mutable std::condition_variable idle;
    // Accepted downloads whose handler has not yet returned.
    size_t inFlight = 0;
    bool stopping = false;
    std::string caFile;
    std::atomic<int> maxPerHost{128};
    // The limit last given to libcurl; -1 differs from any allowed limit, so the first pass sets
    // it.
    int appliedPerHost = -1;
    bool ioDone = false;
    std::set<CURL*> active;         // I/O thread only
    std::set<std::string> targets;  // files being written, under mutex

    void ioLoop();
    void completionLoop();
    void startPending();
    void collectDone();
    void hand(std::unique_ptr<Transfer> t, HttpTransferResult result);
};

uint64_t HttpTransferPool::bytesReceived() { return bodyBytesOfProcess.load(std::memory_order_relaxed); }

HttpTransferPool& HttpTransferPool::shared() {
    // Never destroyed: late completions may still arrive while the process exits.
    static HttpTransferPool* pool = new HttpTransferPool();
    return *pool;
}

HttpTransferPool::HttpTransferPool(int completionThreads) : impl_(std::make_unique<Impl>()) {
    impl_->curl = CurlApi::get(&impl_->unavailable);
    if (impl_->curl) impl_->multi = impl_->curl->multiInit();
    // Without a multi handle no thread is started; download() then refuses with the stored reason
    // and the destructor has nothing to join.
    if (!impl_->multi) {
        if (impl_->curl) impl_->unavailable = "libcurl cannot start a transfer pool";
        return;
    }
    if (completionThreads <= 0)
        completionThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
    for (int i = 0; i < completionThreads; ++i) impl_->completers.emplace_back([this] { impl_->completionLoop(); });
    impl_->io = std::thread([this] { impl_->ioLoop(); });
}

// The order matters: the I/O thread is joined first, as it still queues the cancelled results; the
// completers then deliver these and end; the multi handle goes last. Handlers may therefore run
// until this returns.
HttpTransferPool::~HttpTransferPool() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    if (!impl_->multi) return;
    impl_->curl->multiWakeup(impl_->multi);
    impl_->io.join();
    impl_->finishedReady.notify_all();
    for (auto& t : impl_->completers) t.join();
    impl_->curl->multiCleanup(impl_->multi);
}

void HttpTransferPool::setMaxConnectionsPerHost(int limit) {
    // At least 1, because libcurl takes 0 as no limit. The I/O thread applies the value, as the
    // multi handle must not be changed from another thread while it runs.
    impl_->maxPerHost.store(std::max(1, limit));
    if (impl_->multi) impl_->curl->multiWakeup(impl_->multi);
}

int HttpTransferPool::maxConnectionsPerHost() const { return impl_->maxPerHost.load(); }

// Read when a transfer starts, so running ones keep their bundle. An empty path falls back to the
// policy's file.
void HttpTransferPool::setCaFile(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->caFile = path;
}

bool HttpTransferPool::download(const std::string& url, const std::string& file, Handler handler, std::string* error) {
    return download(url, file, HttpDownloadOptions{}, std::move(handler), error);
}

// False means the download was refused and the handler will not be called. Once the transfer is
// counted, failures go to the handler and the result is true, even if the file cannot be opened.
bool HttpTransferPool::download(const std::string& url, const std::string& file, const HttpDownloadOptions& options,
                                Handler handler, std::string* error) {
    if (!impl_->multi) {
        if (error) *error = impl_->unavailable;
        return false;
    }
    std::string why;
    if (!validHttpUrl(*impl_->curl, url, why)) {
        if (error) *error = why;
        return false;
    }
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->file = file;
    t->options = options;
    t->handler = std::move(handler);
    bool busy = false;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping) {
            if (error) *error = "the transfer pool is stopping";
            return false;
        }
        // From here on each path must end in hand(), or the count would never return to 0 and
        // waitIdle would block for good.
        ++impl_->inFlight;
        // Two transfers appending to one partial would interleave their bytes.
        busy = !impl_->targets.insert(file).second;
        t->claimed = !busy;
    }
    std::string openError;
    bool sameIdentity = false;
    // Skipped for a busy target, whose partial belongs to the transfer that claimed it and must
    // not be discarded here.
    if (!busy && !options.identity.empty()) {
        sameIdentity = PartialIdentity::Read(file) == options.identity;
        if (!sameIdentity) {
            PartialDownload::Discard(file);  // started for another file
            PartialIdentity::Write(file, options.identity);
        }
    }
    // If-Range asks the server to continue only an unchanged file; otherwise it sends the whole
    // body with 200, and beginBody starts over.
    if (busy) openError = "another download is writing into " + file;
    else if (t->out.Open(file, openError, sameIdentity) && t->out.Offset() > 0 && !t->out.Validator().empty())
        t->headers = impl_->curl->slistAppend(nullptr, ("If-Range: " + t->out.Validator()).c_str());
    if (!openError.empty()) {
        HttpTransferResult r{url, file, false, false, 0, 0, 0, false, openError};
        impl_->hand(std::move(t), std::move(r));
        return true;
    }
    {
        std::lock_guard lock(impl_->mutex);
        impl_->pending.push_back(std::move(t));
    }
    impl_->curl->multiWakeup(impl_->multi);
    return true;
}

size_t HttpTransferPool::inFlight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->inFlight;
}

void HttpTransferPool::waitIdle() const {
    std::unique_lock lock(impl_->mutex);
    // The count drops after a handler has returned, so this waits for handlers too; a handler that
    // called it would wait for itself.
    impl_->idle.wait(lock, [this] { return impl_->inFlight == 0; });
}

void HttpTransferPool::Impl::startPending() {
    std::deque<std::unique_ptr<Transfer>> batch;
    std::string ca;
    {
        std::lock_guard lock(mutex);
        // Taken out in one swap so that the lock is free during the libcurl calls and for hand(),
        // which locks the same mutex and would deadlock otherwise.
        batch.swap(pending);
        ca = caFile;
    }
    const HttpPolicy policy = HttpPolicy::current();
    const int limit = maxPerHost.load();
    if (limit != appliedPerHost) {
        curl->multiSetopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(limit));
        appliedPerHost = limit;
    }
    for (auto& t : batch) {
        CURL* easy = curl->easyInit();
        if (!easy) {
            HttpTransferResult r{t->url, t->file, false, false, 0, 0, 0, false, "cannot create an HTTP transfer"};
            hand(std::move(t), std::move(r));
            continue;
        }
        curl->easySetopt(easy, CURLOPT_URL, t->url.c_str());
        // A server that stops sending without closing must not hang the update.
        policy.applyTo(easy, ca);
        // Refused from the announced length already; the body check below also counts resumed bytes.
        if (t->options.maxBytes)
            curl->easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->options.maxBytes));
        curl->easySetopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
        curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
        curl->easySetopt(easy, CURLOPT_WRITEDATA, t.get());
        curl->easySetopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl->easySetopt(easy, CURLOPT_HEADERDATA, t.get());
        // An offset of 500 asks for "500-", from byte 500 to the end. The header list is null when
        // there is no validator, which adds no header.
        if (t->out.Offset() > 0) {
            const std::string range = std::to_string(t->out.Offset()) + "-";
            curl->easySetopt(easy, CURLOPT_RANGE, range.c_str());  // copied by libcurl
            curl->easySetopt(easy, CURLOPT_HTTPHEADER, t->headers);
        }
        curl->easySetopt(easy, CURLOPT_ERRORBUFFER, t->message);
        curl->easySetopt(easy, CURLOPT_PRIVATE, t.get());
        if (curl->multiAddHandle(multi, easy) != CURLM_OK) {
            curl->easyCleanup(easy);
            HttpTransferResult r{t->url, t->file, false, false, 0, 0, 0, false, "cannot start the HTTP transfer"};
            hand(std::move(t), std::move(r));
            continue;
        }
        active.insert(easy);
        t.release();  // owned by the easy handle until it is done
    }
}

// Turns each finished easy handle back into its Transfer and derives the result from three sources
// in turn: the cut set by the callbacks, libcurl's code and the HTTP status.
void HttpTransferPool::Impl::collectDone() {
    int left = 0;
    while (CURLMsg* msg = curl->multiInfoRead(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Copied first, because the message is no longer valid once its handle has been removed
        // from the multi handle.
        CURL* easy = msg->easy_handle;
        const CURLcode rc = msg->data.result;
        Transfer* raw = nullptr;
        curl->easyGetinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        std::unique_ptr<Transfer> t(raw);
        long status = 0;
        curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl->multiRemoveHandle(multi, easy);
        curl->easyCleanup(easy);
        active.erase(easy);

        HttpTransferResult r;
        r.url = t->url;
        r.file = t->file;
        r.status = status;
        // No body means writeBody was not called, so the decision is made here: a 200 restarts the
        // file, and a 206 without a usable range still sets cut. It must come before the fields
        // below are copied.
        if (rc == CURLE_OK && !t->begun && status >= 200 && status < 300) beginBody(*t);  // an empty body
        r.bytes = t->bytes;
        r.resumedFrom = t->resumedFrom;
        r.withoutValidator = t->withoutValidator;
        const std::string curlText = t->message[0] ? std::string(t->message) : std::string(curl->easyStrerror(rc));
        // libcurl stopped at the announced length, before writeBody could notice, so it is
        // reported like a body that grew too large.
        if (rc == CURLE_FILESIZE_EXCEEDED) t->cut = Cut::TooLarge;
        // The cut comes first: when a callback stopped the transfer, rc is just the write error
        // that this caused.
        switch (t->cut) {
            case Cut::TooLarge:
                r.tooLarge = true;
                r.error = "the response is larger than the limit of " + std::to_string(t->options.maxBytes) + " bytes";
                t->out.DiscardOpen();
                break;
            case Cut::BadRange:
                r.error = "the answer (" + std::to_string(status) + ") does not continue the " +
                          std::to_string(t->out.Offset()) + " bytes held in " + PartialDownload::PartPath(t->file);
                t->out.DiscardOpen();
                break;
            case Cut::Write:
                r.error = "cannot write " + PartialDownload::PartPath(t->file);
                break;
            case Cut::None:
                // A broken connection, or an error status other than 416, does not discard the
                // partial, so a later download can continue it.
                if (rc != CURLE_OK) {
                    r.error = curlText + " (" + std::string(curl->easyStrerror(rc)) + ")";
                } else if (status == 416) {
                    // The partial reaches the end of the server's file or beyond: it cannot be resumed.
                    r.error = "The remote server returned an error: (416)";
                    t->out.DiscardOpen();
                } else if (status < 200 || status >= 300) {
                    r.error = "The remote server returned an error: (" + std::to_string(status) + ")";
                } else if (t->options.keepPartial) {
                    // With keepPartial, success means that the partial was closed without being
                    // committed.
                    if (t->out.Close()) r.ok = true;
                    else r.error = "cannot write " + PartialDownload::PartPath(t->file);
                } else {
                    r.ok = t->out.CommitOpen(r.error);
                }
                break;
        }
        hand(std::move(t), std::move(r));
    }
}

void HttpTransferPool::Impl::hand(std::unique_ptr<Transfer> t, HttpTransferResult result) {
    // The file is closed before its claim is released, so another download of the same target
    // cannot open it while it is still being written. A transfer refused as busy holds no claim
    // and leaves the other's in place.
    t->out.Close();
    {
        std::lock_guard lock(mutex);
        if (t->claimed) targets.erase(t->file);
        t->claimed = false;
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
        curl->multiPerform(multi, &running);
        collectDone();
        // Sleeps until there is network activity, a wakeup or one second has passed. A wakeup sent
        // before the call is kept by libcurl and ends it at once, so a download queued just after
        // startPending does not wait.
        curl->multiPoll(multi, nullptr, 0, 1000, nullptr);
    }
    // Whatever is still running or queued is reported as cancelled.
    startPending();
    // The startPending above also gave queued transfers their handles, so this one loop cancels
    // both kinds; those not yet begun have simply received 0 bytes.
    for (CURL* easy : std::vector<CURL*>(active.begin(), active.end())) {
        Transfer* raw = nullptr;
        curl->easyGetinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        curl->multiRemoveHandle(multi, easy);
        curl->easyCleanup(easy);
        std::unique_ptr<Transfer> t(raw);
        HttpTransferResult r{t->url,         t->file, false,
                             true,           0,       t->bytes,
                             t->resumedFrom, false,   "The request was aborted: the transfer pool stopped"};
        hand(std::move(t), std::move(r));
    }
    active.clear();
    {
        std::lock_guard lock(mutex);
        // Set after the last hand(), so a completer that finds the queue empty and this true knows
        // that nothing more will come.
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
        // Runs without the lock, so a handler may start another download. With several completers,
        // handlers can run at the same time and in another order than their transfers ended.
        if (t->handler) t->handler(r);
        // Destroys the handler and what it captured before the count drops, so none of it is left
        // when waitIdle returns.
        t.reset();
        {
            std::lock_guard lock(mutex);
            --inFlight;
        }
        idle.notify_all();
    }
}

}  // namespace engine
