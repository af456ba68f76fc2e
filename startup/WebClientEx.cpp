/*
 * Hands one download to the shared transfer pool and turns the pool's result into the completion
 * event; a start that fails is reported through the return value and error.
 */
#include "startup/WebClientEx.h"

#include "engine/web/HttpTransferPool.h"

namespace GameWork {

bool WebClientEx::DownloadFileAsync(const std::string& address, const std::string& fileName, std::string& error) {
    // shared_from_this throws bad_weak_ptr unless a shared_ptr already owns the client, so one on
    // the stack cannot download.
    auto self = shared_from_this();
    engine::HttpDownloadOptions options;
    options.maxBytes = maxBytes;
    options.keepPartial = keepPartial;
    options.identity = partIdentity;
    return engine::HttpTransferPool::shared().download(
        address, fileName, options,
        [self](const engine::HttpTransferResult& r) {
            AsyncCompletedEventArgs e;
            e.Cancelled = r.cancelled;
            e.ResumedWithoutValidator = r.withoutValidator;
            e.Error = r.ok ? "" : r.error;
            if (self->DownloadFileCompleted) self->DownloadFileCompleted(*self, e);
        },
        &error);
}

void WebClientEx::Dispose() { DownloadFileCompleted = nullptr; }

}  // namespace GameWork
