// libcurl's functions as the web loader and the transfer pool call them,
// from the library opened at the first request (engine/platform/SharedLibrary)
// rather than linked: libcurl and the TLS, LDAP and Kerberos libraries it
// pulls in would otherwise be loaded before main, on the way to the first
// frame, in every run, also in those that never go online.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

struct CurlApi {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_setopt) multiSetopt = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;

    // The library, opened and globally initialised once per process (from
    // any thread); null when it cannot be had, with the reason in error
    // (the same reason on every call).
    static const CurlApi* get(std::string* error = nullptr);
};

}  // namespace engine
