// A list of the update server and, when lists are signed, its detached
// signature, asked for once the list came: co_await it in a frame task.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/web/WebRequest.h"

namespace GameWork {

class SignedListFetch {
public:
    // url: the list's, without its stamp; both requests carry the stamp.
    SignedListFetch(const std::string& url, const std::string& stamp, bool signedLists, uint64_t maxBytes);
    bool isDone() const;
    const engine::WebRequest& list() const { return *list_; }
    // For a list that came: "" when lists are not signed or its signature
    // holds over text, else why not ("NAME.sig could not be fetched: ...",
    // "NAME: ...").
    std::string Distrust(const std::string& name, const std::string& text) const;

private:
    std::string sigUrl_;
    bool signedLists_;
    uint64_t maxBytes_;
    std::shared_ptr<engine::WebRequest> list_;
    mutable std::shared_ptr<engine::WebRequest> signature_;
};

}  // namespace GameWork
