/*
 * Fills a table of libcurl function pointers from the shared library and runs libcurl's global
 * initialisation before handing the table out. Both outcomes are kept for the life of the process,
 * so callers share one table or get null.
 */
#include "engine/web/CurlApi.h"

#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

// A pointer added to CurlApi needs its own line here or it stays null, and the name must be the
// symbol whose type the member has.
void bindFunctions(SharedLibrary& lib, CurlApi& a) {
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
}

}  // namespace

const CurlApi* CurlApi::get(std::string* error) {
    const CurlApi* api = SharedLibrary::openOnce<CurlApi>(NH_CURL_SONAME, bindFunctions, error);
    // The static's initialiser runs once and makes other threads wait, so none gets the table
    // before global initialisation has ended. A library that did not open leaves this text empty,
    // and the null api is returned below.
    static const std::string initError = [api] {
        if (!api) return std::string();
        const CURLcode rc = api->globalInit(CURL_GLOBAL_DEFAULT);
        return rc == CURLE_OK ? std::string()
                              : std::string("libcurl could not be initialised: ") + api->easyStrerror(rc);
    }();
    if (api && !initError.empty()) {
        if (error) *error = initError;
        return nullptr;
    }
    return api;
}

}  // namespace engine
