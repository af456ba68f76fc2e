// One queued socket event as delivery hands it out. Its data is borrowed
// from the batch it arrived in and is valid during the delivery call only;
// ToNetArgs() makes an owning copy for anyone who keeps it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "net/NetArgs.h"
#include "net/Packet.h"

namespace GameWork {

struct NetEvent {
    int proto = 0;
    int errocode = 0;
    Packet ket;  // of a message; connection events have none
    bool hasKet = false;
    bool hasData = false;
    std::span<const uint8_t> data;

    NetArgs ToNetArgs() const {
        std::optional<std::vector<uint8_t>> bytes;
        if (hasData) bytes.emplace(data.begin(), data.end());
        return NetArgs(proto, std::move(bytes), errocode, hasKet ? std::optional<Packet>(ket) : std::nullopt);
    }
};

}  // namespace GameWork
