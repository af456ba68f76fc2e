#include "engine/web/CurlApi.h"

#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

struct Loaded {
    CurlApi api;
    std::string error;
    bool ok = false;
};

Loaded load() {
    Loaded l;
    SharedLibrary lib;
    if (!lib.open(NH_CURL_SONAME, l.error)) return l;
    CurlApi& a = l.api;
    lib.bind(a.globalInit, "curl_global_init");
    lib.bind(a.easyInit, "curl_easy_init");
    lib.bind(a.easySetopt, "curl_easy_setopt");
    lib.bind(a.easyGetinfo, "curl_easy_getinfo");
    lib.bind(a.easyPerform, "curl_easy_perform");
    lib.bind(a.easyCleanup, "curl_easy_cleanup");
    lib.bind(a.easyStrerror, "curl_easy_strerror");
    lib.bind(a.multiInit, "curl_multi_init");
    lib.bind(a.multiCleanup, "curl_multi_cleanup");
    lib.bind(a.multiSetopt, "curl_multi_setopt");
    lib.bind(a.multiAddHandle, "curl_multi_add_handle");
    lib.bind(a.multiRemoveHandle, "curl_multi_remove_handle");
    lib.bind(a.multiPerform, "curl_multi_perform");
    lib.bind(a.multiPoll, "curl_multi_poll");
    lib.bind(a.multiWakeup, "curl_multi_wakeup");
    lib.bind(a.multiInfoRead, "curl_multi_info_read");
    lib.bind(a.slistAppend, "curl_slist_append");
    lib.bind(a.slistFreeAll, "curl_slist_free_all");
    lib.bind(a.url, "curl_url");
    lib.bind(a.urlSet, "curl_url_set");
    lib.bind(a.urlCleanup, "curl_url_cleanup");
    if (!lib.complete(l.error)) return l;
    const CURLcode rc = a.globalInit(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK) {
        l.error = std::string("libcurl could not be initialised: ") + a.easyStrerror(rc);
        return l;
    }
    l.ok = true;
    return l;
}

}  // namespace

const CurlApi* CurlApi::get(std::string* error) {
    static const Loaded loaded = load();
    if (!loaded.ok && error) *error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace engine
