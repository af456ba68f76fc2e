/*
 * Fetches a list and then, for signed lists, its ".sig" with the same stamp. Polling isDone()
 * moves it from one request to the next; Distrust() then checks the text it is given against the
 * signature.
 */
#include "startup/SignedListFetch.h"

#include "engine/web/ResourceSignature.h"
#include "util/AppConst.h"

namespace GameWork {

SignedListFetch::SignedListFetch(const std::string& url, const std::string& stamp, bool signedLists, uint64_t maxBytes)
    : sigUrl_(url + ".sig?v=" + stamp),
      signedLists_(signedLists),
      maxBytes_(maxBytes),
      list_(engine::WebRequest::Get(url + "?v=" + stamp, maxBytes)) {}

bool SignedListFetch::isDone() const {
    if (!list_->isDone()) return false;
    // A failed list ends the wait without asking for a signature.
    if (!signedLists_ || !list_->error().empty()) return true;
    // The first poll after the list came starts this request, hence the mutable member.
    if (!signature_) signature_ = engine::WebRequest::Get(sigUrl_, maxBytes_);
    return signature_->isDone();
}

std::string SignedListFetch::Distrust(const std::string& name, const std::string& text) const {
    if (!signedLists_) return "";
    if (!signature_ || !signature_->error().empty())
        return name + ".sig could not be fetched" + (signature_ ? ": " + signature_->error() : "");
    std::string error;
    if (!engine::ResourceSignature::verify(AppConst::ResourcePublicKey, text, signature_->text(), error))
        return name + ": " + error;
    return "";
}

}  // namespace GameWork
