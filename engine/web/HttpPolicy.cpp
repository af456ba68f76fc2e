/*
 * Holds one process-wide transfer policy behind a mutex and writes policies into libcurl handles.
 * Readers get a copy, so a later set affects just the handles configured from a copy taken after
 * it.
 */
#include "engine/web/HttpPolicy.h"

#include "engine/web/CurlApi.h"

#include <mutex>

namespace engine {

namespace {
std::mutex& policyMutex() {
    static std::mutex m;
    return m;
}
HttpPolicy& policy() {
    static HttpPolicy p;
    return p;
}
}  // namespace

std::string HttpPolicy::defaultUserAgent() { return std::string("norhaven/") + NH_VERSION; }

HttpPolicy HttpPolicy::current() {
    std::lock_guard lock(policyMutex());
    return policy();
}

void HttpPolicy::set(const HttpPolicy& p) {
    std::lock_guard lock(policyMutex());
    policy() = p;
}

void HttpPolicy::applyTo(void* curlEasy, const std::string& caOverride) const {
    CURL* easy = static_cast<CURL*>(curlEasy);
    const auto setopt = CurlApi::get()->easySetopt;  // loaded: the handle came from it
    // Keeps libcurl from using signals for time-outs, which do not suit a process with several
    // threads. The L suffixes matter: setopt is variadic and reads these options as long.
    setopt(easy, CURLOPT_NOSIGNAL, 1L);
    setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    setopt(easy, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytes);
    setopt(easy, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());  // copied by libcurl
    // With both paths empty the option is left alone and libcurl keeps its default CA source.
    const std::string& ca = caOverride.empty() ? caFile : caOverride;
    if (!ca.empty()) setopt(easy, CURLOPT_CAINFO, ca.c_str());
}

}  // namespace engine
