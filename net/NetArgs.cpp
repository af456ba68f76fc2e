#include "net/NetArgs.h"

#include "engine/codec/Utf8.h"

namespace GameWork {

// Invalid bytes of the data show as U+FFFD, so the text is safe to log and to hand to managed code.
std::string NetArgs::ToString() const {
    std::string s = "proto:" + std::to_string(proto) + " errorcode:" + std::to_string(errocode) + "\r\n";
    if (ket) {
        s += "Packet{ hlen:" + std::to_string(ket->hlen) + " tos:" + std::to_string(ket->tos) +
             " tlen:" + std::to_string(ket->tlen) + " seq:" + std::to_string(ket->seq) + "}\r\n";
    } else {
        s += "Packet:null\r\n";
    }
    s += "data:" + (data ? engine::utf8Sanitize({reinterpret_cast<const char*>(data->data()), data->size()})
                         : std::string("null"));
    return s;
}

}  // namespace GameWork
