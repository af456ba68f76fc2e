// One socket event as the gameplay code receives it: a connection event
// (proto is a Protocal code) or a message (proto is its id).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Packet.h"

namespace GameWork {

class NetArgs {
public:
    NetArgs() = default;
    NetArgs(int _porto, std::optional<std::vector<uint8_t>> _data, int _code, std::optional<Packet> _ket)
        : proto(_porto), data(std::move(_data)), errocode(_code), ket(_ket) {}

    // Text form for logging; data is shown as UTF-8 text.
    std::string ToString() const;

    int proto = 0;
    std::optional<std::vector<uint8_t>> data;  // none for connection events and failed messages
    int errocode = 0;
    std::optional<Packet> ket;  // none for connection events
};

}  // namespace GameWork
