// One policy for every HTTP(S) transfer of the process: the web loader's
// requests and the download pool's transfers verify certificates against the
// same CA bundle, give up on the same connect time-out and abort on the same
// stall rule (below a minimum speed for a bounded time), so a server that
// stops sending never holds a request for good. Every request names itself
// as "norhaven/<version>".
#pragma once

#include <string>

namespace engine {

struct HttpPolicy {
    std::string caFile;  // extra CA bundle; "" = the system's
    long connectTimeoutSeconds = 15;
    long lowSpeedBytes = 1;     // a transfer slower than this many bytes per second...
    long lowSpeedSeconds = 30;  // ...for this many seconds is aborted
    std::string userAgent = defaultUserAgent();

    static std::string defaultUserAgent();  // "norhaven/" + the project version

    static HttpPolicy current();
    static void set(const HttpPolicy& policy);

    // Applies the policy to a libcurl easy handle; caOverride, when set, replaces caFile.
    void applyTo(void* curlEasy, const std::string& caOverride = "") const;
};

}  // namespace engine
